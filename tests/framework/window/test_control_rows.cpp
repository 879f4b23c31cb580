// The row builders give the very definition a designated initializer gives: kind, number, name,
// place, text, and each setter its one field.
#include <gtest/gtest.h>

#include <string_view>
#include <tuple>

#include "framework/window/model/control_rows.h"

namespace {

using namespace window;
using namespace window::rows;

// Passed to .Use and .use as a function, not called, so both definitions in the "every setter"
// case hold the same function and compare equal.
UseBinding NoVariable() {
    static int32_t value = 0;
    return UseLong(value);
}

// Turns each null string into "" and compares contents rather than pointers. Separator(9, "")
// therefore matches a designated row with no label at all.
auto Fields(const ControlDef& c) {
    auto text = [](const char* s) { return std::string_view(s ? s : ""); };
    return std::tuple(c.feq, c.kind, text(c.label), c.x, c.y, c.w, c.h, text(c.text),
                      text(c.picture), c.use, c.flags, text(c.icon), text(c.tip), c.parent,
                      text(c.value), c.standard, c.standard_icon, text(c.message));
}

// A row built with the builders, next to the one written out with designated initializers that it
// must equal.
struct Case {
    const char* name;
    ControlDef row;
    ControlDef designated;
};

const Case kCases[] = {
    {"place and text",
     Button(4, "?BUTTON4", {347, 137, 49, 12}, "Import"),
     {.feq = 4,
      .kind = ControlKind::Button,
      .label = "?BUTTON4",
      .x = 347,
      .y = 137,
      .w = 49,
      .h = 12,
      .text = "Import"}},
    {"a place without size is the size of the text",
     Prompt(7, "?P", {10, 20}, "Name:"),
     {.feq = 7, .kind = ControlKind::Prompt, .label = "?P", .x = 10, .y = 20, .text = "Name:"}},
    {"no place",
     Tab(2, "?TAB2", "Notes").In(1),
     {.feq = 2, .kind = ControlKind::Tab, .label = "?TAB2", .text = "Notes", .parent = 1}},
    {"no text", Separator(9, "").In(3), {.feq = 9, .kind = ControlKind::Separator, .parent = 3}},
    {"every setter",
     Entry(5, "?E", {1, 2, 3, 4})
         .In(8)
         .Picture("n3")
         .Use(NoVariable)
         .Flags(HIDE)
         .Flags(DISABLE)
         .Icon("WAOK.ICO")
         .Tip("tip")
         .Value("1|0")
         .Standard(STD_CLOSE)
         .StandardIcon(ICON_SAVE)
         .Message("hint"),
     {.feq = 5,
      .kind = ControlKind::Entry,
      .label = "?E",
      .x = 1,
      .y = 2,
      .w = 3,
      .h = 4,
      .picture = "n3",
      .use = NoVariable,
      .flags = HIDE | DISABLE,
      .icon = "WAOK.ICO",
      .tip = "tip",
      .parent = 8,
      .value = "1|0",
      .standard = STD_CLOSE,
      .standard_icon = ICON_SAVE,
      .message = "hint"}},
};

TEST(ControlRows, ARowIsTheDefinitionItsFieldsGive) {
    // The case name is streamed so that a failure names the row that differs.
    for (const Case& c : kCases) EXPECT_EQ(Fields(c.row), Fields(c.designated)) << c.name;
}

TEST(ControlRows, EveryKindHasItsBuilder) {
    // Listed in ControlKind order, so builder i must make kind i.
    const RowBuilder builders[] = {Prompt, String, Entry,     Text,   Button,   Group,
                                   Option, Radio,  Check,     Spin,   List,     DropList,
                                   Sheet,  Tab,    Panel,     Box,    Progress, MenuBar,
                                   Menu,   Item,   Separator, Toolbar};
    // Checked first, so the loop never indexes past the array when a kind has been added without a
    // builder.
    ASSERT_EQ(std::size(builders), kControlKindCount);
    for (size_t i = 0; i < kControlKindCount; ++i)
        EXPECT_EQ(builders[i](1, "?X").kind, static_cast<ControlKind>(i)) << i;
}

}  // namespace
