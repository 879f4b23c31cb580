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
        return With(&ControlDef::picture, picture_text);
    }
    constexpr Row Use(UseFunction function) const { return With(&ControlDef::use, function); }
    constexpr Row Flags(uint32_t more) const { return With(&ControlDef::flags, flags | more); }
    constexpr Row Icon(const char* file) const { return With(&ControlDef::icon, file); }
    constexpr Row Tip(const char* text) const { return With(&ControlDef::tip, text); }
    constexpr Row Message(const char* text) const { return With(&ControlDef::message, text); }
    // The option, sheet, tab, menu or toolbar the control belongs to.
    constexpr Row In(int32_t owner) const { return With(&ControlDef::parent, owner); }
    constexpr Row Value(const char* text) const { return With(&ControlDef::value, text); }
    constexpr Row Standard(int32_t action) const { return With(&ControlDef::standard, action); }
    constexpr Row StandardIcon(int32_t icon_number) const {
        return With(&ControlDef::standard_icon, icon_number);
    }
    // A spin box's range.
    constexpr Row Range(int32_t low, int32_t high) const {
        return With(&ControlDef::range_low, low).With(&ControlDef::range_high, high);
    }

private:
    // This row with one member set to `value`.
    template <class Member>
    constexpr Row With(Member ControlDef::*member, Member value) const {
        Row row = *this;
        row.*member = value;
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
