// The shared program start-up: the full-window-drag guard, the INI manager's own section list,
// and a table dictionary per thread.
#include <gtest/gtest.h>

#include <atomic>

#include "framework/window/thread/thread_context.h"
#include "platform/desktop.h"
#include "startup/program_startup.h"
#include "tests/framework/window/gui_test_support.h"
#include "tests/support/tables_scratch.h"

namespace {

// Runs the program body as a program would, with `main_procedure` as its Main.
void RunBody(const char* ini_name, void (*main_procedure)()) {
    // The installed wrapper runs each body it is given with a DICTIONARY alive until the body
    // returns. This is how the second thread below gets its own managers.
    window::SetThreadEnvironment([](const std::function<void()>& body) {
        DICTIONARY dictionary;
        body();
    });
    gui_test::RunProgram([&] {
        DICTIONARY dictionary;
        startup::ProgramBody(ini_name, main_procedure);
    });
    // Clearing the wrapper keeps it from staying installed for later tests.
    window::SetThreadEnvironment(nullptr);
}

class StartupTest : public testing::Test {
protected:
    // home.path() is the folder where the INI files are read and written, as the INI tests check.
    gui_test::ConfigHome home;
    tables_test::ScratchFolder folder;
};

// It starts true so that a Main that never ran leaves the EXPECT_FALSE checks failing.
std::atomic<bool> g_drag_during_main{true};

void RecordDrag() {
    g_drag_during_main = platform::GetDragFullWindows();
}

TEST_F(StartupTest, FullWindowDragIsOffWhileMainRunsAndOnAgainAfter) {
    platform::SetDragFullWindows(true);
    RunBody("Cyclane.INI", RecordDrag);
    EXPECT_FALSE(g_drag_during_main);
    EXPECT_TRUE(platform::GetDragFullWindows());
    // LCURRENTFDSETTING is checked as 1 when dragging was on at start here and 0 when it was off
    // in the next test.
    EXPECT_EQ(LCURRENTFDSETTING, 1);
}

TEST_F(StartupTest, FullWindowDragThatWasOffStaysOff) {
    platform::SetDragFullWindows(false);
    // The earlier test may have left this false, which would let EXPECT_FALSE pass without Main
    // running.
    g_drag_during_main = true;
    RunBody("Cyclane.INI", RecordDrag);
    EXPECT_FALSE(g_drag_during_main);
    EXPECT_FALSE(platform::GetDragFullWindows());
    EXPECT_EQ(LCURRENTFDSETTING, 0);
}

TEST_F(StartupTest, AfterARunTheIniFileHoldsOnlyTheManagersOwnSectionList) {
    RunBody("Loadmere.INI", [] {});
    // The run rewrites the file with CRLF line ends and only an empty section list, Sectors=0.
    EXPECT_EQ(test_support::ReadFile(home.path() + "/Loadmere.INI"),
              "[__Dont_Touch_Me__]\r\nSectors=0\r\n");
}

TEST_F(StartupTest, TheSectionListIsKeptFromRunToRun) {
    // The seed uses LF line ends and lists two sections, which must both survive the run with
    // Main's values intact.
    ASSERT_TRUE(test_support::WriteFile(home.path() + "/Dispatra.INI",
                                        "[Main]\nXPos=10\nYPos=20\n[__Dont_Touch_Me__]\nSectors="
                                        "2\nSectors_1=Main\nSectors_2=Other\n"));
    RunBody("Dispatra.INI", [] {});
    framework::INICLASS ini;
    ini.INIT("Dispatra.INI");
    EXPECT_EQ(ini.SECTORS(), (std::vector<std::string>{"Main", "Other"}));
    EXPECT_EQ(ini.TRYFETCH("Main", "XPos"), std::optional<std::string>("10"));
}

// What each thread saw of its managers.
FILEMANAGER* g_first_access = nullptr;
// This is read after the second thread has ended, to be compared with what Main saw before it
// started.
FILEMANAGER* g_first_access_after = nullptr;
FILEMANAGER* g_second_access = nullptr;
RELATIONMANAGER* g_second_relate = nullptr;
std::atomic<bool> g_second_cleared{false};

void SecondThread() {
    g_second_access = ACCESS_CUSTOMER;
    g_second_relate = RELATE_CUSTOMER;
}

void MainWithASecondThread() {
    g_first_access = ACCESS_CUSTOMER;
    // A result of 0 is taken as a failure to start the thread.
    const int32_t thread = framework::START(SecondThread, 50000);
    ASSERT_NE(thread, 0);
    // The wait is bounded, so a thread that never ends fails the test instead of hanging it.
    EXPECT_TRUE(window::WaitForThreadEnd(thread, 10000));
    g_first_access_after = ACCESS_CUSTOMER;
}

TEST_F(StartupTest, EveryThreadHasItsOwnManagers) {
    RunBody("Loadmere.INI", MainWithASecondThread);
    ASSERT_NE(g_first_access, nullptr);
    ASSERT_NE(g_second_access, nullptr);
    // Different manager addresses show that the second thread had its own dictionary rather than
    // Main's.
    EXPECT_NE(g_second_access, g_first_access);
    EXPECT_NE(g_second_relate, nullptr);
    EXPECT_EQ(g_first_access_after, g_first_access);  // the second thread's end left them alone
}

}  // namespace
