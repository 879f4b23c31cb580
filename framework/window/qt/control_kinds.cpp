/*
 * Holds the table of control kinds and looks up a kind's entry by indexing the table with its enum
 * value. Designated initializers leave every operation a row does not name at the default declared
 * in ControlKindEntry, so each row lists only what its kind does. Because the table is constexpr,
 * two static_asserts can check at compile time that each row sits at its enum value's position and
 * has a build function, and that every kind has a row.
 */
#include "framework/window/qt/control_kinds.h"

#include "framework/window/qt/kinds/kinds.h"

namespace window {

namespace {

using namespace kinds;

// ---- The table: one row per kind, in the order of ControlKind ---------------------------------

constexpr ControlKindEntry kKinds[] = {
    {.kind = ControlKind::Prompt,
     .name = "Prompt",
     .build = BuildPrompt,
     .set_text = SetLabelText,
     .text = LabelOf,
     .name_next = PromptNames},
    {.kind = ControlKind::String,
     .name = "String",
     .build = BuildString,
     .format = FormatWithPicture,
     .put = PutString,
     .read = LabelOf,
     .set_text = SetLabelText,
     .text = LabelOf},
    {.kind = ControlKind::Entry,
     .name = "Entry",
     .build = BuildEntry,
     .format = FormatWithPicture,
     .put = PutEntry,
     .read = ReadEntry,
     .parse = ParseWithPicture,
     .set_read_only = EntryReadOnly,
     .enter = EnterEntry},
    {.kind = ControlKind::Text,
     .name = "Text",
     .build = BuildText,
     .format = FormatWithPicture,
     .put = PutText,
     .read = ReadText,
     .parse = ParseWithPicture,
     .set_read_only = TextReadOnly,
     .enter = EnterText},
    {.kind = ControlKind::Button,
     .name = "Button",
     .build = BuildButton,
     .set_text = SetButtonText,
     .text = ButtonText},
    {.kind = ControlKind::Group,
     .name = "Group",
     .build = BuildGroup,
     .set_text = SetGroupTitle,
     .text = GroupTitle},
    {.kind = ControlKind::Option,
     .name = "Option",
     .build = BuildOption,
     .format = PlainText,
     .put = PutOption,
     .read = ReadOption,
     .parse = ParseText,
     .set_text = SetGroupTitle,
     .text = GroupTitle,
     .enter = EnterOption},
    {.kind = ControlKind::Radio,
     .name = "Radio",
     .build = BuildRadio,
     .set_text = SetButtonText,
     .text = ButtonText},
    {.kind = ControlKind::Check,
     .name = "Check",
     .build = BuildCheck,
     .format = PlainText,
     .put = PutCheck,
     .read = ReadCheck,
     .parse = ParseText,
     .set_text = SetButtonText,
     .text = ButtonText,
     .enter = EnterCheck},
    {.kind = ControlKind::Spin,
     .name = "Spin",
     .build = BuildSpin,
     .format = FormatSpin,
     .put = PutSpin,
     .read = ReadSpin,
     .parse = ParseNumber,
     .text = SpinText,
     .set_read_only = SpinReadOnly,
     .enter = EnterSpin},
    {.kind = ControlKind::List,
     .name = "List",
     .build = BuildList,
     .read = ReadList,
     .alert_keys = true,
     .enter = EnterList},
    {.kind = ControlKind::DropList,
     .name = "DropList",
     .build = BuildDropList,
     .format = PlainText,
     .put = PutDropList,
     .read = ReadDropList,
     .parse = ParseText,
     .enter = EnterDropList},
    {.kind = ControlKind::Sheet,
     .name = "Sheet",
     .build = BuildSheet,
     .format = PlainText,
     .put = PutSheet,
     .read = ReadSheet,
     .parse = ParseText,
     .enter = EnterSheet},
    {.kind = ControlKind::Tab,
     .name = "Tab",
     .build = BuildTab,
     .placed = false,
     .set_text = SetTabText,
     .text = TabText,
     .shows_children = TabShowsChildren},
    {.kind = ControlKind::Panel, .name = "Panel", .build = BuildPanel},
    {.kind = ControlKind::Box, .name = "Box", .build = BuildBox},
    {.kind = ControlKind::Progress,
     .name = "Progress",
     .build = BuildProgress,
     .format = PlainText,
     .put = PutProgress,
     .read = ReadProgress},
    {.kind = ControlKind::MenuBar, .name = "MenuBar", .frame = FrameMenuBar, .build = BuildNothing},
    {.kind = ControlKind::Menu,
     .name = "Menu",
     .build = BuildMenu,
     .set_text = SetActionText,
     .text = ActionText},
    {.kind = ControlKind::Item,
     .name = "Item",
     .build = BuildItem,
     .set_text = SetActionText,
     .text = ActionText},
    {.kind = ControlKind::Separator, .name = "Separator", .build = BuildSeparator},
    {.kind = ControlKind::Toolbar, .name = "Toolbar", .frame = FrameToolbar, .build = BuildToolbar},
};

// Checks that row i's kind converts to i and that its build is set. For example, if Radio and
// Check swapped rows, row 7 would hold Check (value 8), the function would return false, and
// compilation would stop at the first static_assert.
constexpr bool InKindOrder() {
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        if (static_cast<size_t>(kKinds[i].kind) != i || kKinds[i].build == nullptr) return false;
    }
    return true;
}
static_assert(InKindOrder(),
              "kKinds has one row per ControlKind, in the enum's order, each with a build");
// Together with the order check, this makes the rows and the enum's kinds match one to one, so
// EntryOf's index stays inside the array for every kind below kControlKindCount.
static_assert(std::size(kKinds) == kControlKindCount, "a ControlKind has no row in kKinds");

}  // namespace

const ControlKindEntry& EntryOf(ControlKind kind) {
    // There is no bounds check at run time; correctness rests on the static_asserts and on kind
    // being one of the enum's values.
    return kKinds[static_cast<size_t>(kind)];
}

}  // namespace window
