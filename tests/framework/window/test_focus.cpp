// Focus and activation as a desktop shows them: an opened window is the active one with the focus
// in its first field, a window opened over it takes the focus and gives it back when it closes,
// and the window under redisplays its variables when it is active again. Offscreen activates
// whatever is shown; on a real X server (the "gui" run on Xvfb) the layer must do it itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "framework/automation/automation.h"
#include "framework/window/qt/message_box_qt.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "platform/message_box.h"
#include "tests/framework/window/gui_test_support.h"
#include "tests/support/eventually.h"

namespace {

using test_support::Eventually;

using namespace window;
using namespace framework;
namespace automation = window::automation;

constexpr ControlDef kFormControls[] = {
    {.feq = 1, .kind = ControlKind::Prompt, .label = "?PROMPT", .x = 4, .y = 4, .text = "Company:"},
    {.feq = 2,
     .kind = ControlKind::Entry,
     .label = "?COMPANY",
     .x = 50,
     .y = 4,
     .w = 80,
     .h = 10,
     .picture = "@s30"},
    {.feq = 3,
     .kind = ControlKind::Entry,
     .label = "?CITY",
     .x = 50,
     .y = 18,
     .w = 80,
     .h = 10,
     .picture = "@s30"},
    {.feq = 4,
     .kind = ControlKind::Button,
     .label = "?LOOKUP",
     .x = 4,
     .y = 34,
     .w = 40,
     .h = 14,
     .text = "Lookup"},
};
constexpr WindowDef kForm{.caption = "Customer form", .w = 140, .h = 52, .controls = kFormControls};

constexpr ControlDef kLookupControls[] = {
    {.feq = 1,
     .kind = ControlKind::Entry,
     .label = "?NAME",
     .x = 4,
     .y = 4,
     .w = 80,
     .h = 10,
     .picture = "@s30"},
    {.feq = 2,
     .kind = ControlKind::Button,
     .label = "?TAKE",
     .x = 4,
     .y = 18,
     .w = 40,
     .h = 14,
     .text = "Take"},
};
constexpr WindowDef kLookup{.caption = "Lookup", .w = 100, .h = 36, .controls = kLookupControls};

char g_company[31];

// The lookup window, opened over the form on the same thread: Take sets the form's variable while
// the form lies under it.
class LookupManager : public WINDOWMANAGER {
public:
    uint8_t TAKEACCEPTED() override {
        if (FIELD() == 2) {
            std::strcpy(g_company, "Taken from the lookup");
            POST(EventCode::CloseWindow);
        }
        return WINDOWMANAGER::TAKEACCEPTED();
    }
};

class FormManager : public WINDOWMANAGER {
public:
    uint8_t TAKEACCEPTED() override {
        if (FIELD() == 4) {
            Window lookup(kLookup);
            LookupManager manager;
            manager.OPEN(lookup);
            manager.ASK();
        }
        return WINDOWMANAGER::TAKEACCEPTED();
    }
};

TEST(FocusTest, AnOpenedWindowIsActiveWithTheFocusInItsFirstField) {
    gui_test::RunProgram(
        [] {
            Window window(kForm);
            WINDOWMANAGER manager;
            ASSERT_TRUE(manager.OPEN(window));
            manager.ASK();
        },
        [] {
            const int32_t id = automation::WaitForWindow("Customer form");
            ASSERT_NE(id, 0);
            EXPECT_TRUE(Eventually([&] { return automation::ActiveWindow() == id; }));
            EXPECT_TRUE(Eventually([&] { return automation::FocusedControl(id) == "?COMPANY"; }))
                << "focus on " << automation::FocusedControl(id);
            automation::Close(id);
            EXPECT_TRUE(automation::WaitForWindowClosed(id));
        });
}

TEST(FocusTest, AWindowOpenedOverAnotherGivesTheFocusBackAndTheOneUnderRedisplays) {
    std::strcpy(g_company, "Before");
    gui_test::RunProgram(
        [] {
            Window window(kForm);
            window.SetUse(2, UseCString(g_company));
            FormManager manager;
            ASSERT_TRUE(manager.OPEN(window));
            manager.ASK();
        },
        [] {
            const int32_t form = automation::WaitForWindow("Customer form");
            ASSERT_NE(form, 0);
            ASSERT_TRUE(Eventually([&] { return automation::ActiveWindow() == form; }));
            ASSERT_TRUE(automation::Press(form, "?LOOKUP"));
            const int32_t lookup = automation::WaitForWindow("Lookup");
            ASSERT_NE(lookup, 0);
            EXPECT_TRUE(Eventually([&] { return automation::ActiveWindow() == lookup; }));
            EXPECT_TRUE(Eventually([&] { return automation::FocusedControl(lookup) == "?NAME"; }));
            // The form under it takes no input meanwhile.
            EXPECT_FALSE(automation::Type(form, "?CITY", "Ghent"));
            ASSERT_TRUE(automation::Press(lookup, "?TAKE"));
            EXPECT_TRUE(automation::WaitForWindowClosed(lookup));
            EXPECT_TRUE(Eventually([&] { return automation::ActiveWindow() == form; }))
                << "active: " << automation::ActiveWindow();
            // Active again, the form shows what its variable holds now.
            EXPECT_TRUE(Eventually([&] {
                return automation::Read(form, "?COMPANY") == "Taken from the lookup";
            })) << automation::Read(form, "?COMPANY");
            EXPECT_TRUE(automation::Type(form, "?CITY", "Ghent"));
            automation::Close(form);
            EXPECT_TRUE(automation::WaitForWindowClosed(form));
        });
}

TEST(FocusTest, SelectMovesTheFocusToTheControl) {
    std::string focused;
    gui_test::RunProgram([&] {
        Window window(kForm);
        ASSERT_TRUE(window.OPEN());
        window.Select(3);
        Eventually([&] { return automation::FocusedControl(window.Id()) == "?CITY"; });
        focused = automation::FocusedControl(window.Id());
    });
    EXPECT_EQ(focused, "?CITY");
}

// A message box takes the keyboard from its window and gives it back once answered.
TEST(FocusTest, AMessageBoxTakesTheKeyboardAndGivesItBack) {
    UseQtMessageBoxes();
    std::atomic<int> first{0}, second{0};
    gui_test::RunProgram(
        [&] {
            Window window(kForm);
            ASSERT_TRUE(window.OPEN());
            first = MESSAGE("Delete this customer?", "Confirm",
                            platform::MB_YESNO | platform::MB_ICONQUESTION);
            second = MESSAGE("Delete this customer?", "Confirm",
                             platform::MB_YESNO | platform::MB_ICONQUESTION);
            Eventually([&] { return automation::ActiveWindow() == window.Id(); });
            EXPECT_EQ(automation::ActiveWindow(), window.Id()) << "the window is active again";
        },
        [&] {
            const auto box = automation::WaitForMessageBox();
            ASSERT_TRUE(box);
            // The keyboard is the box's once the window system has made it the active window.
            ASSERT_TRUE(Eventually([&] { return automation::MessageBoxActive(box->id); }));
            // Enter on the box gives its default button, Yes.
            ASSERT_TRUE(automation::PressKey(KEY_ENTER));
            ASSERT_TRUE(Eventually([&] { return first != 0; })) << "Enter did not reach the box";
            const auto again = automation::WaitForMessageBox();
            ASSERT_TRUE(again);
            ASSERT_TRUE(Eventually([&] { return automation::MessageBoxActive(again->id); }));
            // Escape closes it: No, where a box has no Cancel.
            ASSERT_TRUE(automation::PressKey(KEY_ESC));
            ASSERT_TRUE(Eventually([&] { return second != 0; })) << "Escape did not reach the box";
        });
    EXPECT_EQ(first, platform::IDYES);
    EXPECT_EQ(second, platform::IDNO);
}

}  // namespace
