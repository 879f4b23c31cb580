// Running a test as a program: the test's main thread runs the GUI loop, `program` runs as
// program thread 1, and `driver` (when given) acts as the user from a thread of its own through
// the automation interface. Returns when both have finished.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "framework/window/qt/gui_thread.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_desktop.h"

// The font library keeps caches it never frees; the leak checker of sanitizer builds would
// report them at exit.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace gui_test {

// GUI tests run headless, with a private runtime folder, whatever the environment says; only a
// run that chooses the X platform itself (QT_QPA_PLATFORM=xcb with a DISPLAY, as scripts/test.sh
// does on Xvfb for the tests labelled "gui") gets a real display.
inline bool OnRealDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    return platform != nullptr && std::string(platform) == "xcb" && display != nullptr &&
           *display != '\0';
}

inline const bool kHeadless = [] {
    if (!OnRealDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        const std::string folder = "/tmp/gui-test-runtime-" + std::to_string(getuid());
        mkdir(folder.c_str(), 0700);
        chmod(folder.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    return true;
}();

inline void RunProgram(const std::function<void()>& program,
                       const std::function<void()>& driver = {}) {
    std::thread user;
    if (driver) user = std::thread(driver);
    window::RunGui(program);
    if (user.joinable()) user.join();
}

// A window manager on the X server for the whole test program when the run has a real display
// (the "gui" run on Xvfb), as on a desktop: register it once in a test file with
//     testing::AddGlobalTestEnvironment(new gui_test::DesktopEnvironment);
class DesktopEnvironment : public testing::Environment {
public:
    void SetUp() override {
        if (!OnRealDisplay()) return;
        manager_.emplace();
        ASSERT_TRUE(manager_->Ready())
            << "openbox is needed on the X server (scripts/install-deps.sh)";
    }
    void TearDown() override { manager_.reset(); }

private:
    std::optional<test_support::WindowManager> manager_;
};

// A private configuration folder (registry store and INI files) for one test.
class ConfigHome {
public:
    ConfigHome() : folder_("window-test"), environment_({"XDG_CONFIG_HOME=" + folder_.Path()}) {}
    const std::string& path() const { return folder_.Path(); }

private:
    test_support::TempFolder folder_;
    test_support::EnvironmentOverride environment_;
};

// A manager that opens its window and ends the procedure when the control `close_control` is
// pressed.
class Closer : public framework::WINDOWMANAGER {
public:
    Closer(window::Window& window, int32_t close_control)
        : window_(window), close_control_(close_control) {}
    uint8_t INIT() override {
        if (uint8_t level = WINDOWMANAGER::INIT()) return level;
        ADDCLOSECONTROL(close_control_, framework::REQUESTCOMPLETED);
        OPEN(window_);
        return Level::Benign;
    }

private:
    window::Window& window_;
    int32_t close_control_;
};

}  // namespace gui_test
