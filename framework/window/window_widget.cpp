/*
 * Builds a Qt top-level window from a WindowDef and its list of ControlDef entries, and turns user
 * actions on the resulting widgets into Event records posted to the owning thread. Each window
 * gets an id from a running counter and is kept in a file-wide registry so other code can look it
 * up by id. Create registers the window, then Build creates the widgets, places them in dialog
 * units and queues OpenWindow. Controls are stored by their feq number with their definition,
 * their Qt widget or menu action, and local state flags. Setter calls from the owner run with
 * programmatic_ set, which the signal handlers check so that values pushed in do not echo back as
 * events.
 */
#include "framework/window/window_widget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "framework/window/ansi_text.h"
#include "framework/window/icons.h"
#include "framework/window/list_format.h"
#include "framework/window/picture.h"
#include "framework/window/thread_context.h"

namespace window {

namespace {

// Registry of live windows keyed by id; Create adds to it, Destroy and DestroyAll remove from it,
// and Find and All read it.
std::map<int32_t, WindowWidget*> g_windows;
// Ids start at 1 and grow by one per constructed window, so an id is not handed out again after
// its window is gone.
int32_t g_next_id = 1;

// A label shows "&" as the mark of a shortcut: drop the mark, keep a doubled "&&" as one "&".
QString LabelText(const char* text) {
    QString out;
    const QString in = FromAnsi(text);
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            // Example: "Save && &Exit" becomes "Save & Exit". The doubled mark appends one "&" and
            // skips its partner, and a single mark is dropped.
            if (i + 1 < in.size() && in[i + 1] == '&') out += '&';
            else continue;
            ++i;
            continue;
        }
        out += in[i];
    }
    return out;
}

// A spin box whose text follows the control's picture ("N3b": 0 shows blank).
class PictureSpinBox : public QSpinBox {
public:
    // The range follows the picture's digit count, capped at 9 so that 10^digits - 1 fits an int.
    // Width 5 gives 0..99999, or -99999..99999 when the picture allows a minus sign; non-number
    // pictures get 9 digits.
    PictureSpinBox(const Picture& picture, QWidget* parent) : QSpinBox(parent), picture_(picture) {
        const int digits = picture.kind == PictureKind::Number ? std::min(picture.width, 9) : 9;
        const int top = static_cast<int>(std::pow(10, digits)) - 1;
        setRange(picture.minus ? -top : 0, top);
    }

protected:
    // Display goes through the same formatter used for pictures elsewhere, so a blank-zero picture
    // shows 0 as empty text.
    QString textFromValue(int value) const override {
        return FromAnsi(FormatValue(picture_, Value::Number(value)));
    }
    // Text that the picture cannot parse reads as 0.
    int valueFromText(const QString& text) const override {
        auto value = ParseInput(picture_, ToAnsi(text));
        return value ? static_cast<int>(value->AsNumber()) : 0;
    }
    // Blank text is accepted so the field can be cleared. Unparseable text is Intermediate, which
    // lets typing continue but keeps QSpinBox from committing it.
    QValidator::State validate(QString& text, int&) const override {
        if (text.trimmed().isEmpty()) return QValidator::Acceptable;
        return ParseInput(picture_, ToAnsi(text)) ? QValidator::Acceptable : QValidator::Intermediate;
    }

private:
    Picture picture_;
};

// A missing or unparseable picture string yields a default-constructed Picture, so callers always
// get a value to test.
Picture PictureOf(const ControlDef& def) {
    auto picture = ParsePicture(def.picture ? def.picture : "");
    return picture ? *picture : Picture{};
}

// Splits on every bar, then pairs each shown entry with the "#" entry right after it. Trace of
// "Yes|#Yes|No": the parts are Yes, #Yes and No, which yield (Yes,Yes) and (No,No). A null or
// empty spec gives no choices, and a trailing bar yields one extra empty choice.
std::vector<std::pair<std::string, std::string>> DropChoices(const char* spec) {
    // "Yes|#Yes|No|#No": shown text, then "#" and the stored value; without "#" both are the same.
    std::vector<std::pair<std::string, std::string>> choices;
    std::string all = spec ? spec : "";
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets a spec ending in "|" produce a final empty part; the break on npos ends the
    // loop.
    while (start <= all.size()) {
        const size_t bar = all.find('|', start);
        parts.push_back(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        // Only an empty spec reaches here with an empty part, so it produces no choices instead of
        // one blank choice.
        if (parts[i].empty() && all.empty()) break;
        // Stored-value parts are consumed by the lookahead below and are never listed as choices.
        if (!parts[i].empty() && parts[i][0] == '#') continue;
        std::string stored = parts[i];
        if (i + 1 < parts.size() && !parts[i + 1].empty() && parts[i + 1][0] == '#') stored = parts[i + 1].substr(1);
        choices.emplace_back(parts[i], stored);
    }
    return choices;
}

// Returns the checked and unchecked values. A null or empty spec means "1" and "0"; "Y|N" gives Y
// and N; a spec without a bar gives that text and an empty unchecked value.
std::pair<std::string, std::string> CheckValues(const char* spec) {
    std::string all = spec && *spec ? spec : "1|0";
    const size_t bar = all.find('|');
    if (bar == std::string::npos) return {all, ""};
    return {all.substr(0, bar), all.substr(bar + 1)};
}

// Only trailing spaces are removed, so padded text still matches a stored value in the comparisons
// below.
std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Maps the few keys the window can alias or report to the framework's key codes; any other key
// returns 0 and is left to Qt. Shift and Control add their own high bits, so Shift+Tab is KEY_TAB
// | 0x10000 and differs from plain Tab in alias and alert lookups.
int KeyCode(int qt_key, Qt::KeyboardModifiers modifiers) {
    int code = 0;
    switch (qt_key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: code = KEY_ENTER; break;
        case Qt::Key_Escape: code = KEY_ESC; break;
        case Qt::Key_Tab: code = KEY_TAB; break;
        case Qt::Key_Insert: code = KEY_INSERT; break;
        case Qt::Key_Delete: code = KEY_DELETE; break;
        default: return 0;
    }
    if (modifiers & Qt::ShiftModifier) code |= 0x10000;
    if (modifiers & Qt::ControlModifier) code |= 0x20000;
    return code;
}

}  // namespace

