// What a screen reader is told: a prompt names the control after it, captions, texts and tips
// are announced as shown, read-only, disabled and hidden states are reported as they are, and the
// application carries the program's own name. Windows laid out as the programs' are told as
// frames or dialogs, each control by a name that says what it is, hidden controls are offered
// to nobody as focusable, and one object is focused at a time (screen_reader_windows.h; the same
// windows over the real accessibility bus in test_accessibility_bus.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "framework/automation/automation.h"
#include "framework/window/qt/gui_thread.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "tests/framework/window/gui_test_support.h"
#include "tests/framework/window/screen_reader_windows.h"
#include "tests/support/eventually.h"

namespace {

using test_support::Eventually;

using namespace window;
namespace automation = window::automation;

// Each prompt comes just before the control it names, on the same row. The test expects the
// prompt's text with its "&" dropped as that control's accessible name, so "&Email Server:" names
// ?GSERVER "Email Server:". The feq numbers are how Settings below addresses controls.
constexpr ControlDef kControls[] = {
    {.feq = 1,
     .kind = ControlKind::Prompt,
     .label = "?PROMPT1",
     .x = 4,
     .y = 4,
     .text = "&Email Server:"},
    {.feq = 2,
     .kind = ControlKind::Entry,
     .label = "?GSERVER",
     .x = 70,
     .y = 4,
     .w = 100,
     .h = 10,
     .picture = "@s80",
     .tip = "The server that takes the mail"},
    {.feq = 3, .kind = ControlKind::Prompt, .label = "?PROMPT2", .x = 4, .y = 20, .text = "Port:"},
    {.feq = 4,
     .kind = ControlKind::Spin,
     .label = "?GPORT",
     .x = 70,
     .y = 20,
     .w = 40,
     .h = 10,
     .picture = "@n5"},
    {.feq = 5,
     .kind = ControlKind::Prompt,
     .label = "?PROMPT3",
     .x = 4,
     .y = 36,
     .text = "Sent log:"},
    {.feq = 6,
     .kind = ControlKind::Entry,
     .label = "?GLOG",
     .x = 70,
     .y = 36,
     .w = 100,
     .h = 10,
     .picture = "@s80",
     .flags = READONLY},
    {.feq = 7,
     .kind = ControlKind::Prompt,
     .label = "?PROMPT4",
     .x = 4,
     .y = 52,
     .text = "Password:"},
    {.feq = 8,
     .kind = ControlKind::Entry,
     .label = "?GPASSWORD",
     .x = 70,
     .y = 52,
     .w = 100,
     .h = 10,
     .picture = "@s20",
     .flags = DISABLE | PASSWORD},
    // A value shown as text beside its prompt is announced with the prompt.
    {.feq = 9,
     .kind = ControlKind::Prompt,
     .label = "?PROMPT5",
     .x = 4,
     .y = 68,
     .text = "Status:"},
    {.feq = 10,
     .kind = ControlKind::String,
     .label = "?STATUS",
     .x = 70,
     .y = 68,
     .w = 100,
     .h = 10,
     .text = "Ready"},
    {.feq = 11,
     .kind = ControlKind::Button,
     .label = "?SAVE",
     .x = 4,
     .y = 84,
     .w = 40,
     .h = 14,
     .text = "&Save"},
    {.feq = 12,
     .kind = ControlKind::Button,
     .label = "?INSERT",
     .x = 50,
     .y = 84,
     .w = 14,
     .h = 14,
     .text = "Insert",
     .flags = ICON_ONLY,
     .icon = "WAOK.ICO",
     .tip = "Add a record"},
    {.feq = 13,
     .kind = ControlKind::Check,
     .label = "?GSSL",
     .x = 70,
     .y = 84,
     .text = "Use SSL",
     .flags = HIDE},
};
// The caption is both what WaitForWindow searches for and the accessible name the driver reads for
// the window itself.
constexpr WindowDef kWindow{.caption = "Email Settings", .w = 180, .h = 104, .controls = kControls};

// Save shows the hidden check box, enables the password and renames itself.
class Settings : public framework::WINDOWMANAGER {
public:
    // Acts only when Save (feq 11) is accepted, and always returns what the base class returns.
    uint8_t TAKEACCEPTED() override {
        if (framework::FIELD() == 11) {
            // This undoes the HIDE flag on ?GSSL and the DISABLE flag on ?GPASSWORD. The rename
            // comes last, so once the driver sees "Keep", both earlier changes have already been
            // made.
            WINDOW()->SetHide(13, false);
            WINDOW()->SetDisable(8, false);
            // The "&" marks a mnemonic here too, so the name the driver waits for is "Keep".
            WINDOW()->SetText(11, "&Keep");
        }
        return WINDOWMANAGER::TAKEACCEPTED();
    }
};

TEST(AccessibilityTest, PromptsNameTheirControlsAndStatesAreReportedAsShown) {
    // The first function opens the window and waits in ASK. The second function drives it from
    // outside through automation calls.
    gui_test::RunProgram(
        [] {
            Window window(kWindow);
            Settings manager;
            // ASSERT returns only from this lambda, so a window that fails to open never reaches
            // ASK.
            ASSERT_TRUE(manager.OPEN(window));
            manager.ASK();
        },
        [] {
            const int32_t id = automation::WaitForWindow("Email Settings");
            // 0 means no window with that caption appeared, so nothing after this could be looked
            // up.
            ASSERT_NE(id, 0);
            // An empty label addresses the window itself rather than one of its controls.
            EXPECT_EQ(automation::Accessible(id, "").name, "Email Settings");

            const auto server = automation::Accessible(id, "?GSERVER");
            EXPECT_EQ(server.name, "Email Server:");
            EXPECT_EQ(server.description, "The server that takes the mail");
            EXPECT_TRUE(server.focusable);
            EXPECT_FALSE(server.read_only);
            EXPECT_FALSE(server.disabled);
            // Reading the value back checks that the typed text reaches the accessible value, not
            // just the widget.
            EXPECT_TRUE(automation::Type(id, "?GSERVER", "smtp.example.com"));
            EXPECT_EQ(automation::Accessible(id, "?GSERVER").value, "smtp.example.com");

            EXPECT_EQ(automation::Accessible(id, "?GPORT").name, "Port:");
            const auto log = automation::Accessible(id, "?GLOG");
            EXPECT_EQ(log.name, "Sent log:");
            EXPECT_TRUE(log.read_only);
            const auto password = automation::Accessible(id, "?GPASSWORD");
            EXPECT_EQ(password.name, "Password:");
            EXPECT_TRUE(password.disabled);

            // A String control is named by its prompt and its own shown text joined by a space:
            // "Status:" and "Ready" give "Status: Ready".
            EXPECT_EQ(automation::Accessible(id, "?STATUS").name, "Status: Ready");
            EXPECT_EQ(automation::Accessible(id, "?SAVE").name, "Save");
            // The icon-only button is still named by its text. Its tip becomes its description, as
            // ?GSERVER's did.
            const auto insert = automation::Accessible(id, "?INSERT");
            EXPECT_EQ(insert.name, "Insert");
            EXPECT_EQ(insert.description, "Add a record");
            EXPECT_TRUE(automation::Accessible(id, "?GSSL").invisible);

            // The program shows, enables and renames: the accessible states follow.
            ASSERT_TRUE(automation::Press(id, "?SAVE"));
            // Settings changes the window on the program's side, so the rename is polled rather
            // than read once. The show and enable made before it are then checked directly.
            EXPECT_TRUE(
                Eventually([&] { return automation::Accessible(id, "?SAVE").name == "Keep"; }));
            EXPECT_FALSE(automation::Accessible(id, "?GSSL").invisible);
            EXPECT_EQ(automation::Accessible(id, "?GSSL").name, "Use SSL");
            EXPECT_FALSE(automation::Accessible(id, "?GPASSWORD").disabled);

            // The driver closes the window and waits until it is gone, so the program's side can
            // finish.
            automation::Close(id);
            EXPECT_TRUE(automation::WaitForWindowClosed(id));
        });
}

TEST(AccessibilityTest, TheApplicationCarriesTheProgramsName) {
    // The name is set before the program runs and is read inside it.
    SetApplicationName("Dispatra");
    std::string name;
    gui_test::RunProgram([&] { name = automation::ApplicationName(); });
    // The name is set back before the comparison, so a mismatch does not leave the other name set.
    SetApplicationName("program");
    EXPECT_EQ(name, "Dispatra");
}

// ---- Windows as the programs lay them out (screen_reader_windows.h) ---------------------------

class ScreenReaderTest : public testing::TestWithParam<screen_reader::Case> {};

// Adds each object's focused state as 0 or 1. The test wants exactly 1, so no focus at all and a
// focus left on a second object both fail.
int FocusedObjects(int32_t id) {
    int focused = 0;
    for (const auto& object : automation::AccessibleTree(id)) focused += object.state.focused;
    return focused;
}

TEST_P(ScreenReaderTest, RolesNamesHiddenControlsAndTheFocusAreToldAsShown) {
    // Each case comes from screen_reader::Cases() and names the window, its expected roles and
    // names, its hidden labels and an optional control to type into.
    const screen_reader::Case& c = GetParam();
    gui_test::RunProgram(
        [&] { screen_reader::RunWindow(c); },
        [&] {
            const int32_t id = automation::WaitForWindow(c.window->caption);
            ASSERT_NE(id, 0);
            // Waiting for idle lets the window settle before any role or name is read.
            ASSERT_TRUE(automation::WaitForIdle(id));
            EXPECT_EQ(automation::Accessible(id, "").role, c.qt_role);
            for (const auto& control : c.controls) {
                const auto told = automation::Accessible(id, control.label);
                EXPECT_EQ(told.role, control.qt_role) << control.label;
                EXPECT_EQ(told.name, control.name) << control.label;
                // Only its own prompt labels it: no text before it that is no prompt of its.
                for (const std::string& label : told.labelled_by)
                    EXPECT_EQ(label, control.name) << control.label << " is labelled by another";
            }
            for (const char* label : c.hidden) {
                const auto told = automation::Accessible(id, label);
                EXPECT_TRUE(told.invisible) << label;
                // A hidden control must be both reported invisible and kept out of the focus
                // order.
                EXPECT_FALSE(told.focusable) << label << " is hidden but offered as focusable";
            }
            // typed_into may be null. When it is set, typing moves the focus there, and that
            // control must then be the focused one.
            if (c.typed_into) {
                ASSERT_TRUE(automation::Type(id, c.typed_into, "Acme"));
                EXPECT_TRUE(automation::WaitForIdle(id));
                EXPECT_TRUE(automation::Accessible(id, c.typed_into).focused);
            }
            // The message calls FocusedObjects again, so it shows the count at the time of
            // failure, not the last polled value.
            EXPECT_TRUE(Eventually([&] { return FocusedObjects(id) == 1; }))
                << FocusedObjects(id) << " objects are told as focused";
            automation::Close(id);
            EXPECT_TRUE(automation::WaitForWindowClosed(id));
        });
}

// Each case's test_name becomes the test's name, so it must be unique among the cases and usable
// as a gtest name.
INSTANTIATE_TEST_SUITE_P(Windows, ScreenReaderTest, testing::ValuesIn(screen_reader::Cases()),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
