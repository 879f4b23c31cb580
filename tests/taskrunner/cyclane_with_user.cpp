// Cyclane with somebody at the screen: the program's own start-up and task run, plus a user thread
// that answers the mail library's error boxes through the window layer's automation interface.
//
//   cyclane_with_user <folder the SMTP server saves into> <boxes to answer> [<second program>]
//
// For each box the user notes what is going on while it is open, gives the program a moment in
// which it must go on waiting, looks again and then presses OK. It prints one line per finding:
//   box <n> title=<title>
//   box <n> text=<text>
//   box <n> temp_files=<files in Temp>           (at once, and again as temp_files_later)
//   box <n> received=<messages the server has>
//   box <n> caption=<caption of the progress window>  (still "Progress..." while Cyclane waits)
//   box <n> application=<the application's name on the desktop>
//   box <n> window=<client width>x<client height>      (the progress window, in pixels)
//   box <n> role=<the progress window's role, as a screen reader is told it>
//   box <n> control <label>=<Qt
//   class>|<visible>|<enabled>|<x>,<y>,<w>,<h>|<text>|<value>|<role>|<name>
//                                                    (each control of the progress window, with
//                                                    its role and name for a screen reader)
//   box <n> second_run_exit=<exit status>           (the second program, run in the same folder
//   box <n> second_run_err=<its standard error>      while box 1 is open; line ends as "\n")
//   box <n> answered=<1|0>
// and "boxes missing" when a box did not come in time. The exit status is the program's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "framework/automation/automation.h"
#include "platform/message_box.h"
#include "taskrunner/task_run.h"
#include "tests/support/child_process.h"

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

int32_t ProgressWindow() {
    for (const auto& window : automation::Windows()) {
        if (window.thread == 1) return window.id;
    }
    return 0;
}

std::string ProgressCaption() {
    return automation::Caption(ProgressWindow());
}

std::string OneLine(std::string text) {
    for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "\\n");
    return text;
}

void PrintControls(int n) {
    const int32_t window = ProgressWindow();
    const auto geometry = automation::WindowGeometry(window);
    std::printf("box %d window=%dx%d\n", n, geometry.client_w, geometry.client_h);
    std::printf("box %d role=%s\n", n, automation::Accessible(window, "").role.c_str());
    for (const char* label : {"?PROGRESS:THERMOMETER", "?PROGRESS:USERSTRING", "?PROGRESS:PCTTEXT",
                              "?PROGRESS:CANCEL"}) {
        const auto state = automation::State(window, label);
        if (!state.exists) {
            std::printf("box %d control %s=missing\n", n, label);
            continue;
        }
        const auto heard = automation::Accessible(window, label);
        std::printf("box %d control %s=%s|%d|%d|%d,%d,%d,%d|%s|%s|%s|%s\n", n, label,
                    state.widget_class.c_str(), state.visible ? 1 : 0, state.enabled ? 1 : 0,
                    state.x, state.y, state.w, state.h, state.text.c_str(),
                    automation::Read(window, label).c_str(), heard.role.c_str(),
                    heard.name.c_str());
    }
}

// A second run started in the same working folder while this one is held in its box.
void RunSecond(int n, const std::string& program) {
    const auto second = test_support::RunChild({program}, {.timeout_ms = 20000});
    std::printf("box %d second_run_exit=%d\n", n, second.timed_out ? -2 : second.exit_code);
    std::printf("box %d second_run_err=%s\n", n, OneLine(second.err).c_str());
}

void User(const fs::path& received, int boxes, const std::string& second_program) {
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
        std::printf("box %d application=%s\n", n, automation::ApplicationName().c_str());
        PrintControls(n);
        if (n == 1 && !second_program.empty()) RunSecond(n, second_program);
        // The program has every chance to go on meanwhile; it must not.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::printf("box %d temp_files_later=%zu\n", n, CountFiles("Temp"));
        std::printf("box %d answered=%d\n", n,
                    automation::AnswerMessageBox(box->id, platform::IDOK) ? 1 : 0);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return 2;
    std::thread user(User, fs::path(argv[1]), std::atoi(argv[2]),
                     std::string(argc == 4 ? argv[3] : ""));
    const int status = RunCyclane();
    user.join();
    std::fflush(stdout);
    return status;
}