// Only assigns the id. Widgets are created later by Build, after Create has registered the window.
WindowWidget::WindowWidget(const WindowDef& def, int32_t owner_thread)
    : QWidget(nullptr), def_(def), id_(g_next_id++), owner_thread_(owner_thread) {}

// Registers the window before Build, so it is already findable by id when Build queues OpenWindow.
// The window lives until Destroy or DestroyAll removes it.
WindowWidget* WindowWidget::Create(const WindowDef& def, int32_t owner_thread) {
    auto* widget = new WindowWidget(def, owner_thread);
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

// Clears the registry first, so Find returns null for every window while they are being deleted.
void WindowWidget::DestroyAll() {
    auto all = All();
    g_windows.clear();
    for (WindowWidget* widget : all) delete widget;
}

// Unregisters at once so Find stops returning the window, but defers deletion to the event loop.
// This lets a caller still inside one of this window's signal handlers return before the object
// goes.
void WindowWidget::Destroy() {
    g_windows.erase(id_);
    hide();
    deleteLater();
}

WindowWidget::Control* WindowWidget::FindControl(int32_t feq) {
    auto it = controls_.find(feq);
    return it == controls_.end() ? nullptr : &it->second;
}

// Linear search that returns the first control whose definition label equals the text, or null if
// none does.
WindowWidget::Control* WindowWidget::FindControl(const std::string& label) {
    for (auto& [feq, control] : controls_) {
        if (label == control.def->label) return &control;
    }
    return nullptr;
}

// Order matters here. The font sets the dialog-unit scale that every later size uses, the menu bar
// and toolbar must exist before BuildControl hosts children on them, and all controls are built
// before any is placed.
void WindowWidget::Build() {
    setWindowTitle(FromAnsi(def_.caption));
    QFont font(QString::fromLatin1(def_.font), def_.font_size);
    setFont(font);
    const QFontMetrics metrics(font);
    // The average width comes from the 52 letters. Both scale values are kept at least 1, so
    // conversions never multiply by zero.
    units_.average_width = std::max(1, DialogUnits::AverageWidth(metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))));
    units_.height = std::max(1, metrics.height());
    if (*def_.icon) setWindowIcon(IconByName(def_.icon));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the first MenuBar and the first Toolbar definition create a widget; later ones are
    // ignored here.
    for (const ControlDef& control : def_.controls) {
        if (control.kind == ControlKind::MenuBar && !menu_bar_) {
            menu_bar_ = new QMenuBar(this);
            layout->setMenuBar(menu_bar_);
        } else if (control.kind == ControlKind::Toolbar && !toolbar_) {
            toolbar_ = new QWidget(this);
            // An unset toolbar height defaults to 20 dialog units.
            toolbar_->setFixedHeight(units_.Y(control.h == kDefault ? 20 : control.h));
            layout->addWidget(toolbar_);
        }
    }
    client_ = new QWidget(this);
    // The window's own w and h size the client area, not the whole window, so the menu bar and
    // toolbar add to them.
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
    // Placement runs in definition order after everything exists, so each raise() puts later
    // controls above earlier ones, such as fields over the group box drawn around them.
    for (const ControlDef& control : def_.controls) BuildControl(control);
    for (int32_t feq : order_) PlaceControl(controls_[feq]);
    UpdateVisibility();

    resize(sizeHint());
    // Non-resizable windows are pinned to their content size.
    if (!(def_.flags & RESIZABLE)) setFixedSize(sizeHint());
    // Both coordinates must be given; otherwise the window is centred on the primary screen's
    // usable area.
    if (def_.x != kDefault && def_.y != kDefault) {
        move(units_.X(def_.x), units_.Y(def_.y));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    // OpenWindow comes first in the owner's queue, before anything showing the window raises.
    Raise(EventCode::OpenWindow, 0);
}

