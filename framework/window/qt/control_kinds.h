// Control kinds: how each kind of control is built, shown, read, written and takes input. GUI
// side only.
//
// Every ControlKind has exactly one entry, a ControlKindEntry in the table at the end of
// control_kinds.cpp; nothing else in the layer switches on the kind. WindowWidget builds a window
// by calling each control's `build`, DISPLAY and UPDATE go through `format`/`put` and
// `read`/`parse`, automation::Type goes through `enter`.
//
// Adding a kind:
//   1. add it to ControlKind in window_definition.h (kControlKindCount stays at the last kind;
//      the table follows the enum's order, static_asserts check both);
//   2. write its functions in the file of its family under kinds/ (kinds/kinds.h lists them; a
//      Build function at least; reuse the shared ones of kind_support.cpp: FormatWithPicture,
//      ParseWithPicture, PlainText ...), declare them in kinds/kinds.h and add its row to kKinds
//      in control_kinds.cpp, in the enum's order. An operation left null takes the default
//      written beside it below;
//   3. add a row for it to the table in tests/framework/window/test_control_kinds.cpp (a test
//      fails while a kind has none): it builds the kind from a definition, shows a value, reads
//      it back, writes it as a user would and checks the variable.
// A prompt-like kind that names the control after it on the accessibility bus sets `name_next`;
// what a screen reader announces a control as follows its kind's `announced`.
// A kind with a state of its own on the GUI side (a drop list's stored values) keeps it in
// WindowWidget::Control.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/window/model/picture.h"
#include "framework/window/model/window_definition.h"

class QWidget;

namespace window {

class WindowWidget;
struct WindowControl;

// What a screen reader announces a control of the kind as (WindowWidget::NameControls).
enum class Announced {
    // What Qt says of its widget: a prompt's or string's text, a group's title, a tab's name.
    AsShown,
    // Its caption without shortcut marks and the blanks around it (a button's " Send"), or its
    // tip when it shows none (an icon alone).
    ByCaption,
    // A control that shows no caption of its own (an entry, a list, a progress bar): the prompt
    // just before it in the definition, else its tip, else its hint text, else the tab or group
    // it sits in, else the window's caption. One with a caption of its own (an option group's
    // title) is announced by that.
    ByPrompt,
    // A value shown as text: after a prompt it is announced with that prompt ("Customer # 12").
    WithPrompt,
};

struct ControlKindEntry {
    ControlKind kind;
    const char* name;  // for messages and test names

    // Before the client area is made: adds what the kind puts into the window's frame (the menu
    // bar, the toolbar). Null: nothing.
    void (*frame)(WindowWidget& window, const ControlDef& def) = nullptr;
    // Makes the control's widget (or menu action) under `host` and connects what the user does
    // to the window's events (WindowWidget::Raise, Press). Required.
    void (*build)(WindowWidget& window, WindowControl& control, QWidget* host) = nullptr;
    // Whether the window places and shows the widget by the definition's position and flags.
    // False: its parent places it (a tab's page).
    bool placed = true;

    // The text the control shows for its variable's value (DISPLAY). Null: the kind shows no
    // variable, its USE is ignored.
    std::string (*format)(const ControlDef& def, const Value& value) = nullptr;
    // Shows that text (DISPLAY after `format`); also what setting its text does when `set_text`
    // is null. Null: nothing to show.
    void (*put)(WindowWidget& window, WindowControl& control, const std::string& text) = nullptr;
    // What the control holds, as text (the automation interface's Read, Accepted events). Null:
    // its `text`.
    std::string (*read)(WindowWidget& window, WindowControl& control) = nullptr;
    // The variable's value for what it holds; empty when that does not fit the picture. Null: the
    // kind takes no input (UPDATE and Accepted events leave its variable alone).
    std::optional<Value> (*parse)(const ControlDef& def, const std::string& held) = nullptr;

    // Its own text: a prompt's or button's caption, a group's title, a tab's name. Null: `put`
    // and `read` (the text is its value).
    void (*set_text)(WindowWidget& window, WindowControl& control,
                     const std::string& text) = nullptr;
    std::string (*text)(WindowWidget& window, WindowControl& control) = nullptr;
    // Applies the read-only state. Null: the kind has none.
    void (*set_read_only)(WindowControl& control, bool read_only) = nullptr;
    // Whether the controls inside it show now (a tab: while it is the sheet's current tab). Null:
    // they do.
    bool (*shows_children)(WindowWidget& window, const WindowControl& control) = nullptr;
    // A prompt: names the control that follows it in the definition (its widget takes the focus)
    // on the accessibility bus, as the static text before a field does. Null: names nothing.
    void (*name_next)(WindowControl& control, QWidget* next) = nullptr;
    // Whether the window's alert keys (SETALERTS) act on it.
    bool alert_keys = false;

    // Takes `text` as a user would give it (typed into an entry, the stored value of a check box
    // or radio chosen, a drop-list choice, a tab number) and raises the events the user's input
    // raises. False when the control does not take it. Null: it takes no typed input.
    bool (*enter)(WindowWidget& window, WindowControl& control, const std::string& text) = nullptr;

    // What a screen reader announces it as.
    Announced announced = Announced::AsShown;

    bool TakesInput() const { return parse != nullptr; }
};

// The entry of a kind.
const ControlKindEntry& EntryOf(ControlKind kind);

// What only lists do: rows replaced as a whole (the browse shows one page), the selected row
// (1-based; 0 none).
void SetListRows(WindowControl& list, const std::vector<std::vector<std::string>>& rows,
                 int32_t selected);
int32_t ListSelection(const WindowControl& list);
// The list's scroll thumb at 0-100 (-1: hidden); how many whole rows fit on its page.
void SetListThumb(WindowControl& list, int32_t percent);
int32_t ListPageRows(const WindowControl& list);

}  // namespace window
