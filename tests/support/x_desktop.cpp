/*
 * Drives the test's X desktop. It starts openbox as a child process and runs xdotool and xprop for
 * keys, clicks, window searches and the stacking order. WindowManager knows openbox is up when its
 * start-up command creates a file in the manager's own temporary folder. Window lookups go through
 * WindowsTitled, which returns xdotool's ids for an exact title. The minimise and restore calls
 * act on the first id found.
 */
#include "tests/support/x_desktop.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace test_support {

WindowManager::WindowManager() {
    const std::string ready_file = folder_.Join("ready");
    const std::string startup = "touch '" + ready_file + "'";
    std::vector<std::string> arguments{"openbox", "--startup", startup};
    // The argument array is built before fork, so the child only calls prctl, getppid and execvp.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // It ends with the test, also with one that crashes: a window manager left behind would
        // hold the X server (and the test run's output) open.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the test ended between fork and prctl, the child was already re-parented and would
        // never get the signal, so it leaves instead of starting.
        if (::getppid() != parent) ::_exit(1);
        ::execvp("openbox", argv.data());
        ::_exit(127);
    }
    // A failed fork leaves ready_ false.
    if (pid_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits up to 10 s, checking every 10 ms, for openbox to run its start-up command.
    while (!std::filesystem::exists(ready_file) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ready_ = std::filesystem::exists(ready_file);
}

WindowManager::~WindowManager() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

ChildResult XDoTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"/usr/bin/xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunChild(argv, {.timeout_ms = 10000});
}

bool PressKeys(const std::string& keys) {
    // --delay 20 puts 20 ms between presses. Keys are split on white space, so "shift+Tab Return"
    // sends two.
    std::vector<std::string> arguments{"key", "--delay", "20"};
    std::istringstream names(keys);
    for (std::string name; names >> name;) arguments.push_back(name);
    return XDoTool(arguments).Succeeded();
}

bool ClickAt(int x, int y) {
    // --sync waits until the pointer has arrived before clicking button 1.
    return XDoTool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"})
        .Succeeded();
}

namespace {

// The ids of the top-level windows with exactly that title, first line first.
std::vector<std::string> WindowsTitled(const std::string& title, bool only_on_screen) {
    std::vector<std::string> arguments{"search"};
    if (only_on_screen) arguments.push_back("--onlyvisible");
    // The title goes inside a pattern anchored at both ends, so it must match the whole window
    // name. Its characters are read as pattern characters.
    arguments.insert(arguments.end(), {"--name", "^" + title + "$"});
    std::vector<std::string> ids;
    std::istringstream lines(XDoTool(arguments).out);
    for (std::string id; std::getline(lines, id);) {
        if (!id.empty()) ids.push_back(id);
    }
    return ids;
}

}  // namespace

std::vector<std::string> WindowsFromTop() {
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x40000d, 0x600004": bottom to top.
    const ChildResult stacking =
        RunChild({"/usr/bin/xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, {.timeout_ms = 10000});
    std::vector<std::string> titles;
    const size_t list = stacking.out.find('#');
    // A failed xprop, or output with no '#', gives no titles.
    if (!stacking.Succeeded() || list == std::string::npos) return titles;
    std::istringstream ids(stacking.out.substr(list + 1));
    for (std::string id; std::getline(ids, id, ',');) {
        id.erase(0, id.find_first_not_of(" \n"));
        id.erase(id.find_last_not_of(" \n") + 1);
        if (id.empty()) continue;
        std::string title = XDoTool({"getwindowname", id}).out;
        while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
        // Each title goes to the front, turning the bottom-to-top list into top-first. "#
        // 0x40000d, 0x600004" gives the title of 0x600004, then that of 0x40000d.
        titles.insert(titles.begin(), title);
    }
    return titles;
}

bool WindowOnScreen(const std::string& title) {
    return !WindowsTitled(title, true).empty();
}

bool MinimiseWindow(const std::string& title) {
    const auto ids = WindowsTitled(title, true);
    // Only windows on screen are searched, and the first id is used.
    return !ids.empty() && XDoTool({"windowminimize", ids.front()}).Succeeded();
}

bool RestoreWindow(const std::string& title) {
    // The search includes minimised windows, since those are the ones to bring back.
    const auto ids = WindowsTitled(title, false);
    return !ids.empty() && XDoTool({"windowactivate", ids.front()}).Succeeded();
}

}  // namespace test_support