// The MAXIMIZED flag is honoured only here, when the window is first shown, not in Build.
void WindowWidget::ShowWindow() {
    if (def_.flags & MAXIMIZED) showMaximized();
    else show();
}

// Creates the Qt object for one definition and records it under its feq. A parent is looked up
// among controls already built, so definitions must list parents before children. Controls are
// children of the client area or toolbar and are positioned absolutely; groups, sheets and tabs
// act as parents only for visibility and radio grouping.
void WindowWidget::BuildControl(const ControlDef& def) {
    Control control;
    control.def = &def;
    control.hidden = def.flags & HIDE;
    control.disabled = def.flags & DISABLE;
    control.read_only = def.flags & READONLY;
    const int32_t feq = def.feq;
    // A parent feq of 0 means the control has no parent.
    Control* parent = def.parent ? FindControl(def.parent) : nullptr;
    QWidget* host = client_;
    if (parent && parent->def->kind == ControlKind::Toolbar) host = toolbar_;
    const Picture picture = PictureOf(def);

    switch (def.kind) {
        case ControlKind::Prompt: {
            control.widget = new QLabel(LabelText(def.text), host);
            break;
        }
        case ControlKind::String: {
            auto* label = new QLabel(LabelText(def.text), host);
            // Centre takes precedence over right, and number pictures right-align even without the
            // flag.
            if (def.flags & CENTER) label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            else if ((def.flags & RIGHT) || picture.kind == PictureKind::Number) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            control.widget = label;
            break;
        }
        case ControlKind::Entry: {
            auto* edit = new QLineEdit(host);
            // The picture limits how many characters can be typed when it gives a positive length.
            if (int max = MaxInputLength(picture); max > 0) edit->setMaxLength(max);
            if (def.flags & PASSWORD) edit->setEchoMode(QLineEdit::Password);
            if (picture.kind == PictureKind::Number) edit->setAlignment(Qt::AlignRight);
            // editingFinished fires on Enter and on focus loss. The modified flag, which SetValues
            // clears, restricts Accepted to user edits and raises it once per edit.
            connect(edit, &QLineEdit::editingFinished, this, [this, feq, edit] {
                if (programmatic_ || !edit->isModified()) return;
                edit->setModified(false);
                Raise(EventCode::Accepted, feq);
            });
            control.widget = edit;
            break;
        }
        case ControlKind::Text: {
            auto* text = new QPlainTextEdit(host);
            control.widget = text;
            break;
        }
        case ControlKind::Button: {
            QAbstractButton* button = nullptr;
            // Toolbar children and icon-only buttons use QToolButton. FLAT makes tool buttons
            // auto-raise and push buttons flat.
            if (host == toolbar_ || (def.flags & ICON_ONLY)) {
                auto* tool = new QToolButton(host);
                tool->setAutoRaise(def.flags & FLAT);
                if (*def.text && !(def.flags & ICON_ONLY)) tool->setText(FromAnsi(def.text));
                button = tool;
            } else {
                auto* push = new QPushButton(FromAnsi(def.text), host);
                push->setFlat(def.flags & FLAT);
                push->setAutoDefault(false);
                button = push;
            }
            // A standard icon takes precedence over a named one, and a null icon leaves the button
            // without one.
            QIcon icon = def.standard_icon ? StandardIcon(def.standard_icon) : IconByName(def.icon);
            if (!icon.isNull()) button->setIcon(icon);
            // A toolbar button with text and no icon shows its text only.
            if (host == toolbar_ && *def.text && !(def.flags & ICON_ONLY) && icon.isNull()) {
                static_cast<QToolButton*>(button)->setToolButtonStyle(Qt::ToolButtonTextOnly);
            }
            connect(button, &QAbstractButton::clicked, this, [this, feq] { Press(feq); });
            control.widget = button;
            break;
        }
        case ControlKind::Group:
        case ControlKind::Option: {
            auto* box = new QGroupBox(LabelText(def.text), host);
            // An option with no caption loses its frame, leaving only its radio buttons visible.
            if (!*def.text && def.kind == ControlKind::Option) box->setFlat(true), box->setStyleSheet("QGroupBox{border:0}");
            control.widget = box;
            if (def.kind == ControlKind::Option) {
                // The group makes its radios mutually exclusive; SetValues lifts this briefly to
                // clear them all.
                control.buttons = new QButtonGroup(this);
                control.buttons->setExclusive(true);
            }
            break;
        }
        case ControlKind::Radio: {
            auto* radio = new QRadioButton(FromAnsi(def.text), host);
            // A radio joins the exclusive group only when its parent is an Option.
            if (parent && parent->buttons) parent->buttons->addButton(radio);
            // A click reports Accepted on the parent Option, not on the radio, because the option
            // carries the chosen value.
            const int32_t option = def.parent;
            connect(radio, &QRadioButton::clicked, this, [this, option] {
                if (!programmatic_) Raise(EventCode::Accepted, option);
            });
            control.widget = radio;
            break;
        }
        case ControlKind::Check: {
            auto* check = new QCheckBox(FromAnsi(def.text), host);
            connect(check, &QCheckBox::clicked, this, [this, feq] {
                if (!programmatic_) Raise(EventCode::Accepted, feq);
            });
            control.widget = check;
            break;
        }
        case ControlKind::Spin: {
            auto* spin = new PictureSpinBox(picture, host);
            // shown caches the text last set or accepted, so leaving the box without changing it
            // raises nothing. The control is looked up again at call time because it is stored
            // only when BuildControl finishes.
            connect(spin, &QSpinBox::editingFinished, this, [this, feq, spin] {
                Control* self = FindControl(feq);
                if (programmatic_ || !self) return;
                const std::string now = ToAnsi(spin->text());
                if (now == self->shown) return;
                self->shown = now;
                Raise(EventCode::Accepted, feq);
            });
            control.widget = spin;
            break;
        }
        case ControlKind::DropList: {
            auto* combo = new QComboBox(host);
            // stored runs parallel to the combo's rows: combo index i maps to stored[i], which
            // ValueOf returns and SetValues matches against.
            for (const auto& [shown, stored] : DropChoices(def.value)) {
                combo->addItem(FromAnsi(shown));
                control.stored.push_back(stored);
            }
            // activated fires only for user choices. Both events are sent, the selection first.
            connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, feq](int) {
                if (programmatic_) return;
                Raise(EventCode::NewSelection, feq);
                Raise(EventCode::Accepted, feq);
            });
            control.widget = combo;
            break;
        }
        case ControlKind::List: {
            auto* list = new QTreeWidget(host);
            list->setRootIsDecorated(false);
            list->setUniformRowHeights(true);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            // Without a parseable format, the list keeps Qt's default single column.
            if (auto columns = ParseListFormat(def.value ? def.value : "")) {
                list->setColumnCount(static_cast<int>(columns->size()));
                QStringList headings;
                for (const auto& column : *columns) headings << FromAnsi(column.heading);
                list->setHeaderLabels(headings);
                for (size_t i = 0; i < columns->size(); ++i) {
                    list->setColumnWidth(static_cast<int>(i), units_.X((*columns)[i].width));
                }
            }
            // Selection changes made while programmatic_ is set, as in SetListRows, are not
            // reported. Double clicks are always reported as an alert key.
            connect(list, &QTreeWidget::currentItemChanged, this, [this, feq] {
                if (!programmatic_) Raise(EventCode::NewSelection, feq);
            });
            connect(list, &QTreeWidget::itemDoubleClicked, this, [this, feq] {
                Raise(EventCode::AlertKey, feq, KEY_MOUSE_LEFT2);
            });
            control.widget = list;
            break;
        }
        case ControlKind::Sheet: {
            auto* sheet = new QTabWidget(host);
            // Visibility is recomputed even for programmatic switches. The controls on the pages
            // are siblings on the client area and follow the current tab only through
            // UpdateVisibility.
            connect(sheet, &QTabWidget::currentChanged, this, [this, feq] {
                UpdateVisibility();
                if (!programmatic_) Raise(EventCode::NewSelection, feq);
            });
            control.widget = sheet;
            break;
        }
        case ControlKind::Tab: {
            // A tab outside a sheet gets no widget. The page is created without a parent, and
            // addTab hands it to the sheet.
            if (parent && parent->def->kind == ControlKind::Sheet) {
                auto* page = new QWidget();
                static_cast<QTabWidget*>(parent->widget)->addTab(page, LabelText(def.text));
                control.widget = page;
            }
            break;
        }
        case ControlKind::Panel:
        case ControlKind::Box: {
            auto* frame = new QFrame(host);
            frame->setFrameStyle(def.kind == ControlKind::Panel ? (QFrame::Panel | QFrame::Sunken) : QFrame::Box);
            control.widget = frame;
            break;
        }
        case ControlKind::Progress: {
            auto* bar = new QProgressBar(host);
            bar->setRange(0, 100);
            bar->setTextVisible(false);
            control.widget = bar;
            break;
        }
        // These widgets were already created in Build; their definitions serve only as parents
        // here.
        case ControlKind::MenuBar:
        case ControlKind::Toolbar:
            break;
        case ControlKind::Menu: {
            // A submenu goes into its parent menu, and a top-level menu goes on the menu bar if
            // one exists. Its menu action stands for it in SetText, SetHidden and SetDisabled.
            auto* menu = new QMenu(FromAnsi(def.text), this);
            if (parent && parent->def->kind == ControlKind::Menu && parent->action) {
                static_cast<QMenu*>(parent->action->menu())->addMenu(menu);
            } else if (menu_bar_) {
                menu_bar_->addMenu(menu);
            }
            control.action = menu->menuAction();
            break;
        }
        case ControlKind::Item:
        case ControlKind::Separator: {
            // Items need a parent that has a menu; otherwise nothing is created and the control
            // has neither a widget nor an action.
            QMenu* menu = parent && parent->action ? parent->action->menu() : nullptr;
            if (!menu) break;
            if (def.kind == ControlKind::Separator) {
                control.action = menu->addSeparator();
            } else {
                control.action = menu->addAction(FromAnsi(def.text));
                // The message shows as the status tip while the item is highlighted.
                control.action->setStatusTip(FromAnsi(def.message));
                connect(control.action, &QAction::triggered, this, [this, feq] { Press(feq); });
            }
            break;
        }
    }
    // The filter routes focus and key events to eventFilter, and the feq property lets eventFilter
    // map the widget back to its control.
    if (control.widget) {
        if (*def.tip) control.widget->setToolTip(FromAnsi(def.tip));
        control.widget->installEventFilter(this);
        control.widget->setProperty("feq", feq);
    }
    controls_[feq] = control;
    order_.push_back(feq);
}

