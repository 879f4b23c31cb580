/*
 * Drives and inspects the application's windows from the calling thread. Each function does its Qt
 * work inside GuiCall on the GUI thread and copies the result into plain values before returning.
 * Windows are named by the id WindowWidget::Find takes and controls by the label FindControl
 * takes; OnControl wraps both lookups, so a missing window or control gives false or a default
 * value. Waiting functions use Poll, which rechecks every 10 ms until a deadline. Input is either
 * sent as events straight to a widget or, for list clicks, fed through Qt's window-system mouse
 * entry.
 */
#include "framework/automation/automation.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWindow>

#include <chrono>
#include <optional>
#include <thread>

#include "framework/window/model/events.h"
#include "framework/window/qt/ansi_text.h"
#include "framework/window/qt/browse_list.h"
#include "framework/window/qt/gui_thread.h"
#include "framework/window/qt/message_box_qt.h"
#include "framework/window/qt/window_widget.h"
#include "framework/window/thread/thread_context.h"

// Qt's entry for a mouse event from the window system, as its test library uses it.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace window::automation {

namespace {

using Clock = std::chrono::steady_clock;

// Polls `probe` on the GUI thread until it gives true or the time is up.
// Without a running GUI the probe cannot run: that counts as `when_stopped`.
template <typename Probe>
bool Poll(int timeout_ms, Probe&& probe, bool when_stopped = false) {
    // The deadline is fixed once, so time a slow probe spends counts against the timeout.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        bool done = false;
        // A false GuiCall means the GUI is not running; unless when_stopped is set, polling
        // carries on until the deadline.
        if (GuiCall([&] { done = probe(); })) {
            if (done) return true;
        } else if (when_stopped) {
            return true;
        }
        // The deadline is checked after the probe, so even a timeout of 0 or less gets one
        // attempt.
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// fn runs only when both the window and its control are found, and its result becomes the return
// value; a missing window, missing control or stopped GUI all give false.
template <typename Fn>
bool OnControl(int32_t window, const std::string& label, Fn&& fn) {
    bool ok = false;
    GuiCall([&] {
        WindowWidget* widget = WindowWidget::Find(window);
        if (!widget) return;
        WindowWidget::Control* control = widget->FindControl(label);
        if (!control) return;
        ok = fn(*widget, *control);
    });
    return ok;
}

// Only the low 16 bits pick the key; bits 0x10000 and 0x20000 are read as Shift and Control by
// SendKey and PressKey. For example, 0x10000 | KEY_TAB maps to Qt::Key_Tab with Shift, and an
// unmapped code gives Qt::Key_unknown.
Qt::Key QtKey(int32_t key) {
    switch (key & 0xFFFF) {
    case KEY_ENTER:
        return Qt::Key_Return;
    case KEY_ESC:
        return Qt::Key_Escape;
    case KEY_TAB:
        return Qt::Key_Tab;
    case KEY_INSERT:
        return Qt::Key_Insert;
    case KEY_DELETE:
        return Qt::Key_Delete;
    case KEY_UP:
        return Qt::Key_Up;
    case KEY_DOWN:
        return Qt::Key_Down;
    case KEY_PAGE_UP:
        return Qt::Key_PageUp;
    case KEY_PAGE_DOWN:
        return Qt::Key_PageDown;
    case KEY_HOME:
        return Qt::Key_Home;
    case KEY_END:
        return Qt::Key_End;
    default:
        return Qt::Key_unknown;
    }
}

}  // namespace

// A snapshot taken in the order WindowWidget::All gives; it is empty if the GUI is not running.
std::vector<WindowInfo> Windows() {
    std::vector<WindowInfo> all;
    GuiCall([&] {
        for (WindowWidget* widget : WindowWidget::All()) {
            all.push_back(WindowInfo{widget->id(), widget->owner_thread(), widget->Caption()});
        }
    });
    return all;
}

// Returns the first visible window whose caption matches exactly, with thread 0 accepting any
// owner; it returns 0 on timeout.
int32_t WaitForWindow(const std::string& caption, int32_t thread, int timeout_ms) {
    int32_t found = 0;
    Poll(timeout_ms, [&] {
        for (WindowWidget* widget : WindowWidget::All()) {
            if (widget->isVisible() && widget->Caption() == caption &&
                (thread == 0 || widget->owner_thread() == thread)) {
                found = widget->id();
                return true;
            }
        }
        return false;
    });
    return found;
}

// Passes when_stopped as true, so a stopped GUI counts as closed at once.
bool WaitForWindowClosed(int32_t window, int timeout_ms) {
    // A GUI that has stopped has no windows left.
    return Poll(
        timeout_ms, [&] { return WindowWidget::Find(window) == nullptr; }, true);
}

// Returns false without waiting when the window is not found; ThreadIdle is then polled for the
// owner thread from within the GUI thread.
bool WaitForIdle(int32_t window, int timeout_ms) {
    int32_t thread = 0;
    GuiCall([&] {
        if (WindowWidget* widget = WindowWidget::Find(window)) thread = widget->owner_thread();
    });
    // The GUI thread hands on what the user did at once, so the owner's queue holds it by now.
    return thread != 0 && Poll(timeout_ms, [&] { return ThreadIdle(thread); });
}

std::string Caption(int32_t window) {
    std::string caption;
    GuiCall([&] {
        if (WindowWidget* widget = WindowWidget::Find(window)) caption = widget->Caption();
    });
    return caption;
}

bool Visible(int32_t window) {
    bool visible = false;
    GuiCall([&] {
        if (WindowWidget* widget = WindowWidget::Find(window)) visible = widget->isVisible();
    });
    return visible;
}

// Gives 0 when the active window is not one of the WindowWidgets, for example a message box.
int32_t ActiveWindow() {
    int32_t id = 0;
    GuiCall([&] {
        for (WindowWidget* widget : WindowWidget::All()) {
            if (widget == QApplication::activeWindow()) id = widget->id();
        }
    });
    return id;
}

// Empty when the focus lies in another window or in no control.
std::string FocusedControl(int32_t window) {
    std::string label;
    GuiCall([&] {
        WindowWidget* widget = WindowWidget::Find(window);
        QWidget* focus = QApplication::focusWidget();
        if (!widget || !focus || focus->window() != widget) return;
        // The control whose widget is the focus or holds it (a spin box's line).
        for (QWidget* w = focus; w && w != widget; w = w->parentWidget()) {
            // Controls are marked by a nonzero "feq" property; the walk stops below the window
            // itself, so the first marked ancestor wins.
            const int32_t feq = w->property("feq").toInt();
            if (WindowWidget::Control* control = feq ? widget->FindControl(feq) : nullptr) {
                label = control->def->label;
                return;
            }
        }
    });
    return label;
}

// Raising the window is not enough: success also needs Qt to report it as the active window within
// 5 s, so a vanished or refused window gives false.
bool Activate(int32_t window) {
    bool ok = false;
    GuiCall([&] {
        if (WindowWidget* widget = WindowWidget::Find(window)) {
            widget->raise();
            widget->activateWindow();
            ok = true;
        }
    });
    return ok &&
           Poll(5000, [&] { return QApplication::activeWindow() == WindowWidget::Find(window); });
}

// Shows the control's status text as hovering would: for a menu action through showStatusText, and
// for a widget by sending a status-tip event with its own statusTip. It is false for hidden
// controls.
bool Highlight(int32_t window, const std::string& label) {
    return OnControl(window, label, [&](WindowWidget& widget, WindowWidget::Control& control) {
        if (control.action) {
            // What an open menu does for the item under the pointer.
            return control.action->isVisible() && control.action->showStatusText(&widget);
        }
        if (!control.widget || !control.widget->isVisibleTo(&widget)) return false;
        QStatusTipEvent tip(control.widget->statusTip());
        QApplication::sendEvent(control.widget, &tip);
        return true;
    });
}

// Empty when the window has no hint line or shows no message.
std::string HintLine(int32_t window) {
    std::string text;
    GuiCall([&] {
        if (WindowWidget* widget = WindowWidget::Find(window); widget && widget->hint_line()) {
            text = ToAnsi(widget->hint_line()->currentMessage());
        }
    });
    return text;
}

// exists is set as soon as the control is found, even if it has no widget. An action fills only
// visible, enabled and text. For widgets, x and y are relative to the parent widget, and text
// comes from the window's TextOf rather than from Qt.
ControlState State(int32_t window, const std::string& label) {
    ControlState state;
    OnControl(window, label, [&](WindowWidget& widget, WindowWidget::Control& control) {
        state.exists = true;
        if (control.action) {
            state.visible = control.action->isVisible();
            state.enabled = control.action->isEnabled();
            state.text = ToAnsi(control.action->text());
            return true;
        }
        if (!control.widget) return true;
        QWidget* w = control.widget;
        state.visible = w->isVisibleTo(&widget);
        state.enabled = w->isEnabled();
        state.read_only = control.read_only;
        state.x = w->x();
        state.y = w->y();
        state.w = w->width();
        state.h = w->height();
        state.tip = ToAnsi(w->toolTip());
        state.text = widget.TextOf(control.def->feq);
        state.widget_class = w->metaObject()->className();
        state.focused = widget.focusWidget() == w;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            state.password = edit->echoMode() == QLineEdit::Password;
            state.max_length = edit->maxLength();
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            state.has_icon = !button->icon().isNull();
        return true;
    });
    return state;
}

namespace {

// An invalid or null interface gives the default state with exists false; role is the enum key
// name of QAccessible::Role.
AccessibleState StateOf(QAccessibleInterface* face) {
    AccessibleState state;
    if (!face || !face->isValid()) return state;
    state.exists = true;
    state.role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(face->role());
    state.name = ToAnsi(face->text(QAccessible::Name));
    state.description = ToAnsi(face->text(QAccessible::Description));
    state.value = ToAnsi(face->text(QAccessible::Value));
    const QAccessible::State flags = face->state();
    state.focusable = flags.focusable;
    state.read_only = flags.readOnly;
    state.disabled = flags.disabled;
    state.invisible = flags.invisible;
    state.focused = flags.focused;
    // Collects the names of every object that labels this one.
    for (const auto& [label, relation] : face->relations(QAccessible::Label))
        state.labelled_by.push_back(ToAnsi(label->text(QAccessible::Name)));
    return state;
}

// Depth-first pre-order with the root at depth 0; an invalid child is skipped along with its whole
// subtree.
void Walk(QAccessibleInterface* face, int depth, std::vector<AccessibleObject>& out) {
    if (!face || !face->isValid()) return;
    out.push_back({depth, StateOf(face)});
    for (int i = 0; i < face->childCount(); ++i) Walk(face->child(i), depth + 1, out);
}

}  // namespace

// An empty label inspects the window itself; a control without a widget, such as a menu action,
// gives the default state.
AccessibleState Accessible(int32_t window, const std::string& label) {
    AccessibleState state;
    GuiCall([&] {
        WindowWidget* widget = WindowWidget::Find(window);
        if (!widget) return;
        QWidget* target = widget;
        if (!label.empty()) {
            WindowWidget::Control* control = widget->FindControl(label);
            if (!control || !control->widget) return;
            target = control->widget;
        }
        state = StateOf(QAccessible::queryAccessibleInterface(target));
    });
    return state;
}

std::vector<AccessibleObject> AccessibleTree(int32_t window) {
    std::vector<AccessibleObject> tree;
    GuiCall([&] {
        if (WindowWidget* widget = WindowWidget::Find(window))
            Walk(QAccessible::queryAccessibleInterface(widget), 0, tree);
    });
    return tree;
}

std::string ApplicationName() {
    std::string name;
    GuiCall([&] { name = ToAnsi(QCoreApplication::applicationName()); });
    return name;
}

// Uses the window's ValueOf; a failed lookup gives an empty string, which looks the same as an
// empty value.
std::string Read(int32_t window, const std::string& label) {
    std::string value;
    OnControl(window, label, [&](WindowWidget& widget, WindowWidget::Control& control) {
        value = widget.ValueOf(control.def->feq);
        return true;
    });
    return value;
}

// Goes through the window's Enter rather than key events, so no key handlers run.
bool Type(int32_t window, const std::string& label, const std::string& text) {
    return OnControl(window, label, [&](WindowWidget& widget, WindowWidget::Control& control) {
        return widget.Enter(control.def->feq, text);
    });
}

namespace {

// sendEvent is synchronous, so the target's press and release handlers have run by the time this
// returns.
void SendKeyEvents(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers,
                   const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&target, &release);
}

}  // namespace

