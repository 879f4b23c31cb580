#include "framework/window/qt/control_kinds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <utility>
#include <vector>

#include "framework/window/model/list_format.h"
#include "framework/window/qt/ansi_text.h"
#include "framework/window/qt/browse_list.h"
#include "framework/window/qt/icons.h"
#include "framework/window/qt/window_widget.h"

namespace window {

namespace {

// ---- Shared by several kinds ------------------------------------------------------------------

// A label shows "&" as the mark of a shortcut: drop the mark, keep a doubled "&&" as one "&".
QString LabelText(const std::string& text) {
    QString out;
    const QString in = FromAnsi(text);
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            if (i + 1 < in.size() && in[i + 1] == '&')
                out += '&';
            else
                continue;
            ++i;
            continue;
        }
        out += in[i];
    }
    return out;
}

std::string FormatWithPicture(const ControlDef& def, const Value& value) {
    return FormatValue(PictureOf(def), value);
}
std::string PlainText(const ControlDef&, const Value& value) {
    return TrimRight(value.AsText());
}
std::optional<Value> ParseWithPicture(const ControlDef& def, const std::string& held) {
    return ParseInput(PictureOf(def), held);
}
std::optional<Value> ParseNumber(const ControlDef&, const std::string& held) {
    return Value::Number(Value::Text(held).AsNumber());
}
std::optional<Value> ParseText(const ControlDef&, const std::string& held) {
    return Value::Text(held);
}
int AsInt(const std::string& text) {
    return static_cast<int>(Value::Text(text).AsNumber());
}

template <typename W>
W* As(const WindowControl& control) {
    return static_cast<W*>(control.widget);
}

// Buttons, radios and check boxes: their caption.
void SetButtonText(WindowWidget&, WindowControl& control, const std::string& text) {
    As<QAbstractButton>(control)->setText(FromAnsi(text));
}
std::string ButtonText(WindowWidget&, WindowControl& control) {
    return ToAnsi(As<QAbstractButton>(control)->text());
}

// Labels: prompts and strings.
void SetLabelText(WindowWidget&, WindowControl& control, const std::string& text) {
    As<QLabel>(control)->setText(LabelText(text));
}
std::string LabelOf(WindowWidget&, WindowControl& control) {
    return ToAnsi(As<QLabel>(control)->text());
}

// Groups and options: their title.
void SetGroupTitle(WindowWidget&, WindowControl& control, const std::string& text) {
    As<QGroupBox>(control)->setTitle(LabelText(text));
}
std::string GroupTitle(WindowWidget&, WindowControl& control) {
    return ToAnsi(As<QGroupBox>(control)->title());
}

// Menus and items: their action's text.
void SetActionText(WindowWidget&, WindowControl& control, const std::string& text) {
    if (control.action) control.action->setText(FromAnsi(text));
}
std::string ActionText(WindowWidget&, WindowControl& control) {
    return control.action ? ToAnsi(control.action->text()) : std::string();
}

// Raises Accepted when a text box that was changed loses the focus.
class AcceptOnLeave : public QObject {
public:
    AcceptOnLeave(WindowWidget& window, int32_t feq, QPlainTextEdit* text)
        : QObject(text), window_(window), feq_(feq), text_(text) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && text_->document()->isModified()) {
            text_->document()->setModified(false);
            window_.Raise(EventCode::Accepted, feq_);
        }
        return false;
    }

private:
    WindowWidget& window_;
    int32_t feq_;
    QPlainTextEdit* text_;
};

// A spin box whose text follows the control's picture ("N3b": 0 shows blank).
class PictureSpinBox : public QSpinBox {
public:
    PictureSpinBox(const Picture& picture, QWidget* parent) : QSpinBox(parent), picture_(picture) {
        const int digits = picture.kind == PictureKind::Number ? std::min(picture.width, 9) : 9;
        const int top = static_cast<int>(std::pow(10, digits)) - 1;
        setRange(picture.minus ? -top : 0, top);
    }

protected:
    QString textFromValue(int value) const override {
        return FromAnsi(FormatValue(picture_, Value::Number(value)));
    }
    int valueFromText(const QString& text) const override {
        auto value = ParseInput(picture_, ToAnsi(text));
        return value ? static_cast<int>(value->AsNumber()) : 0;
    }
    QValidator::State validate(QString& text, int&) const override {
        if (text.trimmed().isEmpty()) return QValidator::Acceptable;
        return ParseInput(picture_, ToAnsi(text)) ? QValidator::Acceptable
                                                  : QValidator::Intermediate;
    }

private:
    Picture picture_;
};