// Applies geometry and the enabled and read-only states. SetReadOnly calls this again, so geometry
// is also reset from the definition then. A kDefault width or height takes the widget's size hint,
// and tabs are skipped because the sheet lays out its pages.
void WindowWidget::PlaceControl(Control& control) {
    const ControlDef& def = *control.def;
    if (!control.widget || def.kind == ControlKind::Tab) return;
    const QSize hint = control.widget->sizeHint();
    const int w = def.w == kDefault ? hint.width() : units_.X(def.w);
    const int h = def.h == kDefault ? hint.height() : units_.Y(def.h);
    control.widget->setGeometry(units_.X(def.x), units_.Y(def.y), w, h);
    // Raising in call order stacks later controls above earlier ones.
    control.widget->raise();
    control.widget->setEnabled(!control.disabled);
    if (auto* edit = qobject_cast<QLineEdit*>(control.widget)) edit->setReadOnly(control.read_only);
    if (auto* text = qobject_cast<QPlainTextEdit*>(control.widget)) text->setReadOnly(control.read_only);
    if (auto* spin = qobject_cast<QSpinBox*>(control.widget)) spin->setReadOnly(control.read_only);
}

// Walks up the parent chain. Any hidden ancestor hides the control, and so does any Tab ancestor
// that is not its sheet's current page. For a field on the second tab while the first is current,
// the Tab check returns false. A parent feq that is not found ends the walk as shown.
bool WindowWidget::ShownByParents(const Control& control) const {
    int32_t parent_feq = control.def->parent;
    while (parent_feq != 0) {
        auto it = controls_.find(parent_feq);
        if (it == controls_.end()) return true;
        const Control& parent = it->second;
        if (parent.hidden) return false;
        if (parent.def->kind == ControlKind::Tab) {
            auto sheet = controls_.find(parent.def->parent);
            if (sheet != controls_.end() && sheet->second.widget) {
                auto* tabs = static_cast<QTabWidget*>(sheet->second.widget);
                if (tabs->currentWidget() != parent.widget) return false;
            }
        }
        parent_feq = parent.def->parent;
    }
    return true;
}

