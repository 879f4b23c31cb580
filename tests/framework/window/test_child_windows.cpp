// Child windows of an application frame, as a desktop user meets them: on Xvfb with a window
// manager and the real pointer (xdotool), offscreen where the behaviour needs no desktop. A child
// stays over its frame when the frame is clicked, the frame's Edit menu and toolbar act on the
// child active last, a second child opens beside the first instead of on it, a child is
// minimised and restored with its frame, and it outlives its frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/automation/automation.h"
#include "framework/window/qt/gui_thread.h"
#include "framework/window/thread/thread_context.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "tests/framework/window/gui_test_support.h"
#include "tests/support/eventually.h"
#include "tests/support/x_desktop.h"

namespace {

using test_support::Eventually;

using namespace window;
using namespace framework;
namespace automation = window::automation;

testing::Environment* const kDesktop =
    testing::AddGlobalTestEnvironment(new gui_test::DesktopEnvironment);

constexpr ControlDef kFrameControls[] = {
    {.feq = 1, .kind = ControlKind::MenuBar, .label = "?MENUBAR"},
    {.feq = 2, .kind = ControlKind::Menu, .label = "?FILEMENU", .text = "&File", .parent = 1},
    {.feq = 3,
     .kind = ControlKind::Item,
     .label = "?EXIT",
     .text = "E&xit",
     .parent = 2,
     .standard = STD_CLOSE},
    {.feq = 4, .kind = ControlKind::Menu, .label = "?EDITMENU", .text = "&Edit", .parent = 1},
    {.feq = 5,
     .kind = ControlKind::Item,
     .label = "?PASTE",
     .text = "&Paste",
     .parent = 4,
     .standard = STD_PASTE},
    {.feq = 6,
     .kind = ControlKind::Button,
     .label = "?GO",
     .x = 4,
     .y = 4,
     .w = 40,
     .h = 14,
     .text = "Go"},
};
constexpr WindowDef kFrame{.caption = "Frame",
                           .x = 10,
                           .y = 10,
                           .w = 240,
                           .h = 120,
                           .flags = APPLICATION,
                           .controls = kFrameControls};

constexpr ControlDef kChildControls[] = {
    {.feq = 10,
     .kind = ControlKind::Entry,
     .label = "?NAME",
     .x = 4,
     .y = 4,
     .w = 80,
     .h = 10,
     .picture = "@s20"},
    {.feq = 11,
     .kind = ControlKind::Button,
     .label = "?DONE",
     .x = 4,
     .y = 20,
     .w = 40,
     .h = 14,
     .text = "Done"},
};
// Placed over the frame's middle, clear of its Go button.
constexpr WindowDef kChild{
    .caption = "Child", .x = 100, .y = 60, .w = 120, .h = 40, .controls = kChildControls};
// Centred on the screen, as a window without a place opens.
constexpr WindowDef kCentredChild{
    .caption = "Centred child", .w = 120, .h = 40, .controls = kChildControls};

template <const WindowDef& def>
void ChildProcedure() {
    Window window(def);
    gui_test::Closer manager(window, 11);
    manager.RUN();
}

// Runs the frame on thread 1 with the children started on threads of their own, one after the
// other; `driver` gets the frame's id, the children's ids and threads, then the children are
// closed and the frame left.
void WithFrame(const std::vector<void (*)()>& children, const std::vector<std::string>& captions,
               const std::function<void(int32_t, const std::vector<int32_t>&,
                                        const std::vector<int32_t>&)>& driver) {
    std::vector<std::atomic<int32_t>> threads(children.size());
    std::atomic<bool> started{false};
    gui_test::RunProgram(
        [&] {
            Window window(kFrame);
            gui_test::Closer manager(window, 11);
            ASSERT_TRUE(manager.OPEN(window));
            for (size_t i = 0; i < children.size(); ++i) {
                const int32_t before = static_cast<int32_t>(automation::Windows().size());
                threads[i] = START(children[i], 50000);
                // One after the other: each opens once the one before it is on the screen.
                Eventually([&] {
                    return static_cast<int32_t>(automation::Windows().size()) > before &&
                           automation::WaitForWindow(captions[i], threads[i], 10) != 0;
                });
            }
            started = true;
            manager.RUN();
            // The frame closes first; the program ends once its other threads have.
            window.CLOSE();
            for (auto& thread : threads) EXPECT_TRUE(WaitForThreadEnd(thread, 10000));
        },
        [&] {
            ASSERT_TRUE(Eventually([&] { return started.load(); }));
            const int32_t frame = automation::WaitForWindow("Frame", 1);
            ASSERT_NE(frame, 0);
            std::vector<int32_t> ids, thread_numbers;
            for (size_t i = 0; i < children.size(); ++i) {
                ids.push_back(automation::WaitForWindow(captions[i], threads[i]));
                thread_numbers.push_back(threads[i]);
                ASSERT_NE(ids.back(), 0) << captions[i];
            }
            for (int32_t id : ids) ASSERT_TRUE(automation::WaitForIdle(id));
            if (gui_test::OnRealDisplay()) {
                // The window manager has put them on the screen.
                for (const std::string& caption : captions) {
                    ASSERT_TRUE(Eventually([&] { return test_support::WindowOnScreen(caption); }))
                        << caption;
                }
                ASSERT_TRUE(Eventually([] { return test_support::WindowOnScreen("Frame"); }));
            }
            driver(frame, ids, thread_numbers);
            for (int32_t id : ids) {
                automation::Press(id, "?DONE");
                EXPECT_TRUE(automation::WaitForWindowClosed(id));
            }
            automation::Press(frame, "?EXIT");
        });
}

TEST(ChildWindowsTest, AChildStaysOverItsFrameAndTheFrameActsOnIt) {
    WithFrame(
        {ChildProcedure<kChild>}, {"Child"},
        [](int32_t frame, const std::vector<int32_t>& ids, const std::vector<int32_t>& threads) {
            const int32_t child = ids[0];
            const auto field = automation::ScreenPoint(child, "?NAME");
            const auto go = automation::ScreenPoint(frame, "?GO");
            ASSERT_TRUE(field && go);
            if (gui_test::OnRealDisplay()) {
                // The user clicks into the child's field, then on the frame.
                ASSERT_TRUE(test_support::ClickAt(field->x, field->y));
                ASSERT_TRUE(Eventually([&] { return automation::ActiveWindow() == child; }));
                ASSERT_TRUE(test_support::ClickAt(go->x, go->y));
                ASSERT_TRUE(Eventually([&] { return automation::ActiveWindow() == frame; }));
                // The child is still seen where it was: over the frame.
                EXPECT_EQ(test_support::WindowsFromTop(),
                          (std::vector<std::string>{"Child", "Frame"}));
            } else {
                ASSERT_TRUE(automation::Activate(child));
                ASSERT_TRUE(automation::Activate(frame));
            }
            EXPECT_EQ(ACTIVEWINDOWTHREAD(), threads[0]);
            // Edit > Paste of the frame puts the clipboard into the child's field.
            GuiCall([] { QApplication::clipboard()->setText("Quartz"); });
            ASSERT_TRUE(automation::Press(frame, "?PASTE"));
            EXPECT_EQ(automation::Read(child, "?NAME"), "Quartz");
        });
}

// Makes the window the active one and waits until it stays so: a window manager may still be
// handing the focus to the one activated before.
bool ActivateSteadily(int32_t id) {
    int steady = 0;
    for (int tries = 0; tries < 100 && steady < 4; ++tries) {
        if (automation::ActiveWindow() == id) {
            ++steady;
        } else {
            steady = 0;
            automation::Activate(id);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return steady >= 4;
}

// The child active before the one that closed is the frame's active child again.
TEST(ChildWindowsTest, TheFrameActsOnTheChildActiveBeforeTheOneThatClosed) {
    WithFrame(
        {ChildProcedure<kChild>, ChildProcedure<kCentredChild>}, {"Child", "Centred child"},
        [](int32_t frame, const std::vector<int32_t>& ids, const std::vector<int32_t>& threads) {
            ASSERT_TRUE(ActivateSteadily(ids[0]));
            ASSERT_TRUE(ActivateSteadily(ids[1]));
            ASSERT_TRUE(ActivateSteadily(frame));
            EXPECT_EQ(ACTIVEWINDOWTHREAD(), threads[1]);
            ASSERT_TRUE(automation::Press(ids[1], "?DONE"));
            ASSERT_TRUE(automation::WaitForWindowClosed(ids[1]));
            ASSERT_TRUE(ActivateSteadily(frame));
            EXPECT_EQ(ACTIVEWINDOWTHREAD(), threads[0]);
        });
}

TEST(ChildWindowsTest, ASecondChildOpensDownAndRightOfTheFirst) {
    WithFrame({ChildProcedure<kCentredChild>, ChildProcedure<kCentredChild>},
              {"Centred child", "Centred child"},
              [](int32_t, const std::vector<int32_t>& ids, const std::vector<int32_t>&) {
                  const auto first = automation::WindowGeometry(ids[0]);
                  const auto second = automation::WindowGeometry(ids[1]);
                  EXPECT_GE(second.x - first.x, 10) << first.x << " " << second.x;
                  EXPECT_GE(second.y - first.y, 10) << first.y << " " << second.y;
                  EXPECT_TRUE(automation::Visible(ids[0]));
                  EXPECT_TRUE(automation::Visible(ids[1]));
              });
}

// A child window outlives its frame: it stays on the screen and takes input until it closes.
TEST(ChildWindowsTest, AChildStaysWhenItsFrameCloses) {
    WithFrame({ChildProcedure<kChild>}, {"Child"},
              [](int32_t frame, const std::vector<int32_t>& ids, const std::vector<int32_t>&) {
                  ASSERT_TRUE(automation::Press(frame, "?EXIT"));
                  ASSERT_TRUE(automation::WaitForWindowClosed(frame));
                  EXPECT_TRUE(Eventually([&] { return automation::Visible(ids[0]); }));
                  EXPECT_TRUE(automation::Type(ids[0], "?NAME", "Still here"));
                  EXPECT_EQ(automation::Read(ids[0], "?NAME"), "Still here");
                  if (gui_test::OnRealDisplay()) {
                      EXPECT_TRUE(Eventually([] { return test_support::WindowOnScreen("Child"); }));
                  }
              });
}

TEST(ChildWindowsTest, AChildIsMinimisedAndRestoredWithItsFrame) {
    if (!gui_test::OnRealDisplay()) GTEST_SKIP() << "minimising needs a desktop (the Xvfb run)";
    WithFrame({ChildProcedure<kChild>}, {"Child"},
              [](int32_t, const std::vector<int32_t>&, const std::vector<int32_t>&) {
                  ASSERT_TRUE(test_support::MinimiseWindow("Frame"));
                  EXPECT_TRUE(Eventually([] { return !test_support::WindowOnScreen("Frame"); }));
                  EXPECT_TRUE(Eventually([] { return !test_support::WindowOnScreen("Child"); }));
                  ASSERT_TRUE(test_support::RestoreWindow("Frame"));
                  EXPECT_TRUE(Eventually([] { return test_support::WindowOnScreen("Frame"); }));
                  EXPECT_TRUE(Eventually([] { return test_support::WindowOnScreen("Child"); }));
              });
}

}  // namespace
