/*
 * Lets program threads drive the windows, which live on the GUI thread, through plain functions
 * that take a window number. Each call hands a lambda to GuiCall. With looks the window up inside
 * that call, so a window destroyed in the meantime is skipped rather than touched. Results are
 * written into locals captured by reference and returned once GuiCall is back, which requires
 * GuiCall to have run the lambda by then. When the window is missing, or its number is 0, the
 * getters return their starting value: 0, false, an empty string or vector, or a default
 * placement.
 */
#include "framework/window/thread/window_gui.h"

#include <QApplication>

#include "framework/window/qt/gui_thread.h"
#include "framework/window/qt/window_widget.h"

namespace window::gui {

namespace {

// Runs `fn` with the window's widget on the GUI thread, when the window is still there.
template <typename Fn>
void With(int32_t id, Fn&& fn) {
    // Window number 0 means no window, so the call returns without going to the GUI thread.
    if (id == 0) return;
    GuiCall([&] {
        if (WindowWidget* widget = WindowWidget::Find(id)) fn(*widget);
    });
}

}  // namespace

int32_t CreateWindow(const WindowDef& def, int32_t owner_thread, int32_t under) {
    int32_t id = 0;
    // The window is created and built on the GUI thread; under names the window that owns it, and
    // the new number is passed back.
    GuiCall([&] { id = WindowWidget::Create(def, owner_thread, under)->id(); });
    return id;
}

void ShowWindow(int32_t window) {
    With(window, [](WindowWidget& widget) { widget.ShowWindow(); });
}

void DestroyWindow(int32_t window, int32_t next) {
    With(window, [&](WindowWidget& widget) {
        // Whether the window was active is read before Destroy, because Destroy hides the window.
        const bool was_active = widget.isActiveWindow();
        widget.Destroy();
        // next is the window to enable again and, if the destroyed window was active, to activate;
        // when next is 0 or already gone, this step is skipped.
        if (WindowWidget* under = WindowWidget::Find(next)) {
            under->SetOwnerDisabled(false);
            if (was_active) under->Activate();
        }
    });
}

void HideWindow(int32_t window) {
    With(window, [](WindowWidget& widget) { widget.hide(); });
}

void RequestClose(int32_t window) {
    // A close request is raised as a CloseWindow event, like the title bar's close button, and the
    // owner thread decides what happens.
    With(window, [](WindowWidget& widget) { widget.Raise(EventCode::CloseWindow, 0); });
}

bool WindowExists(int32_t window) {
    bool exists = false;
    // exists becomes true only if With finds the window and runs the lambda.
    With(window, [&](WindowWidget&) { exists = true; });
    return exists;
}

void SetOwnerDisabled(int32_t window, bool disabled) {
    With(window, [&](WindowWidget& widget) { widget.SetOwnerDisabled(disabled); });
}

void SetCancelControl(int32_t window, int32_t feq) {
    With(window, [&](WindowWidget& widget) { widget.SetCancelControl(feq); });
}

void Display(int32_t window, const std::vector<std::pair<int32_t, Value>>& values) {
    With(window, [&](WindowWidget& widget) { widget.Display(values); });
}

std::vector<std::pair<int32_t, std::optional<Value>>> Update(int32_t window,
                                                             const std::vector<int32_t>& controls) {
    std::vector<std::pair<int32_t, std::optional<Value>>> values;
    // Only controls that take input appear in the result; the result is empty when the window is
    // gone.
    With(window, [&](WindowWidget& widget) { values = widget.Update(controls); });
    return values;
}

void SetText(int32_t window, int32_t feq, const std::string& text) {
    With(window, [&](WindowWidget& widget) { widget.SetText(feq, text); });
}

std::string Text(int32_t window, int32_t feq) {
    std::string text;
    With(window, [&](WindowWidget& widget) { text = widget.TextOf(feq); });
    return text;
}

std::string Caption(int32_t window) {
    std::string caption;
    With(window, [&](WindowWidget& widget) { caption = widget.Caption(); });
    return caption;
}

void SetCaption(int32_t window, const std::string& caption) {
    With(window, [&](WindowWidget& widget) { widget.SetCaption(caption); });
}

void SetHidden(int32_t window, int32_t feq, bool hidden) {
    With(window, [&](WindowWidget& widget) { widget.SetHidden(feq, hidden); });
}

void SetDisabled(int32_t window, int32_t feq, bool disabled) {
    With(window, [&](WindowWidget& widget) { widget.SetDisabled(feq, disabled); });
}

void SetReadOnly(int32_t window, int32_t feq, bool read_only) {
    With(window, [&](WindowWidget& widget) { widget.SetReadOnly(feq, read_only); });
}

void Focus(int32_t window, int32_t feq) {
    With(window, [&](WindowWidget& widget) { widget.SetFocusTo(feq); });
}

void SetAlias(int32_t window, int32_t key, int32_t as) {
    With(window, [&](WindowWidget& widget) { widget.SetAlias(key, as); });
}

void ClearAliases(int32_t window) {
    With(window, [](WindowWidget& widget) { widget.ClearAliases(); });
}

void SetAlertKeys(int32_t window, const std::vector<int32_t>& keys) {
    With(window, [&](WindowWidget& widget) { widget.SetAlertKeys(keys); });
}

void SetListRows(int32_t window, int32_t feq, const std::vector<std::vector<std::string>>& rows,
                 int32_t selected) {
    With(window, [&](WindowWidget& widget) { widget.SetListRows(feq, rows, selected); });
}

int32_t ListSelection(int32_t window, int32_t feq) {
    int32_t row = 0;
    With(window, [&](WindowWidget& widget) { row = widget.ListSelection(feq); });
    return row;
}

void SetListThumb(int32_t window, int32_t feq, int32_t percent) {
    With(window, [&](WindowWidget& widget) { widget.SetListThumb(feq, percent); });
}

int32_t ListPageRows(int32_t window, int32_t feq) {
    int32_t rows = 0;
    With(window, [&](WindowWidget& widget) { rows = widget.ListPageRows(feq); });
    return rows;
}

// No window is named: the feqs are disabled or enabled in every window flagged APPLICATION, and
// all other windows are left alone.
void SetFrameControlsDisabled(const std::vector<int32_t>& feqs, bool disabled) {
    GuiCall([&] {
        for (WindowWidget* widget : WindowWidget::All()) {
            if (!(widget->definition().flags & APPLICATION)) continue;
            for (int32_t feq : feqs) widget->SetDisabled(feq, disabled);
        }
    });
}

// Fixes the current size as the minimum, the maximum or both; passing both freezes the window at
// its present size.
void LimitSize(int32_t window, bool minimum, bool maximum) {
    With(window, [&](WindowWidget& widget) {
        if (minimum) widget.setMinimumSize(widget.size());
        if (maximum) widget.setMaximumSize(widget.size());
    });
}

WindowPlacement Placement(int32_t window) {
    WindowPlacement placement;
    With(window, [&](WindowWidget& widget) { placement = widget.Placement(); });
    return placement;
}

void ApplyPlacement(int32_t window, const WindowPlacement& placement, bool with_size) {
    With(window, [&](WindowWidget& widget) { widget.ApplyPlacement(placement, with_size); });
}

int32_t ActiveWindowThread() {
    int32_t thread = 0;
    // 0 when no window of this program is active.
    GuiCall([&] { thread = WindowWidget::ActiveThread(); });
    return thread;
}

}  // namespace window::gui