// Recomputes every control, because one change can affect all the descendants of a control.
void WindowWidget::UpdateVisibility() {
    for (auto& [feq, control] : controls_) {
        const bool shown = !control.hidden && ShownByParents(control);
        // Menu actions use only their own hidden flag.
        if (control.action) control.action->setVisible(!control.hidden);
        // Tab pages are shown and hidden by their sheet, not here.
        if (!control.widget || control.def->kind == ControlKind::Tab) continue;
        control.widget->setVisible(shown);
    }
}

// Events carry the window id so the owner can tell windows apart. Accepted events from
// value-bearing kinds snapshot the current value when raised, so the owner sees the value as it
// was when the event happened.
void WindowWidget::Raise(EventCode code, int32_t feq, int32_t key) {
    Event event{code, feq, id_, key};
    if (code == EventCode::Accepted) {
        if (Control* control = FindControl(feq)) {
            switch (control->def->kind) {
                case ControlKind::Entry:
                case ControlKind::Text:
                case ControlKind::Option:
                case ControlKind::Check:
                case ControlKind::Spin:
                case ControlKind::DropList:
                    event.has_value = true;
                    event.value = ValueOf(feq);
                    break;
                default: break;
            }
        }
    }
    PostEvent(event, owner_thread_);
}

// Buttons and menu items share this path. A standard action is handled inside the window and
// raises no Accepted.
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
    // Clipboard actions act on whichever widget has application focus, and only when it is a line
    // edit or plain text edit; any other focus does nothing.
    QWidget* focus = QApplication::focusWidget();
    auto* edit = qobject_cast<QLineEdit*>(focus);
    auto* text = qobject_cast<QPlainTextEdit*>(focus);
    switch (standard) {
        // Close only asks the owner, the same way the title-bar close does.
        case STD_CLOSE: Raise(EventCode::CloseWindow, 0); break;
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

// Pushes values from the owner into controls. programmatic_ stays set for the whole batch, so the
// handlers built in BuildControl raise nothing. Unknown feqs and kinds without a value are
// skipped.
void WindowWidget::SetValues(const std::vector<std::pair<int32_t, std::string>>& values) {
    programmatic_ = true;
    for (const auto& [feq, text] : values) {
        Control* control = FindControl(feq);
        if (!control) continue;
        QWidget* widget = control->widget;
        switch (control->def->kind) {
            case ControlKind::Entry: {
                auto* edit = static_cast<QLineEdit*>(widget);
                edit->setText(FromAnsi(text));
                // Cleared so the edit handler does not take this text as a user edit.
                edit->setModified(false);
                break;
            }
            case ControlKind::String: static_cast<QLabel*>(widget)->setText(FromAnsi(text)); break;
            case ControlKind::Text: {
                auto* edit = static_cast<QPlainTextEdit*>(widget);
                edit->setPlainText(FromAnsi(text));
                edit->document()->setModified(false);
                break;
            }
            case ControlKind::Option: {
                // The radio whose value matches after trimming is checked; if several match, the
                // last one wins.
                const std::string wanted = TrimRight(text);
                QAbstractButton* match = nullptr;
                for (auto& [radio_feq, radio] : controls_) {
                    if (radio.def->kind == ControlKind::Radio && radio.def->parent == feq &&
                        TrimRight(radio.def->value) == wanted) {
                        match = static_cast<QAbstractButton*>(radio.widget);
                    }
                }
                if (match) {
                    match->setChecked(true);
                } else if (control->buttons) {
                    // An exclusive group keeps one button checked, so exclusivity is lifted to
                    // clear every radio when nothing matches.
                    control->buttons->setExclusive(false);
                    for (QAbstractButton* b : control->buttons->buttons()) b->setChecked(false);
                    control->buttons->setExclusive(true);
                }
                break;
            }
            case ControlKind::Check:
                // The box is checked only when the text equals the checked value; anything else,
                // including the unchecked value, unchecks it.
                static_cast<QCheckBox*>(widget)->setChecked(TrimRight(text) == CheckValues(control->def->value).first);
                break;
            case ControlKind::Spin: {
                auto* spin = static_cast<QSpinBox*>(widget);
                // The text is converted to a number, which QSpinBox then limits to the picture's
                // range.
                spin->setValue(static_cast<int>(Value::Text(text).AsNumber()));
                // Caching the shown text keeps the next editingFinished from reporting this value
                // as a change.
                control->shown = ToAnsi(spin->text());
                break;
            }
            case ControlKind::DropList: {
                auto* combo = static_cast<QComboBox*>(widget);
                const std::string wanted = TrimRight(text);
                // If no stored value matches, the current row stays as it was.
                for (size_t i = 0; i < control->stored.size(); ++i) {
                    if (control->stored[i] == wanted) combo->setCurrentIndex(static_cast<int>(i));
                }
                break;
            }
            case ControlKind::Progress:
                static_cast<QProgressBar*>(widget)->setValue(static_cast<int>(Value::Text(text).AsNumber()));
                break;
            case ControlKind::Sheet: {
                auto* sheet = static_cast<QTabWidget*>(widget);
                // Sheet values are 1-based tab numbers, so "2" selects index 1; out-of-range
                // numbers are ignored.
                const int index = static_cast<int>(Value::Text(text).AsNumber()) - 1;
                if (index >= 0 && index < sheet->count()) sheet->setCurrentIndex(index);
                break;
            }
            default: break;
        }
    }
    programmatic_ = false;
}

// Reads a control's value as text; an unknown feq gives an empty string.
std::string WindowWidget::ValueOf(int32_t feq) {
    Control* control = FindControl(feq);
    if (!control) return {};
    QWidget* widget = control->widget;
    switch (control->def->kind) {
        case ControlKind::Entry: return ToAnsi(static_cast<QLineEdit*>(widget)->text());
        case ControlKind::String: return ToAnsi(static_cast<QLabel*>(widget)->text());
        case ControlKind::Text: return ToAnsi(static_cast<QPlainTextEdit*>(widget)->toPlainText());
        case ControlKind::Option: {
            for (auto& [radio_feq, radio] : controls_) {
                if (radio.def->kind == ControlKind::Radio && radio.def->parent == feq &&
                    static_cast<QRadioButton*>(radio.widget)->isChecked()) {
                    // The first checked radio under this option supplies its defined value; if
                    // none is checked, the result is empty.
                    return radio.def->value;
                }
            }
            return {};
        }
        case ControlKind::Check: {
            auto values = CheckValues(control->def->value);
            return static_cast<QCheckBox*>(widget)->isChecked() ? values.first : values.second;
        }
        // Returns the plain integer, not the picture-formatted text that the box displays.
        case ControlKind::Spin: return std::to_string(static_cast<QSpinBox*>(widget)->value());
        case ControlKind::DropList: {
            const int index = static_cast<QComboBox*>(widget)->currentIndex();
            // An index outside the stored list, including -1 for no selection, gives an empty
            // string.
            return index >= 0 && static_cast<size_t>(index) < control->stored.size() ? control->stored[static_cast<size_t>(index)] : std::string();
        }
        case ControlKind::Progress: return std::to_string(static_cast<QProgressBar*>(widget)->value());
        // Sheet positions are 1-based to match SetValues; lists give 0 when no row is selected.
        case ControlKind::Sheet: return std::to_string(static_cast<QTabWidget*>(widget)->currentIndex() + 1);
        case ControlKind::List: return std::to_string(ListSelection(feq));
        default: return TextOf(feq);
    }
}

// Changes a control's caption. Menu actions take the text unchanged, label-like widgets strip
// shortcut marks, and value-only kinds fall back to SetValues, so SetText on an Entry sets its
// contents.
void WindowWidget::SetText(int32_t feq, const std::string& text) {
    Control* control = FindControl(feq);
    if (!control) return;
    const QString value = FromAnsi(text);
    if (control->action) {
        control->action->setText(value);
        return;
    }
    switch (control->def->kind) {
        case ControlKind::Prompt:
        case ControlKind::String: static_cast<QLabel*>(control->widget)->setText(LabelText(text.c_str())); break;
        case ControlKind::Button: static_cast<QAbstractButton*>(control->widget)->setText(value); break;
        case ControlKind::Group:
        case ControlKind::Option: static_cast<QGroupBox*>(control->widget)->setTitle(LabelText(text.c_str())); break;
        case ControlKind::Radio:
        case ControlKind::Check: static_cast<QAbstractButton*>(control->widget)->setText(value); break;
        case ControlKind::Tab: {
            Control* sheet = FindControl(control->def->parent);
            if (sheet) {
                auto* tabs = static_cast<QTabWidget*>(sheet->widget);
                // The tab is located by its page widget, then its text is set at that page's
                // current index.
                tabs->setTabText(tabs->indexOf(control->widget), LabelText(text.c_str()));
            }
            break;
        }
        default: SetValues({{feq, text}}); break;
    }
}

// Returns the caption side of a control; kinds without a caption handled here report their value
// through ValueOf.
std::string WindowWidget::TextOf(int32_t feq) {
    Control* control = FindControl(feq);
    if (!control) return {};
    if (control->action) return ToAnsi(control->action->text());
    switch (control->def->kind) {
        case ControlKind::Prompt: return ToAnsi(static_cast<QLabel*>(control->widget)->text());
        case ControlKind::Button:
        case ControlKind::Radio:
        case ControlKind::Check: return ToAnsi(static_cast<QAbstractButton*>(control->widget)->text());
        case ControlKind::Group:
        case ControlKind::Option: return ToAnsi(static_cast<QGroupBox*>(control->widget)->title());
        case ControlKind::Tab: {
            Control* sheet = FindControl(control->def->parent);
            if (!sheet) return {};
            auto* tabs = static_cast<QTabWidget*>(sheet->widget);
            return ToAnsi(tabs->tabText(tabs->indexOf(control->widget)));
        }
        default: return ValueOf(feq);
    }
}

void WindowWidget::SetCaption(const std::string& caption) { setWindowTitle(FromAnsi(caption)); }
std::string WindowWidget::Caption() const { return ToAnsi(windowTitle()); }

// Visibility is recomputed for all controls, because children of this one may change too.
void WindowWidget::SetHidden(int32_t feq, bool hidden) {
    if (Control* control = FindControl(feq)) {
        control->hidden = hidden;
        UpdateVisibility();
    }
}

// The disabled state is also stored so that PlaceControl reapplies it.
void WindowWidget::SetDisabled(int32_t feq, bool disabled) {
    Control* control = FindControl(feq);
    if (!control) return;
    control->disabled = disabled;
    if (control->widget) control->widget->setEnabled(!disabled);
    if (control->action) control->action->setEnabled(!disabled);
}

// The flag is stored and reapplied through PlaceControl, which also resets the control's geometry
// from its definition.
void WindowWidget::SetReadOnly(int32_t feq, bool read_only) {
    Control* control = FindControl(feq);
    if (!control) return;
    control->read_only = read_only;
    PlaceControl(*control);
}

// Focus moved this way is not under programmatic_, so the focus filter raises Selected for it.
void WindowWidget::SetFocusTo(int32_t feq) {
    if (Control* control = FindControl(feq); control && control->widget) control->widget->setFocus();
}

// Maps a key code, modifiers included, to another code. HandleKey acts only on aliases that target
// Tab or Enter.
void WindowWidget::SetAlias(int32_t key, int32_t as) { aliases_[key] = as; }
void WindowWidget::ClearAliases() { aliases_.clear(); }

// Replaces all rows of a List control; other kinds are ignored. programmatic_ keeps the clear and
// refill from raising NewSelection. selected is 1-based: with 3 rows, 2 selects the second row,
// while 0 or anything above 3 leaves no row current.
void WindowWidget::SetListRows(int32_t feq, const std::vector<std::vector<std::string>>& rows, int32_t selected) {
    Control* control = FindControl(feq);
    if (!control || control->def->kind != ControlKind::List) return;
    auto* list = static_cast<QTreeWidget*>(control->widget);
    programmatic_ = true;
    list->clear();
    auto columns = ParseListFormat(control->def->value ? control->def->value : "");
    for (const auto& row : rows) {
        auto* item = new QTreeWidgetItem(list);
        for (size_t c = 0; c < row.size(); ++c) {
            item->setText(static_cast<int>(c), FromAnsi(row[c]));
            if (columns && c < columns->size()) {
                const char align = (*columns)[c].align;
                // Column alignment comes from the list format: 'R' is right, 'C' is centred and
                // anything else is left. Cells beyond the format's columns keep the default
                // alignment.
                item->setTextAlignment(static_cast<int>(c), align == 'R' ? Qt::AlignRight : align == 'C' ? Qt::AlignHCenter : Qt::AlignLeft);
            }
        }
    }
    if (selected >= 1 && selected <= static_cast<int32_t>(rows.size())) list->setCurrentItem(list->topLevelItem(selected - 1));
    programmatic_ = false;
}

// Gives the 1-based row of the current item, or 0 when there is none or the control is not a list.
int32_t WindowWidget::ListSelection(int32_t feq) const {
    auto it = controls_.find(feq);
    if (it == controls_.end() || it->second.def->kind != ControlKind::List) return 0;
    auto* list = static_cast<QTreeWidget*>(it->second.widget);
    QTreeWidgetItem* item = list->currentItem();
    return item ? list->indexOfTopLevelItem(item) + 1 : 0;
}

// Rows outside 1..count are ignored, which leaves the selection unchanged.
void WindowWidget::SetListSelection(int32_t feq, int32_t row) {
    Control* control = FindControl(feq);
    if (!control || control->def->kind != ControlKind::List) return;
    auto* list = static_cast<QTreeWidget*>(control->widget);
    if (row >= 1 && row <= list->topLevelItemCount()) {
        programmatic_ = true;
        list->setCurrentItem(list->topLevelItem(row - 1));
        programmatic_ = false;
    }
}

// Disables the whole window, and all its controls with it.
void WindowWidget::SetOwnerDisabled(bool disabled) { setEnabled(!disabled); }

// Reports the window position and the client-area size, in the same terms ApplyPlacement takes
// them back.
WindowPlacement WindowWidget::Placement() const {
    WindowPlacement placement;
    placement.x = x();
    placement.y = y();
    placement.w = client_->width();
    placement.h = client_->height();
    placement.maximized = isMaximized();
    placement.minimized = isMinimized();
    if (placement.maximized || placement.minimized) {
        // The size the window has again when it is restored, not the screen it fills now.
        const QRect normal = normalGeometry();
        if (normal.isValid()) {
            // extra is what the menu bar and toolbar add beyond the client area. Example: a window
            // of 800x600 with a client of 800x560 gives extra 0x40, so a normal geometry of
            // 640x480 is stored as 640x440.
            const QSize extra = size() - client_->size();
            placement.w = normal.width() - extra.width();
            placement.h = normal.height() - extra.height();
        }
    }
    return placement;
}

// Size is applied only when with_size is set and the window is resizable, since other windows are
// fixed at their content size.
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
    move(placement.x, placement.y);
    if (with_size && (def_.flags & RESIZABLE)) {
        const QSize extra = size() - client_->size();
        resize(placement.w + extra.width(), placement.h + extra.height());
    }
}