// Uses a QPointer because a key handler may delete the control; the loop then stops and returns
// false. A newline is sent as Return with text "\r"; any other character uses its upper-case code
// as the key, so 'a' is sent as key 0x41 with text "a".
bool TypeKeys(int32_t window, const std::string& label, const std::string& text) {
    return OnControl(window, label, [&](WindowWidget&, WindowWidget::Control& control) {
        QPointer<QWidget> target = control.widget;
        if (!target || !target->isEnabled() || !target->isVisible()) return false;
        target->setFocus();
        for (const QChar c : FromAnsi(text)) {
            if (!target) return false;
            if (c == '\n') {
                SendKeyEvents(*target, Qt::Key_Return, Qt::NoModifier, "\r");
            } else {
                const int key = c.toUpper().unicode();
                SendKeyEvents(*target, static_cast<Qt::Key>(key), Qt::NoModifier, QString(c));
            }
        }
        return true;
    });
}

// Replaces the system clipboard contents, then relies on the widget's own Ctrl+V handling; nothing
// checks that the paste took place.
bool Paste(int32_t window, const std::string& label, const std::string& text) {
    return OnControl(window, label, [&](WindowWidget&, WindowWidget::Control& control) {
        QWidget* target = control.widget;
        if (!target || !target->isEnabled() || !target->isVisible()) return false;
        QGuiApplication::clipboard()->setText(FromAnsi(text));
        target->setFocus();
        SendKeyEvents(*target, Qt::Key_V, Qt::ControlModifier, QString());
        return true;
    });
}

