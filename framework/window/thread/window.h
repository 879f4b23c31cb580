// A window as its owner thread sees it.
//
// A procedure holds a Window made from its definition and opens it on its own thread; every call
// is carried to the GUI thread and waits for it. The window reads and writes its USE variables
// only here, on the owner thread: DISPLAY copies the variables into their controls, UPDATE copies
// the controls into their variables (what does not fit a control's picture is left unchanged).
// Opening a window on a thread that has a window open already makes the new one that thread's
// top window: the ones under it take no input until it closes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/window/model/events.h"
#include "framework/window/model/use_binding.h"
#include "framework/window/model/window_definition.h"
#include "framework/window/model/window_placement.h"

namespace window {

class Window {
public:
    explicit Window(const WindowDef& def);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const WindowDef& Definition() const { return def_; }
    const ControlDef* Control(int32_t feq) const;

    // Binds a control to a variable at run time (a procedure's locals); wins over the definition.
    void SetUse(int32_t feq, UseBinding binding);

    // Opens the window on the calling thread, shows its variables and queues OpenWindow. False
    // when the GUI is not running.
    bool OPEN();
    void CLOSE();
    bool Opened() const { return id_ != 0; }
    int32_t Id() const { return id_; }
    int32_t Thread() const { return thread_; }

    void DISPLAY(int32_t feq = 0);
    void UPDATE(int32_t feq = 0);
    // Takes the value an Accepted event carried into the control's variable (none: what the
    // control held did not fit its picture) and shows the variable back through the picture.
    void TakeAccepted(int32_t feq, const std::optional<Value>& value);

    void SetText(int32_t feq, const std::string& text);
    std::string Text(int32_t feq) const;
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetHide(int32_t feq, bool hidden);
    void SetDisable(int32_t feq, bool disabled);
    void SetReadOnly(int32_t feq, bool read_only);
    void Select(int32_t feq);
    void SetAlias(int32_t key, int32_t as);
    void ClearAliases();
    // The control that Escape presses (a Cancel or Close button; 0 none) while no key alias
    // takes Escape.
    void SetCancelControl(int32_t feq);
    void SetAlertKeys(const std::vector<int32_t>& keys);
    void SetListRows(int32_t feq, const std::vector<std::vector<std::string>>& rows,
                     int32_t selected);
    int32_t ListSelection(int32_t feq) const;
    // A list's scroll thumb at 0-100 (-1 hides it) and how many rows fit on its page now.
    void SetListThumb(int32_t feq, int32_t percent);
    int32_t ListPageRows(int32_t feq) const;

    // The timer in hundredths of a second (0: none); the loop raises Timer while idle.
    void SetTimer(int32_t hundredths) { timer_ = hundredths; }
    int32_t Timer() const { return timer_; }

    // Keeps the window from being made smaller (minimum) or larger (maximum) than it is now.
    void LimitSize(bool minimum, bool maximum);
    WindowPlacement Placement() const;
    void ApplyPlacement(const WindowPlacement& placement, bool with_size);

private:
    const WindowDef& def_;
    int32_t id_ = 0;
    int32_t thread_ = 0;
    int32_t timer_ = 0;
    Window* under_ = nullptr;  // the thread's top window when this one opened
    std::map<int32_t, UseBinding> uses_;
    std::map<int32_t, UseBinding> run_time_uses_;
};

// Enables or disables controls of the program's application frame (its toolbar's navigation
// buttons, which act on the active child window), from any thread.
void SetFrameControlsDisabled(const std::vector<int32_t>& feqs, bool disabled);

}  // namespace window
