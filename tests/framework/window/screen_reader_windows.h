// Windows laid out as the programs lay theirs out, and what a screen reader should hear of them:
// the role of each window, the name each control is announced by, the controls that are hidden.
// The accessibility tests read them once through Qt's accessible interfaces (test_accessibility,
// offscreen and on Xvfb) and once over the real accessibility bus (test_accessibility_bus).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "framework/window/model/window_definition.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"

namespace screen_reader {

using namespace window;

inline int32_t g_customer = 12;
inline char g_active[4] = "Yes";
inline char g_statement[2] = "P";
inline char g_company[31] = "";

// A customer form: a sheet of two tabs, a drop list and an entry after their prompts, a number
// shown as text beside its prompt, radios and a button whose captions start with blanks, a long
// note before a button, a notes box alone on its tab, a hidden button.
constexpr ControlDef kFormControls[] = {
    {.feq = 1, .kind = ControlKind::Sheet, .label = "?SHEET", .x = 4, .y = 4, .w = 250, .h = 118},
    {.feq = 2,
     .kind = ControlKind::Tab,
     .label = "?TAB:1",
     .text = "Client Information",
     .parent = 1},
    {.feq = 3,
     .kind = ControlKind::Prompt,
     .label = "?ACTIVE:PROMPT",
     .x = 9,
     .y = 23,
     .text = "Active",
     .parent = 2},
    {.feq = 4,
     .kind = ControlKind::DropList,
     .label = "?ACTIVE",
     .x = 34,
     .y = 22,
     .w = 48,
     .h = 10,
     .use = [] { return UseCString(g_active); },
     .parent = 2,
     .value = "Yes|#Yes|No|#No"},
    {.feq = 5,
     .kind = ControlKind::Prompt,
     .label = "?COMPANY:PROMPT",
     .x = 9,
     .y = 40,
     .text = "&Company:",
     .parent = 2},
    {.feq = 6,
     .kind = ControlKind::Entry,
     .label = "?COMPANY",
     .x = 50,
     .y = 40,
     .w = 100,
     .h = 10,
     .picture = "s30",
     .use = [] { return UseCString(g_company); },
     .parent = 2},
    {.feq = 7,
     .kind = ControlKind::Prompt,
     .label = "?CUSNUM:PROMPT",
     .x = 160,
     .y = 40,
     .text = "Customer #",
     .parent = 2},
    {.feq = 8,
     .kind = ControlKind::String,
     .label = "?CUSNUM",
     .x = 200,
     .y = 40,
     .w = 40,
     .h = 10,
     .picture = "n-14",
     .use = [] { return UseLong(g_customer); },
     .parent = 2},
    {.feq = 9,
     .kind = ControlKind::Prompt,
     .label = "?STATEMENT:PROMPT",
     .x = 9,
     .y = 58,
     .text = "Statement Type:",
     .parent = 2},
    {.feq = 10,
     .kind = ControlKind::Option,
     .label = "?STATEMENT",
     .x = 70,
     .y = 56,
     .w = 150,
     .h = 14,
     .use = [] { return UseCString(g_statement); },
     .parent = 2},
    {.feq = 11,
     .kind = ControlKind::Radio,
     .label = "?STATEMENT:RADIO1",
     .x = 74,
     .y = 58,
     .text = " Paper",
     .parent = 10,
     .value = "P"},
    {.feq = 12,
     .kind = ControlKind::Radio,
     .label = "?STATEMENT:RADIO2",
     .x = 130,
     .y = 58,
     .text = " EMail",
     .parent = 10,
     .value = "E"},
    {.feq = 13, .kind = ControlKind::Tab, .label = "?TAB:2", .text = "Notes", .parent = 1},
    {.feq = 14,
     .kind = ControlKind::Text,
     .label = "?NOTES",
     .x = 13,
     .y = 31,
     .w = 230,
     .h = 80,
     .parent = 13},
    {.feq = 15,
     .kind = ControlKind::Prompt,
     .label = "?NOTE",
     .x = 4,
     .y = 126,
     .w = 150,
     .h = 22,
     .text = "NOTE: In most cases, the only information needed is the company name."},
    {.feq = 16,
     .kind = ControlKind::Button,
     .label = "?SAVE",
     .x = 160,
     .y = 126,
     .w = 45,
     .h = 14,
     .text = "&Save"},
    {.feq = 17,
     .kind = ControlKind::Button,
     .label = "?SEND",
     .x = 4,
     .y = 150,
     .w = 150,
     .h = 14,
     .text = "    CLICK HERE to send a test email"},
    {.feq = 18,
     .kind = ControlKind::Button,
     .label = "?HELP",
     .x = 209,
     .y = 126,
     .w = 45,
     .h = 14,
     .text = "&Help",
     .flags = FLAT | HIDE | DISABLE},
    {.feq = 19,
     .kind = ControlKind::Button,
     .label = "?CANCEL",
     .x = 209,
     .y = 150,
     .w = 45,
     .h = 14,
     .text = "&Cancel",
     .flags = FLAT},
};
// Fixed in size: a dialog.
constexpr WindowDef kForm{
    .caption = "Client Information", .w = 258, .h = 168, .controls = kFormControls};

// A browse: a list with a hint, a locator entry below it, a hidden button before a shown one.
constexpr ControlDef kBrowseControls[] = {
    {.feq = 1,
     .kind = ControlKind::List,
     .label = "?BROWSE",
     .x = 4,
     .y = 4,
     .w = 200,
     .h = 100,
     .value = "64R(2)|M~Customer #~C(0)@n-14@80L(2)|M~Company~@s65@",
     .message = "Browsing the customer file"},
    {.feq = 5,
     .kind = ControlKind::Prompt,
     .label = "?LOCATE:PROMPT",
     .x = 4,
     .y = 126,
     .text = "Locate:"},
    {.feq = 6,
     .kind = ControlKind::Entry,
     .label = "?LOCATE",
     .x = 40,
     .y = 126,
     .w = 60,
     .h = 10,
     .picture = "s20"},
    {.feq = 2,
     .kind = ControlKind::Button,
     .label = "?SELECT",
     .x = 4,
     .y = 108,
     .w = 49,
     .h = 14,
     .text = "&Select",
     .flags = FLAT | HIDE | DISABLE},
    {.feq = 3,
     .kind = ControlKind::Button,
     .label = "?CHANGE",
     .x = 56,
     .y = 108,
     .w = 49,
     .h = 14,
     .text = "&Change",
     .flags = FLAT | HIDE},
    {.feq = 4,
     .kind = ControlKind::Button,
     .label = "?CLOSE",
     .x = 155,
     .y = 108,
     .w = 49,
     .h = 14,
     .text = "&Close",
     .flags = FLAT},
};
// Resizable: a frame.
constexpr WindowDef kBrowse{.caption = "Browse the Customers",
                            .w = 208,
                            .h = 140,
                            .flags = RESIZABLE,
                            .controls = kBrowseControls};

// A progress window: a bar with neither prompt nor tip.
constexpr ControlDef kProgressControls[] = {
    {.feq = 1,
     .kind = ControlKind::String,
     .label = "?STRING",
     .x = 19,
     .y = 9,
     .text = "Importing Record"},
    {.feq = 2,
     .kind = ControlKind::Progress,
     .label = "?PROGRESS",
     .x = 15,
     .y = 24,
     .w = 111,
     .h = 12},
    {.feq = 3,
     .kind = ControlKind::Button,
     .label = "?CANCEL",
     .x = 46,
     .y = 40,
     .w = 49,
     .h = 15,
     .text = "Cancel"},
};
constexpr WindowDef kProgress{
    .caption = "Processing Records", .w = 142, .h = 59, .controls = kProgressControls};

// A control and what it is announced as: Qt's role and AT-SPI's role name for it, its name.
struct Announced {
    const char* label;
    const char* qt_role;
    const char* bus_role;
    const char* name;
};

struct Case {
    const char* test_name;
    const WindowDef* window;
    const char* qt_role;   // of the window
    const char* bus_role;  // likewise, on the accessibility bus
    std::vector<Announced> controls;
    std::vector<const char*> hidden;  // controls that are not shown
    // A control typed into once the window is open: the focus moves there (empty: none).
    const char* typed_into;
    // What the program shows in the window once it is open (null: nothing more).
    void (*show)(Window& window) = nullptr;
};

// The program of a case: opens its window, shows in it what the program shows, and runs it until
// it is closed.
inline void RunWindow(const Case& c) {
    Window window(*c.window);
    framework::WINDOWMANAGER manager;
    ASSERT_TRUE(manager.OPEN(window));
    if (c.show) c.show(window);
    manager.ASK();
}

// A case is shown in the tests' messages by its name.
inline void PrintTo(const Case& c, std::ostream* out) {
    *out << c.test_name;
}

inline const std::vector<Case>& Cases() {
    static const std::vector<Case> cases{
        {"Form",
         &kForm,
         "Dialog",
         "dialog",
         {
             {"?ACTIVE", "ComboBox", "combo box", "Active"},
             {"?COMPANY", "EditableText", "text", "Company:"},
             {"?CUSNUM", "StaticText", "label", "Customer # 12"},
             {"?STATEMENT", "Grouping", "panel", "Statement Type:"},
             {"?STATEMENT:RADIO1", "RadioButton", "radio button", "Paper"},
             {"?STATEMENT:RADIO2", "RadioButton", "radio button", "EMail"},
             {"?NOTES", "EditableText", "text", "Notes"},
             {"?SAVE", "Button", "push button", "Save"},
             {"?SEND", "Button", "push button", "CLICK HERE to send a test email"},
         },
         {"?HELP", "?NOTES"},
         "?COMPANY"},
        {"Browse",
         &kBrowse,
         "Window",
         "frame",
         {
             {"?BROWSE", "Tree", "tree", "Browsing the customer file"},
             {"?LOCATE", "EditableText", "text", "Locate:"},
             {"?CLOSE", "Button", "push button", "Close"},
         },
         {"?SELECT", "?CHANGE"},
         // The list's current row stays while the focus is in the locator.
         "?LOCATE",
         [](Window& window) {
             window.SetListRows(1, {{"1", "Zeta Works"}, {"2", "Alpha Co"}}, 2);
         }},
        {"Progress",
         &kProgress,
         "Dialog",
         "dialog",
         {
             {"?PROGRESS", "ProgressBar", "progress bar", "Processing Records"},
             {"?CANCEL", "Button", "push button", "Cancel"},
         },
         {},
         nullptr},
    };
    return cases;
}

}  // namespace screen_reader
