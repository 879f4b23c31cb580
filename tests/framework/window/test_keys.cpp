// The keys every window has, pressed as a user presses them: on the X server's keyboard on Xvfb
// (with a window manager), into the program's focus offscreen. Enter presses a focused button
// unless a key alias takes it, Tab and Shift+Tab leave a text box, the arrows in an option choose
// as they move and Tab lands on the chosen radio, Escape presses the cancel control unless an
// alias takes it, and a focused button shows a focus frame, flat ones too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "framework/automation/automation.h"
#include "framework/window/qt/gui_thread.h"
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

enum : int32_t { NAME = 2, AUTH, NONE, BASIC, NTLM, BODY, SEND, OK, CANCEL };

constexpr ControlDef kControls[] = {
    {.feq = 1, .kind = ControlKind::Prompt, .label = "?PNAME", .x = 4, .y = 4, .text = "Name:"},
    {.feq = NAME,
     .kind = ControlKind::Entry,
     .label = "?NAME",
     .x = 40,
     .y = 4,
     .w = 80,
     .h = 10,
     .picture = "@s20"},
    {.feq = AUTH,
     .kind = ControlKind::Option,
     .label = "?AUTH",
     .x = 4,
     .y = 18,
     .w = 150,
     .h = 26,
     .text = "Logon"},
    {.feq = NONE,
     .kind = ControlKind::Radio,
     .label = "?NONE",
     .x = 10,
     .y = 28,
     .text = "None",
     .parent = AUTH,
     .value = "None"},
    {.feq = BASIC,
     .kind = ControlKind::Radio,
     .label = "?BASIC",
     .x = 50,
     .y = 28,
     .text = "Basic",
     .parent = AUTH,
     .value = "Basic"},
    {.feq = NTLM,
     .kind = ControlKind::Radio,
     .label = "?NTLM",
     .x = 100,
     .y = 28,
     .text = "NTLM",
     .parent = AUTH,
     .value = "NTLM"},
    {.feq = BODY,
     .kind = ControlKind::Text,
     .label = "?BODY",
     .x = 4,
     .y = 48,
     .w = 150,
     .h = 30,
     .picture = "@s200"},
    {.feq = SEND,
     .kind = ControlKind::Button,
     .label = "?SEND",
     .x = 4,
     .y = 82,
     .w = 45,
     .h = 14,
     .text = "Send"},
    {.feq = OK,
     .kind = ControlKind::Button,
     .label = "?OK",
     .x = 55,
     .y = 82,
     .w = 45,
     .h = 14,
     .text = "OK",
     .flags = FLAT},
    {.feq = CANCEL,
     .kind = ControlKind::Button,
     .label = "?CANCEL",
     .x = 106,
     .y = 82,
     .w = 45,
     .h = 14,
     .text = "Cancel",
     .flags = FLAT},
};
constexpr WindowDef kWindow{.caption = "Keys", .w = 160, .h = 100, .controls = kControls};

char g_auth[11];
std::atomic<int32_t> g_pressed{0};  // the last button pressed (Accepted)
std::atomic<uint8_t> g_response{0};

struct KeysSetup {
    int32_t focus = NAME;             // where the focus is put once the window is open
    std::vector<int32_t> alias = {};  // key, as: one alias
    bool cancel_control = true;       // Cancel registered as the window's cancel control
};

class KeysWindow : public WINDOWMANAGER {
public:
    KeysWindow(Window& window, const KeysSetup& setup) : window_(window), setup_(setup) {}
    uint8_t INIT() override {
        if (uint8_t level = WINDOWMANAGER::INIT()) return level;
        OPEN(window_);
        if (setup_.cancel_control) ADDCLOSECONTROL(CANCEL, REQUESTCANCELLED);
        if (setup_.alias.size() == 2) window_.SetAlias(setup_.alias[0], setup_.alias[1]);
        window_.Select(setup_.focus);
        return Level::Benign;
    }
    uint8_t TAKEACCEPTED() override {
        if (FIELD() == SEND || FIELD() == OK) g_pressed = FIELD();
        return WINDOWMANAGER::TAKEACCEPTED();
    }

private:
    Window& window_;
    KeysSetup setup_;
};

