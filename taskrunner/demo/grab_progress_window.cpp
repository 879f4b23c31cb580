// Draws the picture of Cyclane's progress window for the README: runs the task run in the working
// folder with enough customers that the pass shows its progress for a while, and saves the
// window's picture once the pass is under way.
//
//   grab_progress_window <picture.png>
//
// Run it in an empty temporary folder with a home of its own (it adds 300 000 customers, about
// 150 MB, to CUSTOMER.TPS there, and the mail library stores its settings in the home at the end)
// and QT_QPA_PLATFORM=offscreen. It takes a few seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "framework/automation/automation.h"
#include "startup/program_startup.h"
#include "tables/transaction.h"
#include "taskrunner/task_run.h"

namespace {

namespace automation = window::automation;

constexpr int kCustomers = 300000;

bool AddCustomers() {
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();
    bool ok = RELATE_CUSTOMER->OPEN() == Level::Benign;
    // One transaction for all of them: a commit per customer would take minutes.
    tables::File* const files[] = {&CUSTOMER};
    ok = ok && tables::Logout(10, files);
    for (int i = 1; ok && i <= kCustomers; ++i) {
        ok = ACCESS_CUSTOMER->PRIMERECORD() == Level::Benign;
        CUS.COMPANY = "Customer " + std::to_string(i);
        CUS.ACTIVE = "Yes";
        CUS.STATTYPE = "EMail";
        ok = ok && ACCESS_CUSTOMER->INSERT() == Level::Benign;
    }
    ok = tables::InTransaction() && (ok ? tables::Commit() : !tables::Rollback());
    RELATE_CUSTOMER->CLOSE();
    DCTKILL();
    return ok;
}

// Waits for the pass to be between a quarter and three quarters done, then saves the picture.
bool GrabDuringThePass(const std::string& path) {
    const int32_t id = automation::WaitForWindow("Processing Records", 1, 30000);
    if (id == 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const int percent = std::atoi(automation::Read(id, "?PROGRESS:PCTTEXT").c_str());
        if (percent >= 25 && percent <= 75) return automation::SaveGrab(id, path);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !AddCustomers()) return 2;
    bool grabbed = false;
    std::thread user([&] { grabbed = GrabDuringThePass(argv[1]); });
    StartCyclane();
    user.join();
    std::printf(
        grabbed ? "saved %s\n" : "no picture: the pass ended before it could be taken (%s)\n",
        argv[1]);
    return grabbed ? 0 : 1;
}
