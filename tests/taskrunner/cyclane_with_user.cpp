// Cyclane with somebody at the screen: the program's own start-up and task run, plus a user thread
// that answers the mail library's error boxes through the window layer's automation interface.
//
//   cyclane_with_user <folder the SMTP server saves into> <boxes to answer>
//
// For each box the user notes what is going on while it is open, gives the program a moment in
// which it must go on waiting, looks again and then presses OK. It prints one line per finding:
//   box <n> title=<title>
//   box <n> text=<text>
//   box <n> temp_files=<files in Temp>           (at once, and again as temp_files_later)
//   box <n> received=<messages the server has>
//   box <n> caption=<caption of the progress window>  (still "Progress..." while Cyclane waits)
//   box <n> answered=<1|0>
// and "boxes missing" when a box did not come in time. The exit status is the program's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "framework/window/automation.h"
#include "platform/message_box.h"
#include "startup/program_startup.h"
#include "taskrunner/task_run.h"

namespace {

namespace fs = std::filesystem;
namespace automation = window::automation;

size_t CountFiles(const fs::path& folder, const std::string& extension = "") {
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (extension.empty() || entry.path().extension() == extension) ++count;
    }
    return count;
}

std::string ProgressCaption() {
    for (const auto& window : automation::Windows()) {
        if (window.thread == 1) return window.caption;
    }
    return "";
}

void User(const fs::path& received, int boxes) {
    for (int n = 1; n <= boxes; ++n) {
        const auto box = automation::WaitForMessageBox(30000);
        if (!box) {
            std::printf("boxes missing\n");
            return;
        }
        std::printf("box %d title=%s\n", n, box->title.c_str());
        std::printf("box %d text=%s\n", n, box->text.c_str());
        std::printf("box %d temp_files=%zu\n", n, CountFiles("Temp"));
        std::printf("box %d received=%zu\n", n, CountFiles(received, ".json"));
        std::printf("box %d caption=%s\n", n, ProgressCaption().c_str());
        // The program has every chance to go on meanwhile; it must not.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::printf("box %d temp_files_later=%zu\n", n, CountFiles("Temp"));
        std::printf("box %d answered=%d\n", n, automation::AnswerMessageBox(box->id, platform::IDOK) ? 1 : 0);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::thread user(User, fs::path(argv[1]), std::atoi(argv[2]));
    const int status = startup::RunProgram(
        "Cyclane.INI",
        {DictionaryTable::CUSTOMER, DictionaryTable::INVOICE, DictionaryTable::ITEMS, DictionaryTable::CONFIG,
         DictionaryTable::BILLEDSERVICE, DictionaryTable::INVOICEMDL},
        Main);
    user.join();
    std::fflush(stdout);
    return status;
}