// Runs the window with `setup` while `driver` acts on it; the window is closed at the end if the
// driver left it open.
void WithWindow(const KeysSetup& setup, const std::function<void(int32_t)>& driver) {
    g_pressed = 0;
    g_response = 0;
    std::strcpy(g_auth, "Basic");
    gui_test::RunProgram(
        [&] {
            Window window(kWindow);
            window.SetUse(AUTH, UseCString(g_auth));
            KeysWindow manager(window, setup);
            g_response = manager.RUN();
        },
        [&] {
            const int32_t id = automation::WaitForWindow("Keys");
            ASSERT_NE(id, 0);
            ASSERT_TRUE(Eventually([&] { return automation::ActiveWindow() == id; }));
            ASSERT_TRUE(Eventually([&] {
                return automation::FocusedControl(id) == kControls[setup.focus - 1].label;
            }));
            ASSERT_TRUE(automation::WaitForIdle(id));
            driver(id);
            if (automation::WaitForWindow("Keys", 0, 100) == id) automation::Close(id);
        });
}

// A key as the user presses it: its X name on the X server's keyboard when the run has one, its
// key code into the program's focus offscreen.
void Key(const std::string& x_name, int32_t code) {
    if (gui_test::OnRealDisplay())
        ASSERT_TRUE(test_support::PressKeys(x_name));
    else
        ASSERT_TRUE(automation::PressKey(code));
}

std::string FocusedAfter(int32_t id, const std::string& wanted) {
    Eventually([&] { return automation::FocusedControl(id) == wanted; });
    return automation::FocusedControl(id);
}

TEST(KeysTest, EnterOnAFocusedButtonPressesItUnlessAnAliasTakesEnter) {
    struct Case {
        const char* name;
        KeysSetup setup;
        int32_t pressed;
        const char* focus_after;
    };
    const Case cases[] = {
        {"button", {.focus = SEND}, SEND, "?SEND"},
        {"flat button", {.focus = OK}, OK, "?OK"},
        {"Enter taken as Tab", {.focus = SEND, .alias = {KEY_ENTER, KEY_TAB}}, 0, "?OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WithWindow(c.setup, [&](int32_t id) {
            Key("Return", KEY_ENTER);
            EXPECT_EQ(FocusedAfter(id, c.focus_after), c.focus_after);
            ASSERT_TRUE(automation::WaitForIdle(id));
            EXPECT_EQ(g_pressed, c.pressed);
        });
    }
}

TEST(KeysTest, TabAndShiftTabLeaveATextBox) {
    WithWindow({.focus = BODY}, [](int32_t id) {
        if (gui_test::OnRealDisplay())
            ASSERT_TRUE(test_support::PressKeys("H i"));
        else
            ASSERT_TRUE(automation::Type(id, "?BODY", "Hi"));
        Key("Tab", KEY_TAB);
        EXPECT_EQ(FocusedAfter(id, "?SEND"), "?SEND");
        EXPECT_EQ(automation::Read(id, "?BODY"), "Hi") << "no tab character in the box";
        Key("shift+Tab", KEY_TAB | 0x10000);
        EXPECT_EQ(FocusedAfter(id, "?BODY"), "?BODY");
        Key("shift+Tab", KEY_TAB | 0x10000);
        EXPECT_EQ(FocusedAfter(id, "?BASIC"), "?BASIC");
        EXPECT_EQ(automation::Read(id, "?BODY"), "Hi");
    });
}

TEST(KeysTest, ArrowsInAnOptionChooseAsTheyMoveAndTabLandsOnTheChosenRadio) {
    WithWindow({.focus = NAME}, [](int32_t id) {
        // Into the option: on its chosen radio, not its first.
        Key("Tab", KEY_TAB);
        EXPECT_EQ(FocusedAfter(id, "?BASIC"), "?BASIC");
        Key("Down", KEY_DOWN);
        EXPECT_EQ(FocusedAfter(id, "?NTLM"), "?NTLM");
        EXPECT_TRUE(Eventually([&] { return automation::Read(id, "?AUTH") == "NTLM"; }))
            << automation::Read(id, "?AUTH");
        ASSERT_TRUE(automation::WaitForIdle(id));
        EXPECT_STREQ(g_auth, "NTLM") << "the choice reached the variable";
        // Round from the last to the first, and back.
        Key("Down", KEY_DOWN);
        EXPECT_EQ(FocusedAfter(id, "?NONE"), "?NONE");
        EXPECT_TRUE(Eventually([&] { return automation::Read(id, "?AUTH") == "None"; }));
        Key("Up", KEY_UP);
        EXPECT_EQ(FocusedAfter(id, "?NTLM"), "?NTLM");
        // Out of the option and back into it from behind: on the chosen radio again.
        Key("Tab", KEY_TAB);
        EXPECT_EQ(FocusedAfter(id, "?BODY"), "?BODY");
        Key("shift+Tab", KEY_TAB | 0x10000);
        EXPECT_EQ(FocusedAfter(id, "?NTLM"), "?NTLM");
        Key("shift+Tab", KEY_TAB | 0x10000);
        EXPECT_EQ(FocusedAfter(id, "?NAME"), "?NAME");
        EXPECT_EQ(automation::Read(id, "?AUTH"), "NTLM");
    });
}

