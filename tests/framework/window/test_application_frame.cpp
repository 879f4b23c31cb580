// The application frame: the hint line that shows the hint texts of menu items and controls, and
// the active child window that the frame's toolbar acts on while the frame itself is active.
#include <gtest/gtest.h>

#include <atomic>

#include "framework/automation/automation.h"
#include "framework/window/thread/thread_context.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "tests/framework/window/gui_test_support.h"

namespace {

using namespace window;
using namespace framework;
namespace automation = window::automation;

constexpr ControlDef kFrameControls[] = {
    {.feq = 1, .kind = ControlKind::MenuBar, .label = "?MENUBAR"},
    {.feq = 2, .kind = ControlKind::Menu, .label = "?FILEMENU", .text = "&File", .parent = 1},
    {.feq = 3, .kind = ControlKind::Item, .label = "?OPEN", .text = "Open", .parent = 2},
    {.feq = 4,
     .kind = ControlKind::Item,
     .label = "?EXIT",
     .text = "E&xit",
     .parent = 2,
     .standard = STD_CLOSE,
     .message = "Exit this application"},
    {.feq = 5,
     .kind = ControlKind::Button,
     .label = "?GO",
     .x = 4,
     .y = 4,
     .w = 40,
     .h = 14,
     .text = "Go",
     .message = "Go somewhere"},
};
constexpr ControlDef kChildControls[] = {
    {.feq = 10,
     .kind = ControlKind::Button,
     .label = "?DONE",
     .x = 4,
     .y = 4,
     .w = 40,
     .h = 14,
     .text = "Done"},
};

constexpr WindowDef kFrame{
    .caption = "Frame", .w = 200, .h = 80, .flags = APPLICATION, .controls = kFrameControls};
constexpr WindowDef kPlainWithMenu{
    .caption = "Plain", .w = 200, .h = 80, .controls = kFrameControls};
constexpr WindowDef kChild{.caption = "Child", .w = 100, .h = 30, .controls = kChildControls};

void ChildProcedure() {
    Window window(kChild);
    gui_test::Closer manager(window, 10);
    manager.RUN();
}

// Runs `window_def` on thread 1 with a child window on a thread of its own; `driver` acts on them
// and ends with the frame's Exit.
void WithFrameAndChild(const WindowDef& window_def,
                       const std::function<void(int32_t, int32_t, int32_t)>& driver) {
    std::atomic<int32_t> child_thread{0};
    gui_test::RunProgram(
        [&] {
            Window window(window_def);
            gui_test::Closer manager(window, 10);
            child_thread = START(ChildProcedure, 50000);
            manager.RUN();
            EXPECT_TRUE(WaitForThreadEnd(child_thread, 10000));
        },
        [&] {
            const int32_t frame = automation::WaitForWindow(window_def.caption, 1);
            const int32_t child = automation::WaitForWindow("Child");
            ASSERT_NE(frame, 0);
            ASSERT_NE(child, 0);
            driver(frame, child, child_thread);
            if (automation::WaitForWindow("Child", 0, 100)) automation::Press(child, "?DONE");
            automation::Press(frame, "?EXIT");
        });
}

TEST(ApplicationFrameTest, HintLineShowsTheHintOfTheItemOrControlUnderThePointer) {
    WithFrameAndChild(kFrame, [](int32_t frame, int32_t child, int32_t) {
        EXPECT_EQ(automation::HintLine(frame), "");
        ASSERT_TRUE(automation::Highlight(frame, "?EXIT"));
        EXPECT_EQ(automation::HintLine(frame), "Exit this application");
        ASSERT_TRUE(
            automation::Highlight(frame, "?OPEN"));  // an item without a hint clears the line
        EXPECT_EQ(automation::HintLine(frame), "");
        ASSERT_TRUE(automation::Highlight(frame, "?GO"));
        EXPECT_EQ(automation::HintLine(frame), "Go somewhere");
        // A window without a menu bar has no hint line.
        EXPECT_EQ(automation::HintLine(child), "");
    });
}

TEST(ApplicationFrameTest, FrameActsOnItsActiveChildUntilTheChildCloses) {
    WithFrameAndChild(kFrame, [](int32_t frame, int32_t child, int32_t child_thread) {
        ASSERT_TRUE(automation::Activate(child));
        EXPECT_EQ(ACTIVEWINDOWTHREAD(), child_thread);
        // The user reaches for the frame's toolbar: the child stays the active child.
        ASSERT_TRUE(automation::Activate(frame));
        EXPECT_EQ(ACTIVEWINDOWTHREAD(), child_thread);
        ASSERT_TRUE(automation::Press(child, "?DONE"));
        ASSERT_TRUE(automation::WaitForWindowClosed(child));
        ASSERT_TRUE(automation::Activate(frame));
        EXPECT_EQ(ACTIVEWINDOWTHREAD(), 1);
    });
}

TEST(ApplicationFrameTest, AnOrdinaryWindowIsItsOwnActiveWindow) {
    WithFrameAndChild(kPlainWithMenu, [](int32_t frame, int32_t child, int32_t child_thread) {
        ASSERT_TRUE(automation::Activate(child));
        EXPECT_EQ(ACTIVEWINDOWTHREAD(), child_thread);
        ASSERT_TRUE(automation::Activate(frame));
        EXPECT_EQ(ACTIVEWINDOWTHREAD(), 1);
    });
}

}  // namespace
