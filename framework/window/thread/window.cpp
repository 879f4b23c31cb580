/*
 * Window is the owner-thread side of a window: it ties controls to program variables through use
 * bindings and passes every other request to the GUI through gui calls keyed by its id. OPEN
 * resolves the bindings, creates the GUI window over the thread's top window, disables that one,
 * pushes itself onto the thread's stack and shows its values; CLOSE pops it and destroys the GUI
 * side. DISPLAY sends bound values out and UPDATE reads them back, so a caller pairs UPDATE before
 * using variables the user may have edited. CLOSE resets id_ to 0, so later requests go to id 0.
 */
#include "framework/window/thread/window.h"

#include "framework/window/thread/thread_context.h"
#include "framework/window/thread/window_gui.h"

namespace window {

Window::Window(const WindowDef& def) : def_(def) {}

// Closing here takes a window destroyed while open off the thread's stack and out of the GUI.
Window::~Window() {
    CLOSE();
}

// Linear search; the first control with that feq wins, null when none has it.
const ControlDef* Window::Control(int32_t feq) const {
    for (const ControlDef& control : def_.controls) {
        if (control.feq == feq) return &control;
    }
    return nullptr;
}

// Kept apart so it survives CLOSE and a later OPEN, where it overrides the definition's binding;
// applied to the live map only while open.
void Window::SetUse(int32_t feq, UseBinding binding) {
    run_time_uses_[feq] = binding;
    if (Opened()) uses_[feq] = std::move(binding);
}

bool Window::OPEN() {
    if (Opened()) return true;
    thread_ = CurrentThread();
    uses_.clear();
    for (const ControlDef& control : def_.controls) {
        if (control.use) uses_[control.feq] = control.use();
    }
    for (const auto& [feq, binding] : run_time_uses_) uses_[feq] = binding;
    Window* under = TopThreadWindow();
    // Opens over the thread's current top window; on failure nothing is pushed or disabled.
    id_ = gui::CreateWindow(def_, thread_, under ? under->id_ : 0);
    if (id_ == 0) return false;
    timer_ = def_.timer;
    under_ = under;
    // The window under stops taking input while this one stands over it.
    if (under_) gui::SetOwnerDisabled(under_->id_, true);
    PushThreadWindow(this);
    // The window shows its variables from the moment it appears.
    DISPLAY();
    gui::ShowWindow(id_);
    return true;
}

void Window::CLOSE() {
    if (!Opened()) return;
    PopThreadWindow(this);
    // The window under it is the thread's top window again: it takes input, and the focus when
    // this one had it.
    Window* next = under_ && TopThreadWindow() == under_ ? under_ : nullptr;
    // When a window opened later on this thread is still above, next is null and no window is
    // handed the focus.
    gui::DestroyWindow(id_, next ? next->id_ : 0);
    under_ = nullptr;
    id_ = 0;
}

void Window::DISPLAY(int32_t feq) {
    if (!Opened()) return;
    std::vector<std::pair<int32_t, Value>> values;
    for (const auto& [control_feq, binding] : uses_) {
        // feq 0 means every bound control; otherwise only that one.
        if ((feq == 0 || control_feq == feq) && binding.Bound())
            values.emplace_back(control_feq, binding.Get());
    }
    gui::Display(id_, values);
}

void Window::UPDATE(int32_t feq) {
    if (!Opened()) return;
    std::vector<int32_t> wanted;
    for (const auto& [control_feq, binding] : uses_) {
        if ((feq == 0 || control_feq == feq) && binding.Bound()) wanted.push_back(control_feq);
    }
    // With nothing bound there is no GUI round trip.
    if (wanted.empty()) return;
    // What does not fit a control's picture leaves its variable as it was.
    for (const auto& [control_feq, value] : gui::Update(id_, wanted)) {
        if (value) uses_[control_feq].Set(*value);
    }
}

// Called with the value an Accepted event carried; with no value the variable is kept, and the
// redisplay puts its value back into the control.
void Window::TakeAccepted(int32_t feq, const std::optional<Value>& value) {
    auto it = uses_.find(feq);
    if (it == uses_.end() || !it->second.Bound()) return;
    if (value) it->second.Set(*value);
    DISPLAY(feq);
}

void Window::SetText(int32_t feq, const std::string& text) {
    gui::SetText(id_, feq, text);
}

std::string Window::Text(int32_t feq) const {
    return gui::Text(id_, feq);
}

std::string Window::Caption() const {
    return gui::Caption(id_);
}

void Window::SetCaption(const std::string& caption) {
    gui::SetCaption(id_, caption);
}

void Window::SetHide(int32_t feq, bool hidden) {
    gui::SetHidden(id_, feq, hidden);
}

void Window::SetDisable(int32_t feq, bool disabled) {
    gui::SetDisabled(id_, feq, disabled);
}

void Window::SetReadOnly(int32_t feq, bool read_only) {
    gui::SetReadOnly(id_, feq, read_only);
}

void Window::Select(int32_t feq) {
    gui::Focus(id_, feq);
}

void Window::SetAlias(int32_t key, int32_t as) {
    gui::SetAlias(id_, key, as);
}

void Window::ClearAliases() {
    gui::ClearAliases(id_);
}

void Window::SetCancelControl(int32_t feq) {
    gui::SetCancelControl(id_, feq);
}

void Window::SetAlertKeys(const std::vector<int32_t>& keys) {
    gui::SetAlertKeys(id_, keys);
}

void Window::SetListRows(int32_t feq, const std::vector<std::vector<std::string>>& rows,
                         int32_t selected) {
    gui::SetListRows(id_, feq, rows, selected);
}

int32_t Window::ListSelection(int32_t feq) const {
    return gui::ListSelection(id_, feq);
}

void Window::SetListThumb(int32_t feq, int32_t percent) {
    gui::SetListThumb(id_, feq, percent);
}

int32_t Window::ListPageRows(int32_t feq) const {
    return gui::ListPageRows(id_, feq);
}

// Acts on application frame controls, not on one window, so it takes no id.
void SetFrameControlsDisabled(const std::vector<int32_t>& feqs, bool disabled) {
    gui::SetFrameControlsDisabled(feqs, disabled);
}

void Window::LimitSize(bool minimum, bool maximum) {
    gui::LimitSize(id_, minimum, maximum);
}

WindowPlacement Window::Placement() const {
    return gui::Placement(id_);
}

void Window::ApplyPlacement(const WindowPlacement& placement, bool with_size) {
    gui::ApplyPlacement(id_, placement, with_size);
}

}  // namespace window