// Menu actions are triggered and buttons clicked, which emits their signals; a disabled control or
// any other widget type gives false.
bool Press(int32_t window, const std::string& label) {
    return OnControl(window, label, [&](WindowWidget&, WindowWidget::Control& control) {
        if (control.action) {
            if (!control.action->isEnabled()) return false;
            control.action->trigger();
            return true;
        }
        auto* button = qobject_cast<QAbstractButton*>(control.widget);
        if (!button || !button->isEnabled()) return false;
        button->click();
        return true;
    });
}

// The tab is named by its page's label; the page's def->parent is the sheet, whose widget is used
// as the tab widget.
bool ChooseTab(int32_t window, const std::string& tab_label) {
    return OnControl(window, tab_label, [&](WindowWidget& widget, WindowWidget::Control& control) {
        WindowWidget::Control* sheet = widget.FindControl(control.def->parent);
        if (!sheet || !control.widget) return false;
        auto* tabs = static_cast<QTabWidget*>(sheet->widget);
        tabs->setCurrentIndex(tabs->indexOf(control.widget));
        return true;
    });
}

// Rows are 1-based: row 3 selects top-level item 2, and rows outside 1..count give false.
bool ChooseListRow(int32_t window, const std::string& label, int32_t row) {
    return OnControl(window, label, [&](WindowWidget&, WindowWidget::Control& control) {
        auto* list = qobject_cast<QTreeWidget*>(control.widget);
        if (!list || row < 1 || row > list->topLevelItemCount()) return false;
        list->setCurrentItem(list->topLevelItem(row - 1));
        return true;
    });
}