// Returns true when the key is consumed. An alias to Tab moves focus to the next control, and an
// alias to Enter replays a plain Return to the widget that had the key. Aliases to other keys are
// not acted on, and the alert check below uses the pressed code, not its alias.
bool WindowWidget::HandleKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers) {
    const int code = KeyCode(key, modifiers);
    if (code == 0) return false;
    auto alias = aliases_.find(code);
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
    auto* widget = qobject_cast<QWidget*>(watched);
    // Alert keys are checked only on list controls, and they report the list's feq with the
    // pressed code.
    if (widget && qobject_cast<QTreeWidget*>(widget)) {
        for (int32_t alert : alert_keys_) {
            if (alert == code) {
                Raise(EventCode::AlertKey, widget->property("feq").toInt(), code);
                return true;
            }
        }
    }
    return false;
}

// Handles events for every control widget that BuildControl gave the filter; returning true
// swallows the key.
bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
    // Gaining focus reports Selected for the control's feq, read from the property set in
    // BuildControl.
    if (event->type() == QEvent::FocusIn && !programmatic_) {
        Raise(EventCode::Selected, watched->property("feq").toInt());
    } else if (event->type() == QEvent::FocusOut) {
        // Plain text edits have no editingFinished, so a modified document commits on focus loss,
        // once per edit.
        if (auto* text = qobject_cast<QPlainTextEdit*>(watched); text && text->document()->isModified()) {
            text->document()->setModified(false);
            Raise(EventCode::Accepted, watched->property("feq").toInt());
        }
    } else if (event->type() == QEvent::KeyPress && !replaying_key_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(watched, key->key(), key->modifiers())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The event is always ignored, so the window stays open until Destroy hides and deletes it.
void WindowWidget::closeEvent(QCloseEvent* event) {
    // The owner's loop decides whether the window closes.
    event->ignore();
    Raise(EventCode::CloseWindow, 0);
}

// Activation changes report GainFocus or LoseFocus with feq 0, which stands for the window itself.
void WindowWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        Raise(isActiveWindow() ? EventCode::GainFocus : EventCode::LoseFocus, 0);
    }
    QWidget::changeEvent(event);
}

}  // namespace window
