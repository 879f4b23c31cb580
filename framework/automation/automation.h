// The automation interface: drives windows as a user would, for tests.
//
// Call from any thread but the GUI thread (a test's driver thread, or a program thread). Windows
// are found by caption and owning thread, controls by their label ("?BTNSAVE"). Pressing,
// choosing and typing go through the real widgets, so the events reach the owner's queue exactly
// as the user's would. Every wait is bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/window/qt/message_box_qt.h"

namespace window::automation {

struct WindowInfo {
    int32_t id = 0;
    int32_t thread = 0;
    std::string caption;
};

struct ControlState {
    bool exists = false;
    bool visible = false;
    bool enabled = false;
    bool read_only = false;
    bool password = false;
    int max_length = 0;
    int x = 0, y = 0, w = 0, h = 0;  // pixels in the client area
    std::string text;                // what the control shows (a button's caption, an entry's text)
    std::string tip;
    bool has_icon = false;
    std::string widget_class;  // the Qt class that shows it ("QProgressBar", "QPushButton")
    bool focused = false;      // it has the keyboard focus of its window
};

// What a screen reader is told of a control (label "": of the window itself), read in-process
// from the accessibility interface the desktop's bus exports.
struct AccessibleState {
    bool exists = false;
    std::string role;         // Qt's name of its role: "Dialog", "Window", "PushButton", "ComboBox"
    std::string name;         // what it is announced as: a caption, a button's text, its prompt
    std::string description;  // its tip
    std::string value;        // an entry's text, a spin's number
    bool focusable = false;
    bool read_only = false;
    bool disabled = false;
    bool invisible = false;
    bool focused = false;
    std::vector<std::string> labelled_by;  // the names of the objects that label it
};
AccessibleState Accessible(int32_t window, const std::string& label);
// Every object of the window as its accessible interfaces tell it, depth first, the window
// itself first (depth 0): what the accessibility bus hands a screen reader, including the parts
// of controls that are no control of the window's own (a sheet's tabs).
struct AccessibleObject {
    int depth = 0;
    AccessibleState state;
};
std::vector<AccessibleObject> AccessibleTree(int32_t window);

// The application's name on the desktop (window class, task bar, accessibility bus).
std::string ApplicationName();

// An open message box: its id, title, text, style and the thread that raised it.
using Box = OpenBox;

std::vector<WindowInfo> Windows();
// The first window with that caption (thread 0: any thread's); 0 when none came in time.
int32_t WaitForWindow(const std::string& caption, int32_t thread = 0, int timeout_ms = 10000);
bool WaitForWindowClosed(int32_t window, int timeout_ms = 10000);
// Waits until the program thread that owns the window has handled every event raised so far and
// waits for the next: what the user did has reached the program, and what the program shows in
// answer is on screen. False when that did not come in time (the thread is busy, or waits on a
// message box).
bool WaitForIdle(int32_t window, int timeout_ms = 10000);
std::string Caption(int32_t window);
// Whether the window is on the screen (open and not hidden).
bool Visible(int32_t window);
// The active window's id (0: none).
int32_t ActiveWindow();
// The label of the window's control that holds the keyboard focus ("": none of them).
std::string FocusedControl(int32_t window);
bool Activate(int32_t window);

ControlState State(int32_t window, const std::string& label);
std::string Read(int32_t window, const std::string& label);
// Gives `text` to a control as a user would, by its kind: typed into an entry, text box or spin
// box and left; the radio of an option that stores it clicked; a check box clicked to the
// stored value given; the drop-list choice that stores (or shows) it chosen; the sheet's tab of
// that number chosen. False when the control does not take it (read-only, disabled, hidden).
bool Type(int32_t window, const std::string& label, const std::string& text);
// Types `text` into a control key by key, as the keyboard does (a key press and release that
// carry each character; a line break is the Enter key), and leaves the focus in it: the control
// takes or refuses each key as it would the user's. False when the control cannot take the focus.
bool TypeKeys(int32_t window, const std::string& label, const std::string& text);
// Puts `text` on the clipboard and pastes it into the control with Ctrl+V, focus left in it.
bool Paste(int32_t window, const std::string& label, const std::string& text);
// Clicks a button, radio or check box, or chooses a menu item.
bool Press(int32_t window, const std::string& label);
bool ChooseTab(int32_t window, const std::string& tab_label);
bool ChooseListRow(int32_t window, const std::string& label, int32_t row);
// A list's page: its rows' texts by column, its headings, the row highlighted (from 1, 0 none),
// and its scroll thumb (0-100, -1 hidden).
std::vector<std::vector<std::string>> ListRows(int32_t window, const std::string& label);
std::vector<std::string> ListHeadings(int32_t window, const std::string& label);
int32_t ListSelected(int32_t window, const std::string& label);
int32_t ListThumb(int32_t window, const std::string& label);
// Drags a list's scroll thumb to `percent` and lets it go.
bool DragListThumb(int32_t window, const std::string& label, int32_t percent);
// A click of the left mouse button on a list's cell (row and column from 1), handed to the
// window as the window system hands over a user's click (press and release through Qt's
// window-system interface, stamped with the time): two clicks at one place in quick succession
// make a double-click there, as the user's do.
bool ClickListCell(int32_t window, const std::string& label, int32_t row, int32_t column);
// The middle of a list's cell in the screen's pixels, for a tool that moves the real pointer
// there; false when the list has no such cell.
bool ListCellOnScreen(int32_t window, const std::string& label, int32_t row, int32_t column, int& x,
                      int& y);
// Sends a key to a control: a key code of window/events.h (KEY_ENTER, KEY_ESC, KEY_DELETE ...).
bool SendKey(int32_t window, const std::string& label, int32_t key);
// Highlights a menu item (the pointer on it in its open menu) or puts the pointer on a control:
// the window shows the hint text of it in its hint line.
bool Highlight(int32_t window, const std::string& label);
// What the window's hint line shows now (empty without one).
std::string HintLine(int32_t window);
// Presses a key on the keyboard: it goes to whatever holds the keyboard focus in the program (a
// field of the active window, a message box's button), as a user's key would. False when
// nothing of the program holds the focus.
bool PressKey(int32_t key);
// The window's close box.
bool Close(int32_t window);
// A picture of a window: pixels 0xAARRGGBB, row after row.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool Null() const { return pixels.empty(); }
    uint32_t Pixel(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};
// The window with its controls as a picture; SaveGrab writes it to a file (PNG, JPEG ... by the
// name's ending).
Image Grab(int32_t window);
bool SaveGrab(int32_t window, const std::string& path);
// Moves the window as the user would drag it, to the screen position given in pixels.
bool Move(int32_t window, int x, int y);
// Where a control's middle is on the screen, in pixels (label "": the middle of the window's
// client area), to point at it with the real pointer (xdotool on X). Empty when it is not shown.
struct Point {
    int x = 0, y = 0;
};
std::optional<Point> ScreenPoint(int32_t window, const std::string& label);
// The window's position and the client area's size in pixels.
struct Geometry {
    int x = 0, y = 0, client_w = 0, client_h = 0;
};
Geometry WindowGeometry(int32_t window);

// The first open box, and all open boxes once at least `count` are open (oldest first).
std::optional<Box> WaitForMessageBox(int timeout_ms = 10000);
std::vector<Box> WaitForMessageBoxes(size_t count, int timeout_ms = 10000);
// Answers the open box `box` with a platform button (IDYES, IDNO, IDOK, IDCANCEL).
bool AnswerMessageBox(int32_t box, int button);
// Whether the open box `box` is the active window, where a key pressed now goes. A box is open
// (and found above) as soon as it is shown; on an X server it gets the keyboard a moment later.
bool MessageBoxActive(int32_t box);

}  // namespace window::automation