// Only a BrowseList gives rows; anything else gives false and an empty result.
std::vector<std::vector<std::string>> ListRows(int32_t window, const std::string& label) {
    std::vector<std::vector<std::string>> rows;
    OnControl(window, label, [&](WindowWidget&, WindowWidget::Control& control) {
        auto* list = dynamic_cast<BrowseList*>(control.widget);
        if (list) rows = list->Rows();
        return list != nullptr;
    });
    return rows;
}

std::vector<std::string> ListHeadings(int32_t window, const std::string& label) {
    std::vector<std::string> headings;
    OnControl(window, label, [&](WindowWidget&, WindowWidget::Control& control) {
        auto* list = qobject_cast<QTreeWidget*>(control.widget);
        if (!list) return false;
        for (int c = 0; c < list->columnCount(); ++c)
            headings.push_back(ToAnsi(list->headerItem()->text(c)));
        return true;
    });
    return headings;
}

// Takes the row from the window's ListSelection and gives 0 when the control is not found.
int32_t ListSelected(int32_t window, const std::string& label) {
    int32_t row = 0;
    OnControl(window, label, [&](WindowWidget& widget, WindowWidget::Control& control) {
        row = widget.ListSelection(control.def->feq);
        return true;
    });
    return row;
}

// Gives -1 when the control is missing or is not a BrowseList.
int32_t ListThumb(int32_t window, const std::string& label) {
    int32_t thumb = -1;
    OnControl(window, label, [&](WindowWidget&, WindowWidget::Control& control) {
        auto* list = dynamic_cast<BrowseList*>(control.widget);
        if (list) thumb = list->Thumb();
        return list != nullptr;
    });
    return thumb;
}