// "Yes|#Yes|No|#No": shown text, then "#" and the stored value; without "#" both are the same.
std::vector<std::pair<std::string, std::string>> DropChoices(const char* spec) {
    std::vector<std::pair<std::string, std::string>> choices;
    std::string all = spec ? spec : "";
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= all.size()) {
        const size_t bar = all.find('|', start);
        parts.push_back(
            all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty() && all.empty()) break;
        if (!parts[i].empty() && parts[i][0] == '#') continue;
        std::string stored = parts[i];
        if (i + 1 < parts.size() && !parts[i + 1].empty() && parts[i + 1][0] == '#')
            stored = parts[i + 1].substr(1);
        choices.emplace_back(parts[i], stored);
    }
    return choices;
}

// "true|false" as stored; "1|0" when the definition gives none.
std::pair<std::string, std::string> CheckValues(const char* spec) {
    std::string all = spec && *spec ? spec : "1|0";
    const size_t bar = all.find('|');
    if (bar == std::string::npos) return {all, ""};
    return {all.substr(0, bar), all.substr(bar + 1)};
}

// ---- Prompt, String ---------------------------------------------------------------------------

// A prompt given a width and height wraps its words inside that box, from its top line; one
// without takes the size of its text.
void BuildPrompt(WindowWidget&, WindowControl& control, QWidget* host) {
    auto* label = new QLabel(LabelText(control.def->text), host);
    if (control.def->w != kDefault && control.def->h != kDefault) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    control.widget = label;
}
void PromptNames(WindowControl& control, QWidget* next) {
    As<QLabel>(control)->setBuddy(next);
}

void BuildString(WindowWidget&, WindowControl& control, QWidget* host) {
    const ControlDef& def = *control.def;
    auto* label = new QLabel(LabelText(def.text), host);
    if (def.flags & CENTER)
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else if ((def.flags & RIGHT) || PictureOf(def).kind == PictureKind::Number)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    control.widget = label;
}
void PutString(WindowWidget&, WindowControl& control, const std::string& text) {
    As<QLabel>(control)->setText(FromAnsi(text));
}

// ---- Entry ------------------------------------------------------------------------------------

void BuildEntry(WindowWidget& window, WindowControl& control, QWidget* host) {
    const ControlDef& def = *control.def;
    const Picture picture = PictureOf(def);
    auto* edit = new QLineEdit(host);
    if (int max = MaxInputLength(picture); max > 0) edit->setMaxLength(max);
    if (def.flags & PASSWORD) edit->setEchoMode(QLineEdit::Password);
    if (picture.kind == PictureKind::Number) edit->setAlignment(Qt::AlignRight);
    const int32_t feq = def.feq;
    QObject::connect(edit, &QLineEdit::editingFinished, &window, [&window, feq, edit] {
        if (window.Programmatic() || !edit->isModified()) return;
        edit->setModified(false);
        window.Raise(EventCode::Accepted, feq);
    });
    control.widget = edit;
}
void PutEntry(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* edit = As<QLineEdit>(control);
    edit->setText(FromAnsi(text));
    edit->setModified(false);
}
std::string ReadEntry(WindowWidget&, WindowControl& control) {
    return ToAnsi(As<QLineEdit>(control)->text());
}
void EntryReadOnly(WindowControl& control, bool read_only) {
    As<QLineEdit>(control)->setReadOnly(read_only);
}
bool EnterEntry(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* edit = As<QLineEdit>(control);
    if (edit->isReadOnly()) return false;
    edit->setFocus();
    edit->selectAll();
    edit->insert(FromAnsi(text));  // as typed: the entry is marked modified
    emit edit->editingFinished();
    return true;
}

// ---- Text -------------------------------------------------------------------------------------

