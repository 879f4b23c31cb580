// Window definitions: constant tables in each procedure's source.
//
// A window is its WindowDef and a list of ControlDefs in definition order. Positions and sizes
// are dialog units: x and width in quarters of the window font's average character width, y and
// height in eighths of its character height. Positions are relative to the window's client area
// whatever the control's parent (a group, option, sheet or tab only groups controls), except that
// menus and items belong to the menu bar and toolbar buttons are placed in the toolbar.
// kDefault for a size means "the size of its text"; for a window's position, "centred".
//
// A control's USE variable is given by a function evaluated on the thread that opens the window,
// so a thread-local record buffer binds to that thread's instance:
//     .use = [] { return window::UseString(CUS.COMPANY); }
// Variables that are locals of a procedure are bound at run time with Window::SetUse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/window/model/use_binding.h"

namespace window {

inline constexpr int32_t kDefault = INT32_MIN;

enum class ControlKind {
    Prompt,  // a label
    String,  // display-only text, constant or its USE variable through its picture
    Entry,   // one-line entry
    Text,    // multi-line text box
    Button,
    Group,   // a frame with a caption
    Option,  // an option group: its USE variable holds the value of the chosen radio
    Radio,   // a radio of the option given as parent; `value` is what it stores
    Check,   // `value` is "true|false" as stored (default "1|0")
    Spin,
    List,      // `value` is the column format
    DropList,  // `value` holds the choices: "Shown|#Stored|Shown|#Stored"
    Sheet,
    Tab,  // a tab of the sheet given as parent
    Panel,
    Box,
    Progress,  // its USE variable holds 0 to 100
    MenuBar,
    Menu,       // parent: the menu bar or another menu
    Item,       // parent: a menu
    Separator,  // parent: a menu
    Toolbar,
};
// How many kinds there are: keep it at the last kind above.
inline constexpr size_t kControlKindCount = static_cast<size_t>(ControlKind::Toolbar) + 1;

// Control flags.
inline constexpr uint32_t HIDE = 1u << 0;
inline constexpr uint32_t DISABLE = 1u << 1;
inline constexpr uint32_t READONLY = 1u << 2;
inline constexpr uint32_t PASSWORD = 1u << 3;
inline constexpr uint32_t FLAT = 1u << 4;
inline constexpr uint32_t CENTER = 1u << 5;
inline constexpr uint32_t RIGHT = 1u << 6;
inline constexpr uint32_t TRANSPARENT = 1u << 7;
inline constexpr uint32_t ICON_ONLY = 1u << 8;  // a button that shows its icon alone

// Window flags.
inline constexpr uint32_t RESIZABLE = 1u << 0;
inline constexpr uint32_t MAXIMIZED = 1u << 1;
// The program's application frame: the windows of the program's other threads are its child
// windows, and while the frame itself is active the child window last active stays the active
// child (ACTIVEWINDOWTHREAD), as a frame's toolbar acts on its active child.
inline constexpr uint32_t APPLICATION = 1u << 2;

// Standard actions of buttons and menu items: handled by the window layer itself.
inline constexpr int32_t STD_HELP_INDEX = 5;
inline constexpr int32_t STD_HELP_ON_HELP = 6;
inline constexpr int32_t STD_HELP_SEARCH = 7;
inline constexpr int32_t STD_CUT = 10;
inline constexpr int32_t STD_COPY = 11;
inline constexpr int32_t STD_PASTE = 12;
inline constexpr int32_t STD_CLOSE = 15;

// The window layer's own icons by number.
inline constexpr int32_t ICON_SAVE = 19;
inline constexpr int32_t ICON_CANCEL = 20;

using UseFunction = UseBinding (*)();

struct ControlDef {
    int32_t feq = 0;  // control number; unique within the window
    ControlKind kind = ControlKind::Prompt;
    const char* label = "";  // "?GSERVER": how code and tests name the control
    int32_t x = 0, y = 0, w = kDefault, h = kDefault;
    const char* text = "";
    const char* picture = "";
    UseFunction use = nullptr;
    uint32_t flags = 0;
    const char* icon = "";  // a file name of the window layer's icons ("WAOK.ICO")
    const char* tip = "";
    int32_t parent = 0;  // control number of the option, sheet, tab, menu or toolbar
    const char* value = "";
    int32_t standard = 0;  // STD_ action
    int32_t standard_icon = 0;
    const char* message = "";  // the hint shown while the control is highlighted
    // A spin box's range: it takes no number outside it. Both 0: the numbers its picture shows.
    int32_t range_low = 0, range_high = 0;
};

struct WindowDef {
    const char* caption = "";
    int32_t x = kDefault, y = kDefault, w = 0, h = 0;
    const char* font = "MS Sans Serif";
    int32_t font_size = 8;
    const char* icon = "";
    const char* wallpaper = "";
    uint32_t flags = 0;
    int32_t timer = 0;  // hundredths of a second; 0 none
    const char* help = "";
    std::span<const ControlDef> controls;
};

// The control's picture; an empty or unknown one shows the value as it is.
inline Picture PictureOf(const ControlDef& control) {
    auto picture = ParsePicture(control.picture ? control.picture : "");
    return picture ? *picture : Picture{};
}

}  // namespace window
