// The GUI side of the windows as program threads reach it, without Qt.
//
// Every call is carried to the GUI thread, finds the window by its id and waits until it has run;
// a window that has closed (or a GUI that has stopped) makes a call do nothing and give the empty
// answer. Values cross as window::Value: the GUI side formats them for a control and reads them
// back through the control's picture, as its kind says (control_kinds.h). Window (window.h) and
// WINDOWMANAGER are built on these calls; program code uses those, not these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/window/model/picture.h"
#include "framework/window/model/window_definition.h"
#include "framework/window/model/window_placement.h"

namespace window::gui {

// Builds the window of `def` for the owner thread (not shown yet); 0 when the GUI is not running.
// `under` (0: none) is the owner's window it opens over; the window belongs to that one, or else
// to the program's application frame, as window_widget.h tells.
int32_t CreateWindow(const WindowDef& def, int32_t owner_thread, int32_t under = 0);
void ShowWindow(int32_t window);
// Closes the window. `next` (0: none) is the owner's window that is on top once it has gone: it
// takes input again and, when the closed window was the active one, becomes the active one.
void DestroyWindow(int32_t window, int32_t next = 0);
// Takes the window off the screen; it stays open (and hidden) until it is destroyed.
void HideWindow(int32_t window);
// Asks the window to close as its close box does: a CloseWindow event for its owner thread.
void RequestClose(int32_t window);
// Whether the window is still open (not yet destroyed).
bool WindowExists(int32_t window);
// A window under the owner's top window takes no input.
void SetOwnerDisabled(int32_t window, bool disabled);
// The control that Escape presses, as a Cancel button (0: none), unless a key alias takes Escape.
void SetCancelControl(int32_t window, int32_t feq);

// Shows the values in their controls; a control whose kind shows no variable ignores its value.
void Display(int32_t window, const std::vector<std::pair<int32_t, Value>>& values);
// What the controls hold, as values for their variables, for those of `controls` that take input.
// A value is empty where what the control holds does not fit its picture.
std::vector<std::pair<int32_t, std::optional<Value>>> Update(int32_t window,
                                                             const std::vector<int32_t>& controls);

void SetText(int32_t window, int32_t feq, const std::string& text);
std::string Text(int32_t window, int32_t feq);
std::string Caption(int32_t window);
void SetCaption(int32_t window, const std::string& caption);
void SetHidden(int32_t window, int32_t feq, bool hidden);
void SetDisabled(int32_t window, int32_t feq, bool disabled);
void SetReadOnly(int32_t window, int32_t feq, bool read_only);
void Focus(int32_t window, int32_t feq);
void SetAlias(int32_t window, int32_t key, int32_t as);
void ClearAliases(int32_t window);
void SetAlertKeys(int32_t window, const std::vector<int32_t>& keys);
void SetListRows(int32_t window, int32_t feq, const std::vector<std::vector<std::string>>& rows,
                 int32_t selected);
int32_t ListSelection(int32_t window, int32_t feq);
void SetListThumb(int32_t window, int32_t feq, int32_t percent);
int32_t ListPageRows(int32_t window, int32_t feq);
// Enables or disables controls of the program's application frame, whatever thread owns it.
void SetFrameControlsDisabled(const std::vector<int32_t>& feqs, bool disabled);
// Keeps the window from being made smaller (larger) than its size now.
void LimitSize(int32_t window, bool minimum, bool maximum);
WindowPlacement Placement(int32_t window);
void ApplyPlacement(int32_t window, const WindowPlacement& placement, bool with_size);

// The program thread that owns the active window; for an active application frame, the thread of
// its active child window (0: no window of the program is active).
int32_t ActiveWindowThread();

}  // namespace window::gui