void BuildText(WindowWidget& window, WindowControl& control, QWidget* host) {
    auto* text = new QPlainTextEdit(host);
    text->installEventFilter(new AcceptOnLeave(window, control.def->feq, text));
    control.widget = text;
}
void PutText(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* edit = As<QPlainTextEdit>(control);
    edit->setPlainText(FromAnsi(text));
    edit->document()->setModified(false);
}
std::string ReadText(WindowWidget&, WindowControl& control) {
    return ToAnsi(As<QPlainTextEdit>(control)->toPlainText());
}
void TextReadOnly(WindowControl& control, bool read_only) {
    As<QPlainTextEdit>(control)->setReadOnly(read_only);
}
bool EnterText(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* box = As<QPlainTextEdit>(control);
    if (box->isReadOnly()) return false;
    box->setFocus();
    box->setPlainText(FromAnsi(text));
    box->document()->setModified(true);
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(box, &out);
    return true;
}

// ---- Button -----------------------------------------------------------------------------------

void BuildButton(WindowWidget& window, WindowControl& control, QWidget* host) {
    const ControlDef& def = *control.def;
    const bool in_toolbar = host != window.client();
    QAbstractButton* button = nullptr;
    if (in_toolbar || (def.flags & ICON_ONLY)) {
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
    // A button that shows its icon alone is still announced by its text, or else its tip.
    if (def.flags & ICON_ONLY) button->setAccessibleName(FromAnsi(*def.text ? def.text : def.tip));
    const QIcon icon = def.standard_icon ? StandardIcon(def.standard_icon) : IconByName(def.icon);
    if (!icon.isNull()) button->setIcon(icon);
    if (in_toolbar && *def.text && !(def.flags & ICON_ONLY) && icon.isNull()) {
        static_cast<QToolButton*>(button)->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    const int32_t feq = def.feq;
    QObject::connect(button, &QAbstractButton::clicked, &window,
                     [&window, feq] { window.Press(feq); });
    control.widget = button;
}

// ---- Group, Option, Radio ---------------------------------------------------------------------

void BuildGroup(WindowWidget&, WindowControl& control, QWidget* host) {
    control.widget = new QGroupBox(LabelText(control.def->text), host);
}

void BuildOption(WindowWidget& window, WindowControl& control, QWidget* host) {
    auto* box = new QGroupBox(LabelText(control.def->text), host);
    if (!*control.def->text) {
        box->setFlat(true);
        box->setStyleSheet("QGroupBox{border:0}");
    }
    control.widget = box;
    control.buttons = new QButtonGroup(&window);
    control.buttons->setExclusive(true);
}
// The radio of the option whose stored value is `value`; null when none has it.
QAbstractButton* RadioOf(WindowWidget& window, const WindowControl& option,
                         const std::string& value) {
    const std::string wanted = TrimRight(value);
    QAbstractButton* match = nullptr;
    for (WindowControl* radio : window.Children(option.def->feq)) {
        if (radio->def->kind == ControlKind::Radio && TrimRight(radio->def->value) == wanted) {
            match = static_cast<QAbstractButton*>(radio->widget);
        }
    }
    return match;
}
void PutOption(WindowWidget& window, WindowControl& control, const std::string& text) {
    if (QAbstractButton* match = RadioOf(window, control, text)) {
        match->setChecked(true);
    } else if (control.buttons) {
        control.buttons->setExclusive(false);
        for (QAbstractButton* b : control.buttons->buttons()) b->setChecked(false);
        control.buttons->setExclusive(true);
    }
}
std::string ReadOption(WindowWidget& window, WindowControl& control) {
    for (WindowControl* radio : window.Children(control.def->feq)) {
        if (radio->def->kind == ControlKind::Radio &&
            static_cast<QAbstractButton*>(radio->widget)->isChecked()) {
            return radio->def->value;
        }
    }
    return {};
}
bool EnterOption(WindowWidget& window, WindowControl& control, const std::string& text) {
    QAbstractButton* radio = RadioOf(window, control, text);
    if (!radio || !radio->isEnabled() || !radio->isVisible()) return false;
    radio->click();
    return true;
}

void BuildRadio(WindowWidget& window, WindowControl& control, QWidget* host) {
    auto* radio = new QRadioButton(FromAnsi(control.def->text), host);
    const int32_t option = control.def->parent;
    if (WindowControl* parent = window.FindControl(option); parent && parent->buttons)
        parent->buttons->addButton(radio);
    QObject::connect(radio, &QRadioButton::clicked, &window, [&window, option] {
        if (!window.Programmatic()) window.Raise(EventCode::Accepted, option);
    });
    control.widget = radio;
}

// ---- Check ------------------------------------------------------------------------------------

void BuildCheck(WindowWidget& window, WindowControl& control, QWidget* host) {
    auto* check = new QCheckBox(FromAnsi(control.def->text), host);
    const int32_t feq = control.def->feq;
    QObject::connect(check, &QCheckBox::clicked, &window, [&window, feq] {
        if (!window.Programmatic()) window.Raise(EventCode::Accepted, feq);
    });
    control.widget = check;
}
void PutCheck(WindowWidget&, WindowControl& control, const std::string& text) {
    As<QCheckBox>(control)->setChecked(TrimRight(text) == CheckValues(control.def->value).first);
}
std::string ReadCheck(WindowWidget&, WindowControl& control) {
    auto values = CheckValues(control.def->value);
    return As<QCheckBox>(control)->isChecked() ? values.first : values.second;
}
bool EnterCheck(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* check = As<QCheckBox>(control);
    const auto values = CheckValues(control.def->value);
    const std::string wanted = TrimRight(text);
    if (!check->isEnabled() || (wanted != values.first && wanted != values.second)) return false;
    if (check->isChecked() != (wanted == values.first)) check->click();
    return true;
}

// ---- Spin -------------------------------------------------------------------------------------

void BuildSpin(WindowWidget& window, WindowControl& control, QWidget* host) {
    auto* spin = new PictureSpinBox(PictureOf(*control.def), host);
    const int32_t feq = control.def->feq;
    QObject::connect(spin, &QSpinBox::editingFinished, &window, [&window, feq, spin] {
        WindowControl* self = window.FindControl(feq);
        if (window.Programmatic() || !self) return;
        const std::string now = ToAnsi(spin->text());
        if (now == self->shown) return;
        self->shown = now;
        window.Raise(EventCode::Accepted, feq);
    });
    control.widget = spin;
}
std::string FormatSpin(const ControlDef&, const Value& value) {
    return value.AsText();
}
void PutSpin(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* spin = As<QSpinBox>(control);
    spin->setValue(AsInt(text));
    control.shown = ToAnsi(spin->text());
}
std::string ReadSpin(WindowWidget&, WindowControl& control) {
    return std::to_string(As<QSpinBox>(control)->value());
}
// What the box shows: its value through the picture ("b": 0 is an empty box).
std::string SpinText(WindowWidget&, WindowControl& control) {
    return ToAnsi(As<QSpinBox>(control)->text());
}
void SpinReadOnly(WindowControl& control, bool read_only) {
    As<QSpinBox>(control)->setReadOnly(read_only);
}
bool EnterSpin(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* spin = As<QSpinBox>(control);
    if (spin->isReadOnly()) return false;
    spin->setFocus();
    if (auto* line = spin->findChild<QLineEdit*>()) line->setText(FromAnsi(text));
    spin->interpretText();
    emit spin->editingFinished();
    return true;
}

// ---- List -------------------------------------------------------------------------------------

void BuildList(WindowWidget& window, WindowControl& control, QWidget* host) {
    const int32_t feq = control.def->feq;
    auto* list = new BrowseList(window, feq, host);
    if (auto columns = ParseListFormat(control.def->value ? control.def->value : "")) {
        list->setColumnCount(static_cast<int>(columns->size()));
        QStringList headings;
        for (const auto& column : *columns) headings << FromAnsi(column.heading);
        list->setHeaderLabels(headings);
        for (size_t i = 0; i < columns->size(); ++i) {
            const ListColumn& column = (*columns)[i];
            const int c = static_cast<int>(i);
            list->setColumnWidth(c, window.units().X(column.width));
            const char align = column.heading_align;
            list->headerItem()->setTextAlignment(c, (align == 'R'   ? Qt::AlignRight
                                                     : align == 'C' ? Qt::AlignHCenter
                                                                    : Qt::AlignLeft) |
                                                        Qt::AlignVCenter);
        }
        // The columns' indent, in dialog units of the first column that has one.
        for (const auto& column : *columns) {
            if (column.indent > 0) {
                list->setStyleSheet(QString("QTreeView::item{padding-left:%1px;padding-right:%1px}")
                                        .arg(window.units().X(column.indent)));
                break;
            }
        }
    }
    QObject::connect(list, &QTreeWidget::currentItemChanged, &window, [&window, feq] {
        if (!window.Programmatic()) window.Raise(EventCode::NewSelection, feq);
    });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, &window,
                     [&window, feq] { window.Raise(EventCode::AlertKey, feq, KEY_MOUSE_LEFT2); });
    control.widget = list;
}
// Typing into a list: each character as a key press on it (what its locator takes).
bool EnterList(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* list = As<BrowseList>(control);
    if (!list->isEnabled()) return false;
    list->setFocus();
    for (char c : text) {
        const QString typed = FromAnsi(std::string(1, c));
        QKeyEvent press(QEvent::KeyPress, typed.isEmpty() ? 0 : typed[0].toUpper().unicode(),
                        Qt::NoModifier, typed);
        QCoreApplication::sendEvent(list, &press);
    }
    return true;
}
std::string ReadList(WindowWidget&, WindowControl& control) {
    return std::to_string(ListSelection(control));
}

// ---- DropList ---------------------------------------------------------------------------------

void BuildDropList(WindowWidget& window, WindowControl& control, QWidget* host) {
    auto* combo = new QComboBox(host);
    for (const auto& [shown, stored] : DropChoices(control.def->value)) {
        combo->addItem(FromAnsi(shown));
        control.stored.push_back(stored);
    }
    const int32_t feq = control.def->feq;
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), &window,
                     [&window, feq](int) {
                         if (window.Programmatic()) return;
                         window.Raise(EventCode::NewSelection, feq);
                         window.Raise(EventCode::Accepted, feq);
                     });
    control.widget = combo;
}
int StoredIndex(const WindowControl& control, const std::string& value) {
    const std::string wanted = TrimRight(value);
    for (size_t i = 0; i < control.stored.size(); ++i) {
        if (control.stored[i] == wanted) return static_cast<int>(i);
    }
    return -1;
}
void PutDropList(WindowWidget&, WindowControl& control, const std::string& text) {
    if (const int index = StoredIndex(control, text); index >= 0)
        As<QComboBox>(control)->setCurrentIndex(index);
}
std::string ReadDropList(WindowWidget&, WindowControl& control) {
    const int index = As<QComboBox>(control)->currentIndex();
    return index >= 0 && static_cast<size_t>(index) < control.stored.size()
               ? control.stored[static_cast<size_t>(index)]
               : std::string();
}
// The user chooses the choice that stores `text` (or, failing that, the one that shows it).
bool EnterDropList(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* combo = As<QComboBox>(control);
    int index = StoredIndex(control, text);
    if (index < 0) index = combo->findText(FromAnsi(text));
    if (index < 0 || !combo->isEnabled()) return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

// ---- Sheet, Tab -------------------------------------------------------------------------------

void BuildSheet(WindowWidget& window, WindowControl& control, QWidget* host) {
    auto* sheet = new QTabWidget(host);
    const int32_t feq = control.def->feq;
    QObject::connect(sheet, &QTabWidget::currentChanged, &window, [&window, feq] {
        window.UpdateVisibility();
        if (!window.Programmatic()) window.Raise(EventCode::NewSelection, feq);
    });
    control.widget = sheet;
}
void PutSheet(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* sheet = As<QTabWidget>(control);
    const int index = AsInt(text) - 1;
    if (index >= 0 && index < sheet->count()) sheet->setCurrentIndex(index);
}
std::string ReadSheet(WindowWidget&, WindowControl& control) {
    return std::to_string(As<QTabWidget>(control)->currentIndex() + 1);
}
// The user chooses the tab with that number.
bool EnterSheet(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* sheet = As<QTabWidget>(control);
    const int index = AsInt(text) - 1;
    if (index < 0 || index >= sheet->count() || !sheet->isEnabled()) return false;
    sheet->setCurrentIndex(index);
    return true;
}

QTabWidget* SheetOf(WindowWidget& window, const WindowControl& tab) {
    WindowControl* sheet = window.FindControl(tab.def->parent);
    return sheet && sheet->def->kind == ControlKind::Sheet ? As<QTabWidget>(*sheet) : nullptr;
}
void BuildTab(WindowWidget& window, WindowControl& control, QWidget*) {
    if (QTabWidget* sheet = SheetOf(window, control)) {
        auto* page = new QWidget();
        sheet->addTab(page, LabelText(control.def->text));
        control.widget = page;
    }
}
void SetTabText(WindowWidget& window, WindowControl& control, const std::string& text) {
    if (QTabWidget* sheet = SheetOf(window, control))
        sheet->setTabText(sheet->indexOf(control.widget), LabelText(text));
}
std::string TabText(WindowWidget& window, WindowControl& control) {
    QTabWidget* sheet = SheetOf(window, control);
    return sheet ? ToAnsi(sheet->tabText(sheet->indexOf(control.widget))) : std::string();
}
bool TabShowsChildren(WindowWidget& window, const WindowControl& control) {
    QTabWidget* sheet = SheetOf(window, control);
    return !sheet || sheet->currentWidget() == control.widget;
}

// ---- Panel, Box, Progress ---------------------------------------------------------------------

void BuildPanel(WindowWidget&, WindowControl& control, QWidget* host) {
    auto* frame = new QFrame(host);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    control.widget = frame;
}
void BuildBox(WindowWidget&, WindowControl& control, QWidget* host) {
    auto* frame = new QFrame(host);
    frame->setFrameStyle(QFrame::Box);
    control.widget = frame;
}

void BuildProgress(WindowWidget&, WindowControl& control, QWidget* host) {
    auto* bar = new QProgressBar(host);
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    control.widget = bar;
}
void PutProgress(WindowWidget&, WindowControl& control, const std::string& text) {
    As<QProgressBar>(control)->setValue(AsInt(text));
}
std::string ReadProgress(WindowWidget&, WindowControl& control) {
    return std::to_string(As<QProgressBar>(control)->value());
}

// ---- MenuBar, Menu, Item, Separator, Toolbar --------------------------------------------------

void FrameMenuBar(WindowWidget& window, const ControlDef&) {
    window.EnsureMenuBar();
}
void BuildNothing(WindowWidget&, WindowControl&, QWidget*) {}

QMenu* MenuOf(WindowWidget& window, const WindowControl& control) {
    WindowControl* parent = window.FindControl(control.def->parent);
    return parent && parent->action ? parent->action->menu() : nullptr;
}
void BuildMenu(WindowWidget& window, WindowControl& control, QWidget*) {
    auto* menu = new QMenu(FromAnsi(control.def->text), &window);
    if (QMenu* parent = MenuOf(window, control))
        parent->addMenu(menu);
    else if (QMenuBar* bar = window.menu_bar())
        bar->addMenu(menu);
    control.action = menu->menuAction();
}
void BuildItem(WindowWidget& window, WindowControl& control, QWidget*) {
    QMenu* menu = MenuOf(window, control);
    if (!menu) return;
    control.action = menu->addAction(FromAnsi(control.def->text));
    control.action->setStatusTip(FromAnsi(control.def->message));
    const int32_t feq = control.def->feq;
    QObject::connect(control.action, &QAction::triggered, &window,
                     [&window, feq] { window.Press(feq); });
}
void BuildSeparator(WindowWidget& window, WindowControl& control, QWidget*) {
    if (QMenu* menu = MenuOf(window, control)) control.action = menu->addSeparator();
}

void FrameToolbar(WindowWidget& window, const ControlDef& def) {
    window.EnsureToolbar(def.h == kDefault ? 20 : def.h);
}
void BuildToolbar(WindowWidget& window, WindowControl& control, QWidget*) {
    control.children_host = window.toolbar();
}

// ---- The table: one row per kind, in the order of ControlKind ---------------------------------

constexpr ControlKindEntry kKinds[] = {
    {.kind = ControlKind::Prompt,
     .name = "Prompt",
     .build = BuildPrompt,
     .set_text = SetLabelText,
     .text = LabelOf,
     .name_next = PromptNames},
    {.kind = ControlKind::String,
     .name = "String",
     .build = BuildString,
     .format = FormatWithPicture,
     .put = PutString,
     .read = LabelOf,
     .set_text = SetLabelText,
     .text = LabelOf},
    {.kind = ControlKind::Entry,
     .name = "Entry",
     .build = BuildEntry,
     .format = FormatWithPicture,
     .put = PutEntry,
     .read = ReadEntry,
     .parse = ParseWithPicture,
     .set_read_only = EntryReadOnly,
     .enter = EnterEntry},
    {.kind = ControlKind::Text,
     .name = "Text",
     .build = BuildText,
     .format = FormatWithPicture,
     .put = PutText,
     .read = ReadText,
     .parse = ParseWithPicture,
     .set_read_only = TextReadOnly,
     .enter = EnterText},
    {.kind = ControlKind::Button,
     .name = "Button",
     .build = BuildButton,
     .set_text = SetButtonText,
     .text = ButtonText},
    {.kind = ControlKind::Group,
     .name = "Group",
     .build = BuildGroup,
     .set_text = SetGroupTitle,
     .text = GroupTitle},
    {.kind = ControlKind::Option,
     .name = "Option",
     .build = BuildOption,
     .format = PlainText,
     .put = PutOption,
     .read = ReadOption,
     .parse = ParseText,
     .set_text = SetGroupTitle,
     .text = GroupTitle,
     .enter = EnterOption},
    {.kind = ControlKind::Radio,
     .name = "Radio",
     .build = BuildRadio,
     .set_text = SetButtonText,
     .text = ButtonText},
    {.kind = ControlKind::Check,
     .name = "Check",
     .build = BuildCheck,
     .format = PlainText,
     .put = PutCheck,
     .read = ReadCheck,
     .parse = ParseText,
     .set_text = SetButtonText,
     .text = ButtonText,
     .enter = EnterCheck},
    {.kind = ControlKind::Spin,
     .name = "Spin",
     .build = BuildSpin,
     .format = FormatSpin,
     .put = PutSpin,
     .read = ReadSpin,
     .parse = ParseNumber,
     .text = SpinText,
     .set_read_only = SpinReadOnly,
     .enter = EnterSpin},
    {.kind = ControlKind::List,
     .name = "List",
     .build = BuildList,
     .read = ReadList,
     .alert_keys = true,
     .enter = EnterList},
    {.kind = ControlKind::DropList,
     .name = "DropList",
     .build = BuildDropList,
     .format = PlainText,
     .put = PutDropList,
     .read = ReadDropList,
     .parse = ParseText,
     .enter = EnterDropList},
    {.kind = ControlKind::Sheet,
     .name = "Sheet",
     .build = BuildSheet,
     .format = PlainText,
     .put = PutSheet,
     .read = ReadSheet,
     .parse = ParseText,
     .enter = EnterSheet},
    {.kind = ControlKind::Tab,
     .name = "Tab",
     .build = BuildTab,
     .placed = false,
     .set_text = SetTabText,
     .text = TabText,
     .shows_children = TabShowsChildren},
    {.kind = ControlKind::Panel, .name = "Panel", .build = BuildPanel},
    {.kind = ControlKind::Box, .name = "Box", .build = BuildBox},
    {.kind = ControlKind::Progress,
     .name = "Progress",
     .build = BuildProgress,
     .format = PlainText,
     .put = PutProgress,
     .read = ReadProgress},
    {.kind = ControlKind::MenuBar, .name = "MenuBar", .frame = FrameMenuBar, .build = BuildNothing},
    {.kind = ControlKind::Menu,
     .name = "Menu",
     .build = BuildMenu,
     .set_text = SetActionText,
     .text = ActionText},
    {.kind = ControlKind::Item,
     .name = "Item",
     .build = BuildItem,
     .set_text = SetActionText,
     .text = ActionText},
    {.kind = ControlKind::Separator, .name = "Separator", .build = BuildSeparator},
    {.kind = ControlKind::Toolbar, .name = "Toolbar", .frame = FrameToolbar, .build = BuildToolbar},
};

constexpr bool InKindOrder() {
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        if (static_cast<size_t>(kKinds[i].kind) != i || kKinds[i].build == nullptr) return false;
    }
    return true;
}
static_assert(InKindOrder(),
              "kKinds has one row per ControlKind, in the enum's order, each with a build");
static_assert(std::size(kKinds) == kControlKindCount, "a ControlKind has no row in kKinds");

}  // namespace

const ControlKindEntry& EntryOf(ControlKind kind) {
    return kKinds[static_cast<size_t>(kind)];
}

void SetListRows(WindowControl& control, const std::vector<std::vector<std::string>>& rows,
                 int32_t selected) {
    As<BrowseList>(control)->SetRows(rows, selected);
}

int32_t ListSelection(const WindowControl& control) {
    auto* list = As<QTreeWidget>(control);
    QTreeWidgetItem* item = list->currentItem();
    return item ? list->indexOfTopLevelItem(item) + 1 : 0;
}

}  // namespace window