// The radio chosen is the option's tab stop, but a hidden radio is never offered the focus.
TEST(KeysTest, AHiddenRadioTakesNoFocusWhateverIsChosen) {
    automation::AccessibleState hidden, shown;
    std::strcpy(g_auth, "Basic");
    gui_test::RunProgram([&] {
        Window window(kWindow);
        window.SetUse(AUTH, UseCString(g_auth));
        ASSERT_TRUE(window.OPEN());
        window.SetHide(NTLM, true);
        std::strcpy(g_auth, "None");
        window.DISPLAY();
        hidden = automation::Accessible(window.Id(), "?NTLM");
        window.SetHide(NTLM, false);
        shown = automation::Accessible(window.Id(), "?NTLM");
    });
    EXPECT_FALSE(hidden.focusable);
    EXPECT_TRUE(shown.focusable) << "a click still gives it the focus";
}

TEST(KeysTest, EscapePressesTheCancelControlUnlessAnAliasTakesEscape) {
    struct Case {
        const char* name;
        KeysSetup setup;
        bool closes;
    };
    const Case cases[] = {
        {"cancel control", {}, true},
        {"Escape taken as Enter", {.alias = {KEY_ESC, KEY_ENTER}}, false},
        {"no cancel control", {.cancel_control = false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WithWindow(c.setup, [&](int32_t id) {
            Key("Escape", KEY_ESC);
            if (c.closes) {
                EXPECT_TRUE(automation::WaitForWindowClosed(id, 5000));
            } else {
                ASSERT_TRUE(automation::WaitForIdle(id));
                EXPECT_TRUE(automation::Visible(id));
            }
        });
        if (c.closes) {
            EXPECT_EQ(g_response, REQUESTCANCELLED);
        }
    }
}

// The pixels of a control in a picture of its window (the window has no menu bar or toolbar, so
// the client area starts at its corner).
std::vector<uint32_t> PixelsOf(const automation::Image& image, const automation::ControlState& c) {
    std::vector<uint32_t> pixels;
    for (int y = c.y; y < c.y + c.h && y < image.height; ++y) {
        for (int x = c.x; x < c.x + c.w && x < image.width; ++x)
            pixels.push_back(image.Pixel(x, y));
    }
    return pixels;
}

TEST(KeysTest, AFocusedButtonShowsAFocusFrameFlatOnesToo) {
    uint32_t highlight = 0;
    for (const char* label : {"?OK", "?SEND"}) {
        SCOPED_TRACE(label);
        automation::Image before, after;
        automation::ControlState button;
        gui_test::RunProgram([&] {
            GuiCall([&] { highlight = QApplication::palette().color(QPalette::Highlight).rgb(); });
            Window window(kWindow);
            ASSERT_TRUE(window.OPEN());
            ASSERT_TRUE(Eventually([&] { return automation::ActiveWindow() == window.Id(); }));
            window.Select(NAME);
            ASSERT_TRUE(
                Eventually([&] { return automation::FocusedControl(window.Id()) == "?NAME"; }));
            before = automation::Grab(window.Id());
            // The focus put there by the program, as a window that opens on its button does.
            window.Select(label == std::string("?OK") ? OK : SEND);
            ASSERT_TRUE(
                Eventually([&] { return automation::FocusedControl(window.Id()) == label; }));
            after = automation::Grab(window.Id());
            button = automation::State(window.Id(), label);
        });
        ASSERT_FALSE(before.Null());
        ASSERT_FALSE(after.Null());
        const auto unfocused = PixelsOf(before, button);
        const auto focused = PixelsOf(after, button);
        ASSERT_EQ(unfocused.size(), focused.size());
        int changed = 0, framed = 0;
        for (size_t i = 0; i < focused.size(); ++i) {
            if (focused[i] != unfocused[i]) ++changed;
            if ((focused[i] & 0xFFFFFF) == (highlight & 0xFFFFFF)) ++framed;
        }
        // A dotted frame round the button: a good part of its edge in the highlight colour.
        EXPECT_GE(framed, (button.w + button.h) / 2) << changed << " pixels changed";
    }
}

}  // namespace
