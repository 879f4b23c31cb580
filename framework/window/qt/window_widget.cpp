#include "framework/window/qt/window_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "framework/window/qt/accessibility.h"
#include "framework/window/qt/ansi_text.h"
#include "framework/window/qt/control_kinds.h"
#include "framework/window/qt/icons.h"
#include "framework/window/qt/kinds/kind_support.h"
#include "framework/window/thread/thread_context.h"

namespace window {

namespace {

std::map<int32_t, WindowWidget*> g_windows;
// The windows other than application frames by when they were last active, the latest last.
std::vector<int32_t> g_activations;
int32_t g_next_id = 1;

// An owned window is a dialog-type top-level window on the desktop (that is what makes it
// transient for its owner on X), with the buttons of an ordinary window.
constexpr Qt::WindowFlags kOwnedWindow = Qt::Dialog | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                         Qt::WindowCloseButtonHint;

void ForgetActivation(int32_t id) {
    g_activations.erase(std::remove(g_activations.begin(), g_activations.end(), id),
                        g_activations.end());
}

bool IsArrow(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

int KeyCode(int qt_key, Qt::KeyboardModifiers modifiers) {
    int code = 0;
    switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = KEY_ENTER;
        break;
    case Qt::Key_Escape:
        code = KEY_ESC;
        break;
    case Qt::Key_Tab:
        code = KEY_TAB;
        break;
    case Qt::Key_Insert:
        code = KEY_INSERT;
        break;
    case Qt::Key_Delete:
        code = KEY_DELETE;
        break;
    case Qt::Key_Up:
        code = KEY_UP;
        break;
    case Qt::Key_Down:
        code = KEY_DOWN;
        break;
    case Qt::Key_PageUp:
        code = KEY_PAGE_UP;
        break;
    case Qt::Key_PageDown:
        code = KEY_PAGE_DOWN;
        break;
    case Qt::Key_Home:
        code = KEY_HOME;
        break;
    case Qt::Key_End:
        code = KEY_END;
        break;
    default:
        return 0;
    }
    if (modifiers & Qt::ShiftModifier) code |= 0x10000;
    if (modifiers & Qt::ControlModifier) code |= 0x20000;
    return code;
}

}  // namespace

WindowWidget::WindowWidget(const WindowDef& def, int32_t owner_thread, QWidget* owner)
    : QWidget(owner, owner ? kOwnedWindow : Qt::Window),
      def_(def),
      id_(g_next_id++),
      owner_thread_(owner_thread) {}

WindowWidget* WindowWidget::Create(const WindowDef& def, int32_t owner_thread, int32_t under) {
    InstallAccessibleInterfaces();
    WindowWidget* owner = Find(under);
    if (!owner && !(def.flags & APPLICATION)) {
        for (auto& [id, widget] : g_windows) {
            if (widget->def_.flags & APPLICATION) {
                owner = widget;
                break;
            }
        }
    }
    auto* widget = new WindowWidget(def, owner_thread, owner);
    g_windows[widget->id_] = widget;
    widget->Build();
    return widget;
}

WindowWidget* WindowWidget::Find(int32_t id) {
    auto it = g_windows.find(id);
    return it == g_windows.end() ? nullptr : it->second;
}

std::vector<WindowWidget*> WindowWidget::All() {
    std::vector<WindowWidget*> all;
    for (auto& [id, widget] : g_windows) all.push_back(widget);
    return all;
}

WindowWidget* WindowWidget::LastActiveChild() {
    for (auto it = g_activations.rbegin(); it != g_activations.rend(); ++it) {
        if (WindowWidget* child = Find(*it)) return child;
    }
    return nullptr;
}

int32_t WindowWidget::ActiveThread() {
    for (auto& [id, widget] : g_windows) {
        if (widget != QApplication::activeWindow()) continue;
        if (widget->def_.flags & APPLICATION) {
            if (WindowWidget* child = LastActiveChild()) return child->owner_thread_;
        }
        return widget->owner_thread_;
    }
    return 0;
}

void WindowWidget::DestroyAll() {
    // Deleting an owner deletes the windows it owns: each is deleted once, while it is there.
    std::vector<QPointer<WindowWidget>> all;
    for (WindowWidget* widget : All()) all.emplace_back(widget);
    g_windows.clear();
    g_activations.clear();
    for (auto& widget : all) delete widget.data();
}

void WindowWidget::Destroy() {
    g_windows.erase(id_);
    ForgetActivation(id_);
    HandOnOwnedWindows();
    hide();
    deleteLater();
}

void WindowWidget::HandOnOwnedWindows() {
    QWidget* owner = parentWidget();
    for (WindowWidget* other : All()) {
        if (other->parentWidget() != this) continue;
        // A window that changes owner leaves the screen; it comes back where it was.
        const bool shown = other->isVisible();
        const QRect place = other->geometry();
        other->setParent(owner, owner ? kOwnedWindow : Qt::WindowFlags(Qt::Window));
        other->setGeometry(place);
        if (shown) other->show();
    }
}

WindowWidget::Control* WindowWidget::FindControl(int32_t feq) {
    auto it = controls_.find(feq);
    return it == controls_.end() ? nullptr : &it->second;
}

WindowWidget::Control* WindowWidget::FindControl(const std::string& label) {
    for (auto& [feq, control] : controls_) {
        if (label == control.def->label) return &control;
    }
    return nullptr;
}

void WindowWidget::Build() {
    setWindowTitle(FromAnsi(def_.caption));
    QFont font(QString::fromLatin1(def_.font), def_.font_size);
    setFont(font);
    const QFontMetrics metrics(font);
    units_.average_width =
        std::max(1, DialogUnits::AverageWidth(metrics.horizontalAdvance(
                        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))));
    units_.height = std::max(1, metrics.height());
    if (*def_.icon) setWindowIcon(IconByName(def_.icon));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The menu bar and the toolbar come above the client area.
    for (const ControlDef& control : def_.controls) {
        if (auto frame = EntryOf(control.kind).frame) frame(*this, control);
    }
    client_ = new QWidget(this);
    client_->setMinimumSize(units_.X(def_.w), units_.Y(def_.h));
    layout->addWidget(client_, 1);
    if (*def_.wallpaper) {
        const QPixmap wallpaper = WallpaperByName(def_.wallpaper);
        if (!wallpaper.isNull()) {
            QPalette palette = client_->palette();
            palette.setBrush(QPalette::Window, QBrush(wallpaper));
            client_->setPalette(palette);
            client_->setAutoFillBackground(true);
        }
    }
    if (menu_bar_) {
        hint_line_ = new QStatusBar(this);
        hint_line_->setSizeGripEnabled(false);
        layout->addWidget(hint_line_);
    }
    for (const ControlDef& control : def_.controls) BuildControl(control);
    for (int32_t feq : order_) PlaceControl(controls_[feq]);
    // A prompt names the entry-like control after it: a screen reader announces "Email Server:"
    // for it, and the prompt's shortcut moves to it. A button, a check box or a string after a
    // prompt is no field of the prompt's.
    for (size_t i = 0; i + 1 < order_.size(); ++i) {
        Control& prompt = controls_[order_[i]];
        Control& next = controls_[order_[i + 1]];
        if (prompt.kind->name_next && next.widget && next.kind->announced == Announced::ByPrompt &&
            next.widget->focusPolicy() != Qt::NoFocus) {
            prompt.kind->name_next(prompt, next.widget);
        }
    }
    UpdateVisibility();
    NameControls();

