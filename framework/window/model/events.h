// Events: what the GUI thread and program code put into a program thread's queue.
//
// An event names its code, the control it concerns (0 for an event of the window itself) and the
// window it was raised for (0: whatever window the receiving thread has on top).
#pragma once

#include <cstdint>
#include <optional>

#include "framework/window/model/picture.h"

namespace window {

enum class EventCode : int32_t {
    None = 0,
    // Control events.
    Accepted = 1,      // a control's value was accepted, a button pressed, a menu item chosen
    NewSelection = 2,  // a list row, drop-list choice or tab changed
    Selected = 3,      // a control got the focus
    AlertKey = 4,      // a key registered as an alert was pressed on a control
    ScrollDrag = 5,    // a list's scroll thumb was dragged and let go: `key` holds where, 0-100
    // Window events.
    OpenWindow = 0x201,
    CloseWindow = 0x202,
    CloseDown = 0x203,  // the program is ending: every loop of the thread ends
    GainFocus = 0x204,
    LoseFocus = 0x205,
    Timer = 0x206,
    Sized = 0x207,
    Moved = 0x208,
};

// Key codes as the programs know them.
inline constexpr int32_t KEY_TAB = 9;
inline constexpr int32_t KEY_ENTER = 13;
inline constexpr int32_t KEY_ESC = 27;
inline constexpr int32_t KEY_INSERT = 0x2D;
inline constexpr int32_t KEY_DELETE = 0x2E;
inline constexpr int32_t KEY_SHIFT_ENTER = 0x10000 | 13;
inline constexpr int32_t KEY_CTRL_ENTER = 0x20000 | 13;
inline constexpr int32_t KEY_UP = 0x26;
inline constexpr int32_t KEY_DOWN = 0x28;
inline constexpr int32_t KEY_PAGE_UP = 0x21;
inline constexpr int32_t KEY_PAGE_DOWN = 0x22;
inline constexpr int32_t KEY_HOME = 0x24;
inline constexpr int32_t KEY_END = 0x23;
inline constexpr int32_t KEY_MOUSE_LEFT2 = 0x40001;  // a double click
// A character typed into a list (its locator): KEY_CHARACTER | the character's ANSI code. As an
// alert key, KEY_CHARACTER alone stands for every typed character.
inline constexpr int32_t KEY_CHARACTER = 0x80000;

struct Event {
    EventCode code = EventCode::None;
    int32_t field = 0;   // control number; 0 for a window event
    int32_t window = 0;  // window id; 0 for the receiving thread's top window
    int32_t key = 0;     // the key of an AlertKey event
    // An Accepted event of a control that takes input carries what the control held when the
    // user accepted it, so a redisplay before the owner gets to the event loses nothing: the
    // value for its variable, or nothing when what it held does not fit its picture.
    bool has_value = false;
    std::optional<Value> value{};

    bool IsWindowEvent() const { return static_cast<int32_t>(code) >= 0x200; }
};

}  // namespace window