// percent is passed on to DragThumb as given.
bool DragListThumb(int32_t window, const std::string& label, int32_t percent) {
    return OnControl(window, label, [&](WindowWidget&, WindowWidget::Control& control) {
        auto* list = dynamic_cast<BrowseList*>(control.widget);
        if (!list || !list->isEnabled()) return false;
        list->DragThumb(percent);
        return true;
    });
}

namespace {

// The cell's middle in the coordinates of the list's top-level window.
std::optional<QPoint> CellPoint(QTreeWidget& list, int32_t row, int32_t column) {
    // Row and column are 1-based. x is the column's header position in the viewport plus half its
    // width, so a section at 120 that is 80 wide gives x 160; y is the middle of the row. A cell
    // scrolled out of the viewport gives nullopt.
    if (row < 1 || row > list.topLevelItemCount() || column < 1 || column > list.columnCount())
        return std::nullopt;
    const QRect rect = list.visualItemRect(list.topLevelItem(row - 1));
    const int c = column - 1;
    const QPoint in_viewport(
        list.header()->sectionViewportPosition(c) + list.header()->sectionSize(c) / 2,
        rect.center().y());
    if (!list.viewport()->rect().contains(in_viewport)) return std::nullopt;
    return list.viewport()->mapTo(list.window(), in_viewport);
}

}  // namespace

// Going through qt_handleMouseEvent makes Qt treat the press and release as a window-system click,
// with the mouse state tracked as for a real user. Both events use the same point.
bool ClickListCell(int32_t window, const std::string& label, int32_t row, int32_t column) {
    return OnControl(window, label, [&](WindowWidget&, WindowWidget::Control& control) {
        auto* list = qobject_cast<QTreeWidget*>(control.widget);
        if (!list || !list->isEnabled()) return false;
        const auto point = CellPoint(*list, row, column);
        QWindow* handle = list->window()->windowHandle();
        if (!point || !handle) return false;
        // Timestamps count milliseconds from the first click made in this process, so successive
        // events carry increasing times.
        static const auto started = Clock::now();
        const auto now = [] {
            return static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started)
                    .count());
        };
        const QPointF local(*point);
        const QPointF global = handle->mapToGlobal(local);
        qt_handleMouseEvent(handle, local, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, now());
        // The release reports no buttons held but names the left button as the one that changed.
        qt_handleMouseEvent(handle, local, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, Qt::NoModifier, now());
        return true;
    });
}

// Gives the same cell middle as ClickListCell would use, in global screen coordinates; it is false
// when the cell is out of view or out of range.
bool ListCellOnScreen(int32_t window, const std::string& label, int32_t row, int32_t column, int& x,
                      int& y) {
    return OnControl(window, label, [&](WindowWidget&, WindowWidget::Control& control) {
        auto* list = qobject_cast<QTreeWidget*>(control.widget);
        if (!list) return false;
        const auto point = CellPoint(*list, row, column);
        if (!point) return false;
        const QPoint global = list->window()->mapToGlobal(*point);
        x = global.x();
        y = global.y();
        return true;
    });
}

// Focus moves to the control before the key is sent; the events carry no text, only the key and
// modifiers.
bool SendKey(int32_t window, const std::string& label, int32_t key) {
    return OnControl(window, label, [&](WindowWidget&, WindowWidget::Control& control) {
        if (!control.widget) return false;
        Qt::KeyboardModifiers modifiers;
        if (key & 0x10000) modifiers |= Qt::ShiftModifier;
        if (key & 0x20000) modifiers |= Qt::ControlModifier;
        control.widget->setFocus();
        SendKeyEvents(*control.widget, QtKey(key), modifiers, QString());
        return true;
    });
}