    resize(sizeHint());
    if (!(def_.flags & RESIZABLE)) setFixedSize(sizeHint());
    if (def_.x != kDefault && def_.y != kDefault) {
        move(units_.X(def_.x), units_.Y(def_.y));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    // OpenWindow comes first in the owner's queue, before anything showing the window raises.
    Raise(EventCode::OpenWindow, 0);
}

void WindowWidget::ShowWindow() {
    if (def_.flags & MAXIMIZED) {
        showMaximized();
    } else {
        PlaceApartFromOthers();
        show();
    }
    // An opened window is the active one, with the focus in its first field, as on the desktop
    // the programs were made for; a window manager may do it too, a bare X server does not.
    Activate();
}

void WindowWidget::PlaceApartFromOthers() {
    // Down and right by a title bar's height, as far as the screen allows.
    const int step = QFontMetrics(font()).height() + 10;
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    QPoint at = pos();
    auto taken = [&](const QPoint& corner) {
        for (WindowWidget* other : All()) {
            if (other == this || !other->isVisible()) continue;
            // The other one's frame corner on a desktop that frames windows, its own corner
            // where none does: either is where this one was put.
            if ((other->pos() - corner).manhattanLength() <= 2 ||
                (other->geometry().topLeft() - corner).manhattanLength() <= 2)
                return true;
        }
        return false;
    };
    for (int tries = 0; tries < 32 && taken(at); ++tries) {
        at += QPoint(step, step);
        // Off the screen's foot or edge: on from its top left corner.
        if (area.isValid() &&
            (at.x() + width() > area.right() || at.y() + height() > area.bottom()))
            at = area.topLeft();
    }
    if (at != pos()) move(at);
}

void ActivateTopLevel(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window.raise();  // no stacking offscreen
    window.activateWindow();
}

void WindowWidget::Activate() {
    ActivateTopLevel(*this);
}

QMenuBar* WindowWidget::EnsureMenuBar() {
    if (!menu_bar_) {
        menu_bar_ = new QMenuBar(this);
        static_cast<QVBoxLayout*>(layout())->setMenuBar(menu_bar_);
    }
    return menu_bar_;
}

QWidget* WindowWidget::EnsureToolbar(int32_t height) {
    if (!toolbar_) {
        toolbar_ = new QWidget(this);
        toolbar_->setFixedHeight(units_.Y(height));
        static_cast<QVBoxLayout*>(layout())->addWidget(toolbar_);
    }
    return toolbar_;
}

std::vector<WindowWidget::Control*> WindowWidget::Children(int32_t feq) {
    std::vector<Control*> children;
    for (int32_t child : order_) {
        Control& control = controls_[child];
        if (control.def->parent == feq) children.push_back(&control);
    }
    return children;
}

void WindowWidget::BuildControl(const ControlDef& def) {
    Control control;
    control.def = &def;
    control.kind = &EntryOf(def.kind);
    control.hidden = def.flags & HIDE;
    control.disabled = def.flags & DISABLE;
    control.read_only = def.flags & READONLY;
    Control* parent = def.parent ? FindControl(def.parent) : nullptr;
    QWidget* host = parent && parent->children_host ? parent->children_host : client_;
    // The record is in its place before it is built: a kind may look itself up while building.
    order_.push_back(def.feq);
    Control& built = controls_[def.feq] = control;
    built.kind->build(*this, built, host);
    if (built.widget) {
        if (*def.tip) built.widget->setToolTip(FromAnsi(def.tip));
        if (*def.message) built.widget->setStatusTip(FromAnsi(def.message));
        built.widget->installEventFilter(this);
        built.widget->setProperty("feq", def.feq);
    }
}

void WindowWidget::PlaceControl(Control& control) {
    const ControlDef& def = *control.def;
    if (!control.widget || !control.kind->placed) return;
    const QSize hint = control.widget->sizeHint();
    const int w = def.w == kDefault ? hint.width() : units_.X(def.w);
    const int h = def.h == kDefault ? hint.height() : units_.Y(def.h);
    control.widget->setGeometry(units_.X(def.x), units_.Y(def.y), w, h);
    control.widget->raise();
    control.widget->setEnabled(!control.disabled);
    if (control.kind->set_read_only) control.kind->set_read_only(control, control.read_only);
}

bool WindowWidget::ShownByParents(const Control& control) {
    int32_t parent_feq = control.def->parent;
    while (parent_feq != 0) {
        Control* parent = FindControl(parent_feq);
        if (!parent) return true;
        if (parent->hidden) return false;
        if (parent->kind->shows_children && !parent->kind->shows_children(*this, *parent))
            return false;
        parent_feq = parent->def->parent;
    }
    return true;
}

void WindowWidget::UpdateVisibility() {
    for (auto& [feq, control] : controls_) {
        const bool shown = !control.hidden && ShownByParents(control);
        if (control.action) control.action->setVisible(!control.hidden);
        if (!control.widget || !control.kind->placed) continue;
        // A hidden control (or one on a tab not chosen) is not offered to a screen reader as
        // one that can take the focus; it gets its own focus policy back when it shows.
        if (!shown && !control.focus_when_shown) {
            control.focus_when_shown = control.widget->focusPolicy();
            control.widget->setFocusPolicy(Qt::NoFocus);
        } else if (shown && control.focus_when_shown) {
            control.widget->setFocusPolicy(*control.focus_when_shown);
            control.focus_when_shown.reset();
        }
        control.widget->setVisible(shown);
    }
}

QString WindowWidget::AnnouncedName(size_t index) {
    Control& control = controls_[order_[index]];
    const ControlDef& def = *control.def;
    Control* prompt = index > 0 ? &controls_[order_[index - 1]] : nullptr;
    if (prompt && !prompt->kind->name_next) prompt = nullptr;
    // What the control shows as its text: prompts, groups and tabs show it without shortcut marks.
    auto text_of = [this](Control& c) {
        return c.kind->text ? FromAnsi(c.kind->text(*this, c)).trimmed() : QString();
    };
    switch (control.kind->announced) {
    case Announced::AsShown:
        return {};
    case Announced::ByCaption: {
        // A button keeps its shortcut marks in its text; one that shows its icon alone has none.
        QString caption = control.kind->text
                              ? kinds::LabelText(control.kind->text(*this, control)).trimmed()
                              : QString();
        if (caption.isEmpty()) caption = kinds::LabelText(def.text).trimmed();
        return caption.isEmpty() ? FromAnsi(def.tip) : caption;
    }
    case Announced::WithPrompt: {
        if (!prompt) return {};
        const QString value = text_of(control);
        return value.isEmpty() ? text_of(*prompt) : text_of(*prompt) + ' ' + value;
    }
    case Announced::ByPrompt:
        break;
    }
    if (const QString own = *def.text ? text_of(control) : QString(); !own.isEmpty()) return own;
    if (prompt) return text_of(*prompt);
    if (*def.tip) return FromAnsi(def.tip);
    if (*def.message) return FromAnsi(def.message);
    // The tab or the titled group it sits in.
    for (Control* parent = FindControl(def.parent); parent;
         parent = FindControl(parent->def->parent)) {
        if (const QString title = text_of(*parent); !title.isEmpty()) return title;
    }
    return windowTitle().trimmed();
}

void WindowWidget::NameControls() {
    for (size_t i = 0; i < order_.size(); ++i) {
        Control& control = controls_[order_[i]];
        if (!control.widget || control.kind->announced == Announced::AsShown) continue;
        const QString name = AnnouncedName(i);
        // Setting a name tells the screen reader it changed: only when it did.
        if (control.widget->accessibleName() != name) control.widget->setAccessibleName(name);
    }
}

void WindowWidget::Raise(EventCode code, int32_t feq, int32_t key) {
    Event event{code, feq, id_, key};
    if (code == EventCode::Accepted) {
        // What the control held when the user accepted it travels with the event.
        if (Control* control = FindControl(feq); control && control->kind->TakesInput()) {
            event.has_value = true;
            event.value = control->kind->parse(*control->def, ValueOf(feq));
        }
    }
    PostEvent(event, owner_thread_);
}

void WindowWidget::Press(int32_t feq) {
    Control* control = FindControl(feq);
    if (!control) return;
    if (control->def->standard != 0) {
        RunStandard(control->def->standard);
        return;
    }
    Raise(EventCode::Accepted, feq);
}

void WindowWidget::RunStandard(int32_t standard) {
    QWidget* focus = QApplication::focusWidget();
    auto* edit = qobject_cast<QLineEdit*>(focus);
    auto* text = qobject_cast<QPlainTextEdit*>(focus);
    if ((def_.flags & APPLICATION) && !edit && !text) {
        // Choosing the frame's Edit menu makes the frame active: its editing commands act on the
        // field that has the focus in the child window active last, as its toolbar does.
        if (WindowWidget* child = LastActiveChild()) {
            focus = child->focusWidget();
            edit = qobject_cast<QLineEdit*>(focus);
            text = qobject_cast<QPlainTextEdit*>(focus);
        }
    }
    switch (standard) {
    case STD_CLOSE:
        Raise(EventCode::CloseWindow, 0);
        break;
    case STD_CUT:
        if (edit) edit->cut();
        if (text) text->cut();
        break;
    case STD_COPY:
        if (edit) edit->copy();
        if (text) text->copy();
        break;
    case STD_PASTE:
        if (edit) edit->paste();
        if (text) text->paste();
        break;
    default:
        // There is no help system behind the help actions.
        break;
    }
}

void WindowWidget::Put(Control& control, const std::string& text) {
    if (!control.kind->put) return;
    programmatic_ = true;
    control.kind->put(*this, control, text);
    programmatic_ = false;
}

void WindowWidget::Display(const std::vector<std::pair<int32_t, Value>>& values) {
    for (const auto& [feq, value] : values) {
        Control* control = FindControl(feq);
        if (control && control->kind->format)
            Put(*control, control->kind->format(*control->def, value));
    }
    NameControls();
}

std::vector<std::pair<int32_t, std::optional<Value>>> WindowWidget::Update(
    const std::vector<int32_t>& feqs) {
    std::vector<std::pair<int32_t, std::optional<Value>>> values;
    for (int32_t feq : feqs) {
        Control* control = FindControl(feq);
        if (control && control->kind->TakesInput())
            values.emplace_back(feq, control->kind->parse(*control->def, ValueOf(feq)));
    }
    return values;
}

std::string WindowWidget::ValueOf(int32_t feq) {
    Control* control = FindControl(feq);
    if (!control) return {};
    if (control->kind->read) return control->kind->read(*this, *control);
    if (control->kind->text) return control->kind->text(*this, *control);
    return {};
}

void WindowWidget::SetText(int32_t feq, const std::string& text) {
    Control* control = FindControl(feq);
    if (!control) return;
    if (control->kind->set_text)
        control->kind->set_text(*this, *control, text);
    else
        Put(*control, text);
    NameControls();
}

std::string WindowWidget::TextOf(int32_t feq) {
    Control* control = FindControl(feq);
    if (!control) return {};
    if (control->kind->text) return control->kind->text(*this, *control);
    if (control->kind->read) return control->kind->read(*this, *control);
    return {};
}

bool WindowWidget::Enter(int32_t feq, const std::string& text) {
    Control* control = FindControl(feq);
    if (!control || !control->kind->enter) return false;
    if (control->widget && (!control->widget->isEnabled() || !control->widget->isVisibleTo(this)))
        return false;
    return control->kind->enter(*this, *control, text);
}

void WindowWidget::SetCaption(const std::string& caption) {
    setWindowTitle(FromAnsi(caption));
    NameControls();
}
std::string WindowWidget::Caption() const {
    return ToAnsi(windowTitle());
}

void WindowWidget::SetHidden(int32_t feq, bool hidden) {
    if (Control* control = FindControl(feq)) {
        control->hidden = hidden;
        UpdateVisibility();
    }
}

void WindowWidget::SetDisabled(int32_t feq, bool disabled) {
    Control* control = FindControl(feq);
    if (!control) return;
    control->disabled = disabled;
    if (control->widget) control->widget->setEnabled(!disabled);
    if (control->action) control->action->setEnabled(!disabled);
}

void WindowWidget::SetReadOnly(int32_t feq, bool read_only) {
    Control* control = FindControl(feq);
    if (!control) return;
    control->read_only = read_only;
    PlaceControl(*control);
}

void WindowWidget::SetFocusTo(int32_t feq) {
    if (Control* control = FindControl(feq); control && control->widget)
        control->widget->setFocus();
}

void WindowWidget::SetAlias(int32_t key, int32_t as) {
    aliases_[key] = as;
}
void WindowWidget::ClearAliases() {
    aliases_.clear();
}

void WindowWidget::SetListRows(int32_t feq, const std::vector<std::vector<std::string>>& rows,
                               int32_t selected) {
    Control* control = FindControl(feq);
    if (!control || control->def->kind != ControlKind::List) return;
    programmatic_ = true;
    window::SetListRows(*control, rows, selected);
    programmatic_ = false;
}

void WindowWidget::SetListThumb(int32_t feq, int32_t percent) {
    Control* control = FindControl(feq);
    if (control && control->def->kind == ControlKind::List) window::SetListThumb(*control, percent);
}

int32_t WindowWidget::ListPageRows(int32_t feq) const {
    auto it = controls_.find(feq);
    if (it == controls_.end() || it->second.def->kind != ControlKind::List) return 0;
    return window::ListPageRows(it->second);
}

bool WindowWidget::IsAlertKey(int32_t key) const {
    // KEY_CHARACTER alone among the alerts stands for every typed character.
    const int32_t wanted = (key & KEY_CHARACTER) ? KEY_CHARACTER : key;
    return std::find(alert_keys_.begin(), alert_keys_.end(), wanted) != alert_keys_.end();
}

int32_t WindowWidget::ListSelection(int32_t feq) {
    Control* control = FindControl(feq);
    return control && control->def->kind == ControlKind::List ? window::ListSelection(*control) : 0;
}

void WindowWidget::SetOwnerDisabled(bool disabled) {
    // Its own parts only: the windows that belong to it (the one over it) keep taking input.
    for (QWidget* part : {static_cast<QWidget*>(menu_bar_), toolbar_, client_}) {
        if (part) part->setEnabled(!disabled);
    }
}

WindowPlacement WindowWidget::Placement() const {
    // The place of the window's own area, without the frame the desktop draws around it: the
    // frame is not known yet when a window that has just opened is put back in its place, so a
    // place with the frame would move the window up and left by the frame at every start.
    WindowPlacement placement;
    placement.x = geometry().x();
    placement.y = geometry().y();
    placement.w = client_->width();
    placement.h = client_->height();
    placement.maximized = isMaximized();
    placement.minimized = isMinimized();
    if (placement.maximized || placement.minimized) {
        // The size the window has again when it is restored, not the screen it fills now.
        const QRect normal = normalGeometry();
        if (normal.isValid()) {
            const QSize extra = size() - client_->size();
            placement.w = normal.width() - extra.width();
            placement.h = normal.height() - extra.height();
        }
    }
    return placement;
}

void WindowWidget::ApplyPlacement(const WindowPlacement& placement, bool with_size) {
    if (with_size && (def_.flags & RESIZABLE) && (placement.maximized || placement.minimized)) {
        // The stored size is the one the window is restored to.
        const QSize extra = size() - client_->size();
        resize(placement.w + extra.width(), placement.h + extra.height());
    }
    if (placement.maximized) {
        showMaximized();
        return;
    }
    if (placement.minimized) {
        showMinimized();
        return;
    }
    setGeometry(QRect(QPoint(placement.x, placement.y), size()));
    if (with_size && (def_.flags & RESIZABLE)) {
        const QSize extra = size() - client_->size();
        resize(placement.w + extra.width(), placement.h + extra.height());
    }
}

bool WindowWidget::HandleKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers) {
    const int code = KeyCode(key, modifiers);
    auto alias = code == 0 ? aliases_.end() : aliases_.find(code);
    if (alias != aliases_.end()) {
        if (alias->second == KEY_TAB) {
            focusNextChild();
            return true;
        }
        if (alias->second == KEY_ENTER) {
            // The replayed key is taken as it is, not aliased again.
            replaying_key_ = true;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(watched, &enter);
            replaying_key_ = false;
            return true;
        }
    }
    const int32_t feq = watched->property("feq").toInt();
    Control* control = FindControl(feq);
    if (code != 0 && control && control->kind->alert_keys && IsAlertKey(code)) {
        Raise(EventCode::AlertKey, feq, code);
        return true;
    }
    // The keys every window has, where neither an alias nor an alert key took the key.
    if (!control || (modifiers & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const ControlKind kind = control->def->kind;
    if (kind == ControlKind::Button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        auto* button = qobject_cast<QAbstractButton*>(control->widget);
        if (button && button->isEnabled()) button->click();
        return button != nullptr;
    }
    if (kind == ControlKind::Radio && IsArrow(key))
        return StepInOption(*control, key == Qt::Key_Down || key == Qt::Key_Right);
    if (key == Qt::Key_Escape && aliases_.count(KEY_ESC) == 0) return PressCancelControl();
    return false;
}

bool WindowWidget::StepInOption(Control& radio, bool forward) {
    // The radios of the same option that can be chosen, in definition order; the arrows go round.
    std::vector<QAbstractButton*> ring;
    for (Control* other : Children(radio.def->parent)) {
        if (other->def->kind != ControlKind::Radio || !other->widget) continue;
        if (other->widget == radio.widget ||
            (other->widget->isEnabled() && other->widget->isVisibleTo(this)))
            ring.push_back(static_cast<QAbstractButton*>(other->widget));
    }
    const auto at = std::find(ring.begin(), ring.end(), radio.widget);
    if (at == ring.end() || ring.size() < 2) return true;
    const size_t index = static_cast<size_t>(at - ring.begin());
    QAbstractButton* next = ring[(index + (forward ? 1 : ring.size() - 1)) % ring.size()];
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    next->click();  // chosen as a click chooses it: the option's Accepted follows
    return true;
}

bool WindowWidget::PressCancelControl() {
    Control* cancel = FindControl(cancel_control_);
    if (!cancel || !cancel->widget || !cancel->widget->isEnabled() ||
        !cancel->widget->isVisibleTo(this))
        return false;
    if (auto* button = qobject_cast<QAbstractButton*>(cancel->widget))
        button->click();
    else
        Press(cancel_control_);
    return true;
}

bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && !programmatic_) {
        Raise(EventCode::Selected, watched->property("feq").toInt());
    } else if (event->type() == QEvent::KeyPress && !replaying_key_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(watched, key->key(), key->modifiers())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    // The owner's loop decides whether the window closes.
    event->ignore();
    Raise(EventCode::CloseWindow, 0);
}

bool WindowWidget::event(QEvent* event) {
    // A highlighted menu item or a control under the pointer sends its hint text here.
    if (event->type() == QEvent::StatusTip && hint_line_) {
        hint_line_->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QWidget::event(event);
}

void WindowWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow() && !(def_.flags & APPLICATION) && Find(id_) == this) {
            ForgetActivation(id_);
            g_activations.push_back(id_);
        }
        Raise(isActiveWindow() ? EventCode::GainFocus : EventCode::LoseFocus, 0);
    }
    QWidget::changeEvent(event);
}

}  // namespace window
