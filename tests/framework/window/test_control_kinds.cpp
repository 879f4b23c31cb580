// Every kind of control, one row each: built from a definition, shown with its variable, read and
// written through the automation interface as a user would, and its variable updated. A new kind
// gets a row here (EveryKindHasARow fails until it has one).
//
// The procedures' side of the window layer is included first and must bring no Qt with it.
#include "framework/automation/automation.h"
#include "framework/window/model/events.h"
#include "framework/window/model/use_binding.h"
#include "framework/window/model/use_fields.h"
#include "framework/window/model/window_definition.h"
#include "framework/window/model/window_placement.h"
#include "framework/window/qt/gui_thread.h"
#include "framework/window/qt/message_box_qt.h"
#include "framework/window/thread/thread_context.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_gui.h"
#include "framework/window/thread/window_manager.h"
#include "framework/window/thread/window_provider.h"
#if defined(QT_VERSION) || defined(QT_CORE_LIB)
#error "a header of the window layer that procedures include brings Qt with it"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/framework/window/gui_test_support.h"

namespace {

using namespace window;
using namespace framework;
namespace automation = window::automation;

// Every definition below gives the control under test both this number and the label "?UNDER". The
// test binds the USE variable by the number and the automation calls find the control by the
// label. Helpers use 1, 2, 11 and 12, so they never collide with it.
constexpr int32_t kUnder = 10;  // the control under test; others are its parents or helpers

// One row of the parameterised test. Several rows may share a kind (Entry has four, Option and
// DropList two each), because EveryKindHasARow only needs each kind to appear at least once.
struct KindCase {
    const char* name;
    ControlKind kind;
    // Views one of the constexpr arrays below, which live for the whole run, so a row never
    // outlives its controls.
    std::span<const ControlDef> controls;
    std::optional<Value> variable;  // the control's USE variable at the start; none: no USE
    const char* shown;              // what Read gives once the window is open
    const char* typed;              // what the user gives it (automation::Type); null: nothing
    bool takes_typing;              // whether Type succeeds
    const char* shown_after;        // what Read gives after the typing
    // Null skips the check after the run. Every row whose variable is nullopt has null here, and
    // every row with a variable gives a text.
    const char* variable_after;     // the variable's text once the window closed
};

// ---- The definitions, one small window per kind ----------------------------------------------

constexpr ControlDef kPrompt[] = {{.feq = kUnder,
                                   .kind = ControlKind::Prompt,
                                   .label = "?UNDER",
                                   .x = 4,
                                   .y = 4,
                                   .text = "&Name:"}};
// With a number picture, the row's Number(1234.5) is shown as "1,234.50" but goes back to the
// variable as "1234.5". A String takes no typing.
constexpr ControlDef kString[] = {{.feq = kUnder,
                                   .kind = ControlKind::String,
                                   .label = "?UNDER",
                                   .x = 4,
                                   .y = 4,
                                   .w = 80,
                                   .h = 10,
                                   .picture = "@n-9.2"}};
constexpr ControlDef kEntry[] = {{.feq = kUnder,
                                  .kind = ControlKind::Entry,
                                  .label = "?UNDER",
                                  .x = 4,
                                  .y = 4,
                                  .w = 80,
                                  .h = 10,
                                  .picture = "@s20"}};
// Shared by the NumberEntry rows. Typed "-12.5" is shown as "-12.50" and stored as "-12.5". Typed
// "abc" still makes Type return true, but the screen stays "7.00" and the variable stays 7.
constexpr ControlDef kNumberEntry[] = {{.feq = kUnder,
                                        .kind = ControlKind::Entry,
                                        .label = "?UNDER",
                                        .x = 4,
                                        .y = 4,
                                        .w = 80,
                                        .h = 10,
                                        .picture = "@n-10.2"}};
// READONLY makes Type return false and leaves both the screen and the variable at "Fixed".
constexpr ControlDef kReadOnlyEntry[] = {{.feq = kUnder,
                                          .kind = ControlKind::Entry,
                                          .label = "?UNDER",
                                          .x = 4,
                                          .y = 4,
                                          .w = 80,
                                          .h = 10,
                                          .picture = "@s20",
                                          .flags = READONLY}};
// The rows expect a newline in the typed text to survive both on screen and in the variable.
constexpr ControlDef kText[] = {{.feq = kUnder,
                                 .kind = ControlKind::Text,
                                 .label = "?UNDER",
                                 .x = 4,
                                 .y = 4,
                                 .w = 120,
                                 .h = 40,
                                 .picture = "@s200"}};
// Read keeps the "&" of a button's text ("&Save"), while the prompt above reads "Name:" without
// it.
constexpr ControlDef kButton[] = {{.feq = kUnder,
                                   .kind = ControlKind::Button,
                                   .label = "?UNDER",
                                   .x = 4,
                                   .y = 4,
                                   .w = 40,
                                   .h = 14,
                                   .text = "&Save"}};
// A group has no variable. Read gives its text and typing fails.
constexpr ControlDef kGroup[] = {{.feq = kUnder,
                                  .kind = ControlKind::Group,
                                  .label = "?UNDER",
                                  .x = 4,
                                  .y = 4,
                                  .w = 100,
                                  .h = 40,
                                  .text = "Server"}};
// The option under test owns two radios through .parent = kUnder. Its variable holds the chosen
// radio's .value: typing "C" moves it from "P" to "C", while "X", which no radio has, is refused
// and leaves "P".
constexpr ControlDef kOption[] = {
    {.feq = kUnder,
     .kind = ControlKind::Option,
     .label = "?UNDER",
     .x = 4,
     .y = 4,
     .w = 120,
     .h = 24,
     .text = "Delimiter"},
    {.feq = 11,
     .kind = ControlKind::Radio,
     .label = "?COMMA",
     .x = 8,
     .y = 14,
     .text = "Comma",
     .parent = kUnder,
     .value = "C"},
    {.feq = 12,
     .kind = ControlKind::Radio,
     .label = "?PIPE",
     .x = 60,
     .y = 14,
     .text = "Pipe",
     .parent = kUnder,
     .value = "P"},
};
// A radio needs an option as its parent, so feq 1 is that option. The radio itself has no
// variable, reads its text "Comma" and refuses typing.
constexpr ControlDef kRadio[] = {
    {.feq = 1, .kind = ControlKind::Option, .label = "?OPTION", .x = 4, .y = 4, .w = 120, .h = 24},
    {.feq = kUnder,
     .kind = ControlKind::Radio,
     .label = "?UNDER",
     .x = 8,
     .y = 14,
     .text = "Comma",
     .parent = 1,
     .value = "C"},
};
// The Check rows move the variable between the two values given here, "Y" to "N", and Read gives
// that value rather than the text.
constexpr ControlDef kCheck[] = {{.feq = kUnder,
                                  .kind = ControlKind::Check,
                                  .label = "?UNDER",
                                  .x = 4,
                                  .y = 4,
                                  .text = "Use SSL",
                                  .value = "Y|N"}};
// A spin reads its number as plain digits: 5 at the start, then 12 once "12" is typed.
constexpr ControlDef kSpin[] = {{.feq = kUnder,
                                 .kind = ControlKind::Spin,
                                 .label = "?UNDER",
                                 .x = 4,
                                 .y = 4,
                                 .w = 40,
                                 .h = 10,
                                 .picture = "@n3"}};
// No USE variable and no rows of its own. Read gives "0" before and after typing "1", although
// Type succeeds.
constexpr ControlDef kList[] = {{.feq = kUnder,
                                 .kind = ControlKind::List,
                                 .label = "?UNDER",
                                 .x = 4,
                                 .y = 4,
                                 .w = 120,
                                 .h = 40,
                                 .value = "40L(2)|M~Name~@s20@"}};
// Typing either the stored value ("Y") or the shown text ("No") is accepted. Both Read and the
// variable then hold the stored value, so "No" ends as "N".
constexpr ControlDef kDropList[] = {{.feq = kUnder,
                                     .kind = ControlKind::DropList,
                                     .label = "?UNDER",
                                     .x = 4,
                                     .y = 4,
                                     .w = 60,
                                     .h = 10,
                                     .value = "Yes|#Y|No|#N"}};
// The sheet's variable is a tab number: Number(1) at the start and "2" after typing "2", with the
// two tabs as its children.
constexpr ControlDef kSheet[] = {
    {.feq = kUnder,
     .kind = ControlKind::Sheet,
     .label = "?UNDER",
     .x = 4,
     .y = 4,
     .w = 120,
     .h = 60},
    {.feq = 11, .kind = ControlKind::Tab, .label = "?FIRST", .text = "First", .parent = kUnder},
    {.feq = 12, .kind = ControlKind::Tab, .label = "?SECOND", .text = "Second", .parent = kUnder},
};
// A tab needs a sheet as its parent (feq 1). Read gives its text without the "&", "General".
constexpr ControlDef kTab[] = {
    {.feq = 1, .kind = ControlKind::Sheet, .label = "?SHEET", .x = 4, .y = 4, .w = 120, .h = 60},
    {.feq = kUnder, .kind = ControlKind::Tab, .label = "?UNDER", .text = "&General", .parent = 1},
};
// Panel and Box read as an empty string and refuse typing.
constexpr ControlDef kPanel[] = {{.feq = kUnder,
                                  .kind = ControlKind::Panel,
                                  .label = "?UNDER",
                                  .x = 4,
                                  .y = 4,
                                  .w = 60,
                                  .h = 20}};
constexpr ControlDef kBox[] = {
    {.feq = kUnder, .kind = ControlKind::Box, .label = "?UNDER", .x = 4, .y = 4, .w = 60, .h = 20}};
// The progress bar refuses typed "90" and keeps showing 40. The variable is still checked after
// closing and must be unchanged at "40".
constexpr ControlDef kProgress[] = {{.feq = kUnder,
                                     .kind = ControlKind::Progress,
                                     .label = "?UNDER",
                                     .x = 4,
                                     .y = 4,
                                     .w = 100,
                                     .h = 10}};
// The menu bar is given one menu child. It reads as empty and takes no typing.
constexpr ControlDef kMenuBar[] = {
    {.feq = kUnder, .kind = ControlKind::MenuBar, .label = "?UNDER"},
    {.feq = 11, .kind = ControlKind::Menu, .label = "?FILE", .text = "&File", .parent = kUnder},
};
// The menu under test hangs off a menu bar at feq 1, and its Read keeps the "&" ("&File").
constexpr ControlDef kMenu[] = {
    {.feq = 1, .kind = ControlKind::MenuBar, .label = "?MENUBAR"},
    {.feq = kUnder, .kind = ControlKind::Menu, .label = "?UNDER", .text = "&File", .parent = 1},
};
// An item needs both a bar (1) and a menu (2) above it. Like a menu, it reads its text with the
// "&" kept.
constexpr ControlDef kItem[] = {
    {.feq = 1, .kind = ControlKind::MenuBar, .label = "?MENUBAR"},
    {.feq = 2, .kind = ControlKind::Menu, .label = "?FILE", .text = "&File", .parent = 1},
    {.feq = kUnder, .kind = ControlKind::Item, .label = "?UNDER", .text = "E&xit", .parent = 2},
};
// A separator under a menu, given no text; it reads as "".
constexpr ControlDef kSeparator[] = {
    {.feq = 1, .kind = ControlKind::MenuBar, .label = "?MENUBAR"},
    {.feq = 2, .kind = ControlKind::Menu, .label = "?FILE", .text = "&File", .parent = 1},
    {.feq = kUnder, .kind = ControlKind::Separator, .label = "?UNDER", .parent = 2},
};
// Only a height is given for the toolbar; its one child is a button placed inside it.
constexpr ControlDef kToolbar[] = {
    {.feq = kUnder, .kind = ControlKind::Toolbar, .label = "?UNDER", .h = 20},
    {.feq = 11,
     .kind = ControlKind::Button,
     .label = "?TOOL",
     .x = 2,
     .y = 2,
     .w = 40,
     .h = 14,
     .text = "Insert",
     .parent = kUnder},
};

// The instantiation below uses each row's name as the test's name, so names must be unique and
// made only of letters, digits and underscores.
const KindCase kCases[] = {
    {"Prompt", ControlKind::Prompt, kPrompt, std::nullopt, "Name:", "x", false, "Name:", nullptr},
    {"String", ControlKind::String, kString, Value::Number(1234.5), "1,234.50", "9", false,
     "1,234.50", "1234.5"},
    {"Entry", ControlKind::Entry, kEntry, Value::Text("Jones"), "Jones", "Smith", true, "Smith",
     "Smith"},
    {"NumberEntry", ControlKind::Entry, kNumberEntry, Value::Number(1234.5), "1,234.50", "-12.5",
     true, "-12.50", "-12.5"},
    // What does not fit the picture leaves the variable alone and is shown back as it was.
    {"NumberEntryRefusesText", ControlKind::Entry, kNumberEntry, Value::Number(7), "7.00", "abc",
     true, "7.00", "7"},
    {"ReadOnlyEntry", ControlKind::Entry, kReadOnlyEntry, Value::Text("Fixed"), "Fixed", "Other",
     false, "Fixed", "Fixed"},
    {"Text", ControlKind::Text, kText, Value::Text("First line"), "First line",
     "Line one\nLine two", true, "Line one\nLine two", "Line one\nLine two"},
    {"Button", ControlKind::Button, kButton, std::nullopt, "&Save", "x", false, "&Save", nullptr},
    {"Group", ControlKind::Group, kGroup, std::nullopt, "Server", "x", false, "Server", nullptr},
    {"Option", ControlKind::Option, kOption, Value::Text("P"), "P", "C", true, "C", "C"},
    {"OptionRefusesAValueNoRadioHas", ControlKind::Option, kOption, Value::Text("P"), "P", "X",
     false, "P", "P"},
    {"Radio", ControlKind::Radio, kRadio, std::nullopt, "Comma", "C", false, "Comma", nullptr},
    {"Check", ControlKind::Check, kCheck, Value::Text("Y"), "Y", "N", true, "N", "N"},
    {"Spin", ControlKind::Spin, kSpin, Value::Number(5), "5", "12", true, "12", "12"},
    // A list takes typed characters as key presses for its locator; its rows are its owner's.
    {"List", ControlKind::List, kList, std::nullopt, "0", "1", true, "0", nullptr},
    {"DropList", ControlKind::DropList, kDropList, Value::Text("N"), "N", "Y", true, "Y", "Y"},
    {"DropListByShownText", ControlKind::DropList, kDropList, Value::Text("Y"), "Y", "No", true,
     "N", "N"},
    {"Sheet", ControlKind::Sheet, kSheet, Value::Number(1), "1", "2", true, "2", "2"},
    {"Tab", ControlKind::Tab, kTab, std::nullopt, "General", "x", false, "General", nullptr},
    {"Panel", ControlKind::Panel, kPanel, std::nullopt, "", "x", false, "", nullptr},
    {"Box", ControlKind::Box, kBox, std::nullopt, "", "x", false, "", nullptr},
    {"Progress", ControlKind::Progress, kProgress, Value::Number(40), "40", "90", false, "40",
     "40"},
    {"MenuBar", ControlKind::MenuBar, kMenuBar, std::nullopt, "", "x", false, "", nullptr},
    {"Menu", ControlKind::Menu, kMenu, std::nullopt, "&File", "x", false, "&File", nullptr},
    {"Item", ControlKind::Item, kItem, std::nullopt, "E&xit", "x", false, "E&xit", nullptr},
    {"Separator", ControlKind::Separator, kSeparator, std::nullopt, "", "x", false, "", nullptr},
    {"Toolbar", ControlKind::Toolbar, kToolbar, std::nullopt, "", "x", false, "", nullptr},
};

// gtest calls this to print a parameter in failure output, so a failing row shows its name instead
// of the struct's bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

// Assumes the kinds are numbered 0 to kControlKindCount - 1 without gaps. A kind added to the enum
// with no row fails here with its number.
TEST(ControlKindsTest, EveryKindHasARow) {
    std::set<ControlKind> covered;
    for (const KindCase& c : kCases) covered.insert(c.kind);
    for (size_t k = 0; k < kControlKindCount; ++k) {
        EXPECT_TRUE(covered.count(static_cast<ControlKind>(k)))
            << "ControlKind " << k << " has no row in kCases";
    }
}

// Closing takes what the controls hold into their variables, as an OK button would.
class TakeOnClose : public WINDOWMANAGER {
public:
    // On CloseWindow this calls UPDATE, then always hands on to the base handling. The
    // variable_after checks rely on the controls' values having reached their variables by the
    // time the window is gone.
    uint8_t TAKEWINDOWEVENT() override {
        if (EVENT() == EventCode::CloseWindow) UPDATE();
        return WINDOWMANAGER::TAKEWINDOWEVENT();
    }
};

// Waits for the control to show `text`: an accepted value comes back to it through its owner.
std::string ReadWhenShown(int32_t id, const std::string& text) {
    // Polls every 5 ms for up to 5 seconds. When the text never appears, it returns the last read,
    // so the EXPECT shows what was on screen instead of timing out silently.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string read = automation::Read(id, "?UNDER");
    while (read != text && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        read = automation::Read(id, "?UNDER");
    }
    return read;
}

// Empty fixture; the rows come from kCases through INSTANTIATE_TEST_SUITE_P.
class ControlKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(ControlKindTest, IsBuiltShownReadAndWritten) {
    const KindCase& c = GetParam();
    // Each row's controls go into the same 160 by 80 window captioned "Kinds", which is the
    // caption the driver waits for.
    const WindowDef def{.caption = "Kinds", .w = 160, .h = 80, .controls = c.controls};
    // A copy of the row's start value. The lambdas capture it by reference, the binding reads and
    // writes it, and it is checked after RunProgram returns.
    std::optional<Value> variable = c.variable;
    gui_test::RunProgram(
        [&] {
            Window window(def);
            // Only rows with a start value get a USE variable. The getter gives the current copy
            // and the setter replaces it.
            if (variable) {
                window.SetUse(kUnder, UseCustom([&] { return *variable; },
                                                [&](const Value& v) { variable = v; }));
            }
            TakeOnClose manager;
            // An ASSERT inside a lambda returns only from that lambda, so a failed OPEN skips ASK.
            ASSERT_TRUE(manager.OPEN(window));
            manager.ASK();
        },
        [&] {
            // A result of 0 means no window with that caption was found.
            const int32_t id = automation::WaitForWindow("Kinds");
            ASSERT_NE(id, 0);
            const automation::ControlState state = automation::State(id, "?UNDER");
            EXPECT_TRUE(state.exists);
            EXPECT_EQ(automation::Read(id, "?UNDER"), c.shown);
            // Every row passes its typed text, even kinds that refuse it, and the boolean result
            // is compared with takes_typing.
            EXPECT_EQ(automation::Type(id, "?UNDER", c.typed), c.takes_typing);
            // Waited for, not read once, because an accepted value reaches the screen through its
            // owner.
            EXPECT_EQ(ReadWhenShown(id, c.shown_after), c.shown_after);
            // Waiting for the close means the program side has finished before the variable is
            // checked below.
            automation::Close(id);
            EXPECT_TRUE(automation::WaitForWindowClosed(id));
        });
    // Rows with a null variable_after check nothing after the run.
    if (c.variable_after) {
        // Without this, a row that gives variable_after but no start value would dereference an
        // empty optional.
        ASSERT_TRUE(variable.has_value());
        EXPECT_EQ(variable->AsText(), c.variable_after);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ControlKindTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             // The row's name becomes the test's name, for example
                             // Kinds/ControlKindTest.IsBuiltShownReadAndWritten/Entry.
                             return std::string(info.param.name);
                         });

}  // namespace