// Sends to the focused widget, or else to the active window. If the press handler deletes the
// target, the QPointer is null and the release is skipped, yet ok stays true.
bool PressKey(int32_t key) {
    bool ok = false;
    GuiCall([&] {
        QPointer<QWidget> target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) return;
        Qt::KeyboardModifiers modifiers;
        if (key & 0x10000) modifiers |= Qt::ShiftModifier;
        if (key & 0x20000) modifiers |= Qt::ControlModifier;
        QKeyEvent press(QEvent::KeyPress, QtKey(key), modifiers);
        QApplication::sendEvent(target, &press);
        if (target) {
            QKeyEvent release(QEvent::KeyRelease, QtKey(key), modifiers);
            QApplication::sendEvent(target, &release);
        }
        ok = true;
    });
    return ok;
}

bool Close(int32_t window) {
    bool ok = false;
    GuiCall([&] {
        // ok only says the window was found, since a refused close still counts as true; use
        // WaitForWindowClosed to confirm the window is gone.
        if (WindowWidget* widget = WindowWidget::Find(window)) ok = widget->close() || true;
    });
    return ok;
}

namespace {

// Gives a null image when the window is not found.
QImage GrabImage(int32_t window) {
    QImage image;
    GuiCall([&] {
        if (WindowWidget* widget = WindowWidget::Find(window)) image = widget->grab().toImage();
    });
    return image;
}

}  // namespace

// Pixels are stored row by row from the top, width × height values, each an ARGB32 word; a missing
// window gives width 0, height 0 and no pixels.
Image Grab(int32_t window) {
    const QImage grabbed = GrabImage(window).convertToFormat(QImage::Format_ARGB32);
    Image image;
    if (grabbed.isNull()) return image;
    image.width = grabbed.width();
    image.height = grabbed.height();
    image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(grabbed.constScanLine(y));
        image.pixels.insert(image.pixels.end(), line, line + image.width);
    }
    return image;
}

// QImage::save picks the file format from the path's suffix; it is false when the window is
// missing or the write fails.
bool SaveGrab(int32_t window, const std::string& path) {
    const QImage image = GrabImage(window);
    return !image.isNull() && image.save(QString::fromStdString(path));
}

// x and y are taken as QWidget::move takes them for a top-level widget.
bool Move(int32_t window, int x, int y) {
    bool ok = false;
    GuiCall([&] {
        if (WindowWidget* widget = WindowWidget::Find(window)) {
            widget->move(x, y);
            ok = true;
        }
    });
    return ok;
}

// An empty label targets the middle of the client area. A control without a widget, or a hidden
// target, gives nullopt.
std::optional<Point> ScreenPoint(int32_t window, const std::string& label) {
    std::optional<Point> point;
    GuiCall([&] {
        WindowWidget* widget = WindowWidget::Find(window);
        if (!widget) return;
        QWidget* target = widget->client();
        if (!label.empty()) {
            WindowWidget::Control* control = widget->FindControl(label);
            target = control ? control->widget : nullptr;
        }
        if (!target || !target->isVisible()) return;
        const QPoint middle = target->mapToGlobal(target->rect().center());
        point = Point{middle.x(), middle.y()};
    });
    return point;
}

// x and y are the window's position, but width and height are those of the client area; a missing
// window gives the default Geometry.
Geometry WindowGeometry(int32_t window) {
    Geometry geometry;
    GuiCall([&] {
        if (WindowWidget* widget = WindowWidget::Find(window)) {
            geometry = Geometry{widget->x(), widget->y(), widget->client()->width(),
                                widget->client()->height()};
        }
    });
    return geometry;
}

std::optional<Box> WaitForMessageBox(int timeout_ms) {
    auto boxes = WaitForMessageBoxes(1, timeout_ms);
    if (boxes.empty()) return std::nullopt;
    return boxes.front();
}

// On timeout it still returns the boxes seen at the last probe, which may be fewer than count, or
// none if the GUI is not running.
std::vector<Box> WaitForMessageBoxes(size_t count, int timeout_ms) {
    std::vector<Box> found;
    Poll(timeout_ms, [&] {
        found = OpenBoxes();
        return found.size() >= count;
    });
    return found;
}

// False when the GUI is not running or AnswerOpenBox refuses the box or button.
bool AnswerMessageBox(int32_t box, int button) {
    bool ok = false;
    GuiCall([&] { ok = AnswerOpenBox(box, button); });
    return ok;
}

bool MessageBoxActive(int32_t box) {
    bool active = false;
    GuiCall([&] { active = OpenBoxActive(box); });
    return active;
}

}  // namespace window::automation
