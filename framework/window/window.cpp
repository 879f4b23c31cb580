/*
 * Implements the window: each widget operation runs on the GUI thread through GuiCall, finding the
 * widget by id. A window that is not open (id 0) or whose widget is gone makes a call do nothing,
 * and getters return their defaults. OPEN rebuilds the USE bindings and creates the widget. It
 * disables the window that was on top, pushes itself on the thread's window stack, displays the
 * values, then shows the widget. DISPLAY, UPDATE and TakeAccepted convert between bindings and
 * control text through each control's picture.
 */
#include "framework/window/window.h"

#include <cstring>

#include "framework/window/gui_thread.h"
#include "framework/window/picture.h"
#include "framework/window/thread_context.h"

namespace window {

namespace {

// A control with no picture, or one that does not parse, gets a default Picture.
Picture PictureOf(const ControlDef& def) {
    auto picture = ParsePicture(def.picture ? def.picture : "");
    return picture ? *picture : Picture{};
}

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Runs `fn` with the window's widget on the GUI thread, when the window is still there.
template <typename Fn>
void WithWidget(int32_t id, Fn&& fn) {
    // fn runs only while the widget still exists, so a getter keeps the caller's initial value
    // after the widget is gone.
    if (id == 0) return;
    GuiCall([&] {
        if (WindowWidget* widget = WindowWidget::Find(id)) fn(*widget);
    });
}

}  // namespace

Window::Window(const WindowDef& def) : def_(def) {}

Window::~Window() { CLOSE(); }

const ControlDef* Window::Control(int32_t feq) const {
    for (const ControlDef& control : def_.controls) {
        if (control.feq == feq) return &control;
    }
    return nullptr;
}

int32_t Window::FeqOf(const char* label) const {
    for (const ControlDef& control : def_.controls) {
        if (std::strcmp(control.label, label) == 0) return control.feq;
    }
    return 0;
}

// Kept in run_time_uses_ because OPEN rebuilds uses_; this way the binding survives CLOSE and a
// later OPEN.
void Window::SetUse(int32_t feq, UseBinding binding) {
    run_time_uses_[feq] = binding;
    if (Opened()) uses_[feq] = std::move(binding);
}

// A window that is already open returns true without displaying again.
bool Window::OPEN() {
    if (Opened()) return true;
    thread_ = CurrentThread();
    uses_.clear();
    for (const ControlDef& control : def_.controls) {
        if (control.use) uses_[control.feq] = control.use();
    }
    // Run-time bindings are applied after the definition's, so they replace them for the same feq.
    for (const auto& [feq, binding] : run_time_uses_) uses_[feq] = binding;
    int32_t id = 0;
    const int32_t owner = thread_;
    const WindowDef& def = def_;
    // When GuiCall fails, id_ stays 0, so Opened() remains false.
    if (!GuiCall([&] { id = WindowWidget::Create(def, owner)->id(); })) return false;
    id_ = id;
    timer_ = def_.timer;
    // Read before the push, so under_ is the window that was on top.
    under_ = TopThreadWindow();
    if (under_) WithWidget(under_->id_, [](WindowWidget& widget) { widget.SetOwnerDisabled(true); });
    PushThreadWindow(this);
    // The window shows its variables from the moment it appears.
    DISPLAY();
    WithWidget(id_, [](WindowWidget& widget) { widget.ShowWindow(); });
    return true;
}

void Window::CLOSE() {
    if (!Opened()) return;
    WithWidget(id_, [](WindowWidget& widget) { widget.Destroy(); });
    PopThreadWindow(this);
    // The lower window is enabled again only when it is back on top. If another window still sits
    // above it, it stays disabled.
    if (under_ && TopThreadWindow() == under_) {
        WithWidget(under_->id_, [](WindowWidget& widget) { widget.SetOwnerDisabled(false); });
    }
    under_ = nullptr;
    id_ = 0;
}

// The listed kinds never receive a variable's value, and List is one of them.
bool Window::ShowsValue(const ControlDef& control) const {
    switch (control.kind) {
        case ControlKind::Prompt:
        case ControlKind::Button:
        case ControlKind::Group:
        case ControlKind::Radio:
        case ControlKind::Tab:
        case ControlKind::Panel:
        case ControlKind::Box:
        case ControlKind::MenuBar:
        case ControlKind::Menu:
        case ControlKind::Item:
        case ControlKind::Separator:
        case ControlKind::Toolbar:
        case ControlKind::List: return false;
        default: return true;
    }
}

// Only these kinds are read back by UPDATE and TakeAccepted.
bool Window::TakesInput(const ControlDef& control) const {
    switch (control.kind) {
        case ControlKind::Entry:
        case ControlKind::Text:
        case ControlKind::Option:
        case ControlKind::Check:
        case ControlKind::Spin:
        case ControlKind::DropList:
        case ControlKind::Sheet: return true;
        default: return false;
    }
}

// A feq of 0 means all bound controls. Entry, String and Text go through the picture; Spin gets
// raw text. Other kinds get text with trailing spaces removed, so "Yes  " shows as "Yes".
void Window::DISPLAY(int32_t feq) {
    if (!Opened()) return;
    std::vector<std::pair<int32_t, std::string>> values;
    for (const auto& [control_feq, binding] : uses_) {
        if (feq != 0 && control_feq != feq) continue;
        const ControlDef* control = Control(control_feq);
        if (!control || !ShowsValue(*control) || !binding.Bound()) continue;
        const Value value = binding.Get();
        switch (control->kind) {
            case ControlKind::Entry:
            case ControlKind::String:
            case ControlKind::Text:
            case ControlKind::Spin:
                values.emplace_back(control_feq, control->kind == ControlKind::Spin
                                                     ? value.AsText()
                                                     : FormatValue(PictureOf(*control), value));
                break;
            default: values.emplace_back(control_feq, TrimRight(value.AsText())); break;
        }
    }
    WithWidget(id_, [&](WindowWidget& widget) { widget.SetValues(values); });
}

void Window::UPDATE(int32_t feq) {
    if (!Opened()) return;
    std::vector<int32_t> wanted;
    for (const auto& [control_feq, binding] : uses_) {
        if (feq != 0 && control_feq != feq) continue;
        const ControlDef* control = Control(control_feq);
        if (control && TakesInput(*control) && binding.Bound()) wanted.push_back(control_feq);
    }
    if (wanted.empty()) return;
    std::vector<std::string> texts;
    // All texts are read in one GUI call. If the widget is gone the counts differ, and nothing is
    // stored.
    WithWidget(id_, [&](WindowWidget& widget) {
        for (int32_t f : wanted) texts.push_back(widget.ValueOf(f));
    });
    if (texts.size() != wanted.size()) return;
    for (size_t i = 0; i < wanted.size(); ++i) Store(*Control(wanted[i]), uses_[wanted[i]], texts[i]);
}

// An Entry or Text value that does not parse through the picture leaves the variable unchanged.
// Spin text becomes a number, and other kinds store the text as is.
void Window::Store(const ControlDef& control, const UseBinding& binding, const std::string& text) {
    std::optional<Value> value;
    switch (control.kind) {
        case ControlKind::Entry:
        case ControlKind::Text: value = ParseInput(PictureOf(control), text); break;
        case ControlKind::Spin: value = Value::Number(Value::Text(text).AsNumber()); break;
        default: value = Value::Text(text); break;
    }
    if (value) binding.Set(*value);
}

// Skips controls that are unbound, unknown or not input controls. It redisplays afterwards, so the
// control shows the stored value through its picture.
void Window::TakeAccepted(int32_t feq, const std::string& value) {
    auto it = uses_.find(feq);
    const ControlDef* control = Control(feq);
    if (it == uses_.end() || !control || !it->second.Bound() || !TakesInput(*control)) return;
    Store(*control, it->second, value);
    DISPLAY(feq);
}

void Window::SetText(int32_t feq, const std::string& text) {
    WithWidget(id_, [&](WindowWidget& widget) { widget.SetText(feq, text); });
}

std::string Window::Text(int32_t feq) const {
    std::string text;
    WithWidget(id_, [&](WindowWidget& widget) { text = widget.TextOf(feq); });
    return text;
}

std::string Window::Caption() const {
    std::string caption;
    WithWidget(id_, [&](WindowWidget& widget) { caption = widget.Caption(); });
    return caption;
}

void Window::SetCaption(const std::string& caption) {
    WithWidget(id_, [&](WindowWidget& widget) { widget.SetCaption(caption); });
}

void Window::SetHide(int32_t feq, bool hidden) {
    WithWidget(id_, [&](WindowWidget& widget) { widget.SetHidden(feq, hidden); });
}

void Window::SetDisable(int32_t feq, bool disabled) {
    WithWidget(id_, [&](WindowWidget& widget) { widget.SetDisabled(feq, disabled); });
}

void Window::SetReadOnly(int32_t feq, bool read_only) {
    WithWidget(id_, [&](WindowWidget& widget) { widget.SetReadOnly(feq, read_only); });
}

void Window::Select(int32_t feq) {
    WithWidget(id_, [&](WindowWidget& widget) { widget.SetFocusTo(feq); });
}

void Window::SetAlias(int32_t key, int32_t as) {
    WithWidget(id_, [&](WindowWidget& widget) { widget.SetAlias(key, as); });
}

void Window::ClearAliases() {
    WithWidget(id_, [](WindowWidget& widget) { widget.ClearAliases(); });
}

void Window::SetAlertKeys(const std::vector<int32_t>& keys) {
    WithWidget(id_, [&](WindowWidget& widget) { widget.SetAlertKeys(keys); });
}

void Window::SetListRows(int32_t feq, const std::vector<std::vector<std::string>>& rows, int32_t selected) {
    WithWidget(id_, [&](WindowWidget& widget) { widget.SetListRows(feq, rows, selected); });
}

// Returns 0 when the window is not open or its widget is gone.
int32_t Window::ListSelection(int32_t feq) const {
    int32_t row = 0;
    WithWidget(id_, [&](WindowWidget& widget) { row = widget.ListSelection(feq); });
    return row;
}

WindowPlacement Window::Placement() const {
    WindowPlacement placement;
    WithWidget(id_, [&](WindowWidget& widget) { placement = widget.Placement(); });
    return placement;
}

void Window::ApplyPlacement(const WindowPlacement& placement, bool with_size) {
    WithWidget(id_, [&](WindowWidget& widget) { widget.ApplyPlacement(placement, with_size); });
}

}  // namespace window
