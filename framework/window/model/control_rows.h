// Row builders: a control definition as one readable line, the kind first, then what every
// control has (number, name, place, text), then only what this one adds:
//
//     using namespace window::rows;
//     constexpr ControlDef kControls[] = {
//         Prompt(NAME_PROMPT_CTL, "?NAME:PROMPT", {10, 20}, "Name:"),
//         Entry(NAME_CTL, "?NAME", {50, 20, 80, 10}).Picture("@s30").Use([] { ... }),
//         Button(IMPORT_BUTTON, "?BUTTON4", {347, 137, 49, 12},
//         "Import").Flags(FLAT).Icon("WAOK.ICO"), Tab(NOTES_TAB, "?TAB2", "Notes").In(SHEET_CTL),
//         // no place: a tab, a menu, an item
//     };
//
// A place is {x, y} (the size of its text) or {x, y, w, h}, in dialog units as in
// window_definition.h. Every builder gives a ControlDef, so a row and a designated initializer
// can stand side by side in one table.
#pragma once

#include <cstdint>

#include "framework/window/model/window_definition.h"

namespace window::rows {

struct Place {
    int32_t x = 0, y = 0, w = kDefault, h = kDefault;
};

// A ControlDef with the setters of what a row adds; each returns the changed row.
struct Row : ControlDef {
    constexpr Row Picture(const char* picture_text) const {
        Row row = *this;
        row.picture = picture_text;
        return row;
    }
    constexpr Row Use(UseFunction function) const {
        Row row = *this;
        row.use = function;
        return row;
    }
    constexpr Row Flags(uint32_t more) const {
        Row row = *this;
        row.flags |= more;
        return row;
    }
    constexpr Row Icon(const char* file) const {
        Row row = *this;
        row.icon = file;
        return row;
    }
    constexpr Row Tip(const char* text) const {
        Row row = *this;
        row.tip = text;
        return row;
    }
    constexpr Row Message(const char* text) const {
        Row row = *this;
        row.message = text;
        return row;
    }
    // The option, sheet, tab, menu or toolbar the control belongs to.
    constexpr Row In(int32_t owner) const {
        Row row = *this;
        row.parent = owner;
        return row;
    }
    constexpr Row Value(const char* text) const {
        Row row = *this;
        row.value = text;
        return row;
    }
    constexpr Row Standard(int32_t action) const {
        Row row = *this;
        row.standard = action;
        return row;
    }
    constexpr Row StandardIcon(int32_t icon_number) const {
        Row row = *this;
        row.standard_icon = icon_number;
        return row;
    }
    // A spin box's range.
    constexpr Row Range(int32_t low, int32_t high) const {
        Row row = *this;
        row.range_low = low;
        row.range_high = high;
        return row;
    }
};

// Builds the rows of one kind: with a place, or without one (at 0, 0 in the size of its text).
struct RowBuilder {
    ControlKind kind;

    constexpr Row operator()(int32_t feq, const char* label, Place at,
                             const char* text = "") const {
        Row row;
        row.feq = feq;
        row.kind = kind;
        row.label = label;
        row.x = at.x;
        row.y = at.y;
        row.w = at.w;
        row.h = at.h;
        row.text = text;
        return row;
    }
    constexpr Row operator()(int32_t feq, const char* label, const char* text = "") const {
        return (*this)(feq, label, Place{}, text);
    }
};

inline constexpr RowBuilder Prompt{ControlKind::Prompt};
inline constexpr RowBuilder String{ControlKind::String};
inline constexpr RowBuilder Entry{ControlKind::Entry};
inline constexpr RowBuilder Text{ControlKind::Text};
inline constexpr RowBuilder Button{ControlKind::Button};
inline constexpr RowBuilder Group{ControlKind::Group};
inline constexpr RowBuilder Option{ControlKind::Option};
inline constexpr RowBuilder Radio{ControlKind::Radio};
inline constexpr RowBuilder Check{ControlKind::Check};
inline constexpr RowBuilder Spin{ControlKind::Spin};
inline constexpr RowBuilder List{ControlKind::List};
inline constexpr RowBuilder DropList{ControlKind::DropList};
inline constexpr RowBuilder Sheet{ControlKind::Sheet};
inline constexpr RowBuilder Tab{ControlKind::Tab};
inline constexpr RowBuilder Panel{ControlKind::Panel};
inline constexpr RowBuilder Box{ControlKind::Box};
inline constexpr RowBuilder Progress{ControlKind::Progress};
inline constexpr RowBuilder MenuBar{ControlKind::MenuBar};
inline constexpr RowBuilder Menu{ControlKind::Menu};
inline constexpr RowBuilder Item{ControlKind::Item};
inline constexpr RowBuilder Separator{ControlKind::Separator};
inline constexpr RowBuilder Toolbar{ControlKind::Toolbar};

}  // namespace window::rows
