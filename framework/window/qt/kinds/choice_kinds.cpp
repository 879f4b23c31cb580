// Buttons, groups, options with their radios, check boxes and drop lists: the kinds the user
// presses or chooses in.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <utility>
#include <vector>

#include "framework/window/qt/ansi_text.h"
#include "framework/window/qt/icons.h"
#include "framework/window/qt/kinds/kind_support.h"
#include "framework/window/qt/window_widget.h"

namespace window::kinds {

namespace {

// "Yes|#Yes|No|#No": shown text, then "#" and the stored value; without "#" both are the same.
std::vector<std::pair<std::string, std::string>> DropChoices(const char* spec) {
    // Splits the spec at each bar, then pairs each shown part with the "#" part after it. For
    // "Yes|#Yes|No|#No" the parts are Yes, #Yes, No, #No and the result is (Yes, Yes), (No, No).
    std::vector<std::pair<std::string, std::string>> choices;
    std::string all = spec ? spec : "";
    std::vector<std::string> parts;
    size_t start = 0;
    // The loop test uses "<=" so that a trailing bar still yields a final empty part. "A|" gives
    // the parts A and "".
    while (start <= all.size()) {
        const size_t bar = all.find('|', start);
        parts.push_back(
            all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        // Only an empty or null spec gives no choices. An empty part inside a non-empty spec, as
        // in "A||B", still becomes a choice whose shown and stored text are both empty.
        if (parts[i].empty() && all.empty()) break;
        // A "#" part is only ever the stored value of the part before it. A leading "#X" is
        // dropped.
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
    // Splits at the first bar only: "a|b|c" gives ("a", "b|c"). A spec without a bar, such as "Y",
    // gives ("Y", ""), so an unchecked box reads as empty.
    std::string all = spec && *spec ? spec : "1|0";
    const size_t bar = all.find('|');
    if (bar == std::string::npos) return {all, ""};
    return {all.substr(0, bar), all.substr(bar + 1)};
}

// A button that shows a focus frame inside its edge while it has the keyboard focus, whatever
// the style draws (a flat button shows none of its own, a style may wait for the first Tab).
template <typename Button>
class FocusFramed : public Button {
public:
    using Button::Button;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base paint runs first so the dotted frame lands on top of whatever the style drew.
        Button::paintEvent(event);
        if (!this->hasFocus()) return;
        QPainter painter(this);
        QPen pen(this->palette().color(QPalette::Highlight));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        // For a 100x30 button the rectangle runs from (2,2) to (96,26), inside the button's edge.
        painter.drawRect(this->rect().adjusted(2, 2, -3, -3));
    }
};

// Tab into an option lands on its chosen radio (the first shown when none is chosen): that one
// alone is a tab stop; the arrow keys move among the others.
void KeepTabStopOnChosen(WindowWidget& window, int32_t option) {
    std::vector<WindowControl*> radios;
    WindowControl* stop = nullptr;
    for (WindowControl* radio : window.Children(option)) {
        // Other kinds, and radios whose widget was never built, take no part in the tab order.
        if (radio->def->kind != ControlKind::Radio || !radio->widget) continue;
        radios.push_back(radio);
        if (static_cast<QAbstractButton*>(radio->widget)->isChecked()) stop = radio;
    }
    // When no radio is checked, the first one not hidden becomes the stop. If every radio is
    // hidden and none is checked, none is a stop and all get click focus only.
    for (WindowControl* radio : radios) {
        if (!stop && !radio->hidden) stop = radio;
    }
    for (WindowControl* radio : radios) {
        const Qt::FocusPolicy policy = radio == stop ? Qt::StrongFocus : Qt::ClickFocus;
        // A hidden radio takes no focus at all; it gets this policy when it shows.
        if (radio->focus_when_shown)
            radio->focus_when_shown = policy;
        else
            radio->widget->setFocusPolicy(policy);
    }
}

}  // namespace

// ---- Button -----------------------------------------------------------------------------------

void BuildButton(WindowWidget& window, WindowControl& control, QWidget* host) {
    const ControlDef& def = *control.def;
    // Children of a toolbar are built on the window's toolbar rather than its client area, which
    // is how a button knows it sits in one.
    const bool in_toolbar = host != window.client();
    QAbstractButton* button = nullptr;
    if (in_toolbar || (def.flags & ICON_ONLY)) {
        auto* tool = new FocusFramed<QToolButton>(host);
        tool->setAutoRaise(def.flags & FLAT);
        if (*def.text && !(def.flags & ICON_ONLY)) tool->setText(FromAnsi(def.text));
        button = tool;
    } else {
        auto* push = new FocusFramed<QPushButton>(FromAnsi(def.text), host);
        push->setFlat(def.flags & FLAT);
        // Keeps a focused push button from becoming the dialog's default button.
        push->setAutoDefault(false);
        button = push;
    }
    // A standard icon number takes precedence over a named icon. An unknown number yields a null
    // icon, and then no icon is set.
    const QIcon icon = def.standard_icon ? StandardIcon(def.standard_icon) : IconByName(def.icon);
    if (!icon.isNull()) button->setIcon(icon);
    // A toolbar button with text but no icon shows its text alone.
    if (in_toolbar && *def.text && !(def.flags & ICON_ONLY) && icon.isNull()) {
        static_cast<QToolButton*>(button)->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    const int32_t feq = def.feq;
    // The feq is captured by value, and the window is the connection's context, so the connection
    // ends with the window.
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
    // An option without a title draws as a bare, borderless group.
    if (!*control.def->text) {
        box->setFlat(true);
        box->setStyleSheet("QGroupBox{border:0}");
    }
    control.widget = box;
    // Radios join this group in BuildRadio, so the option must be built before its radios.
    control.buttons = new QButtonGroup(&window);
    control.buttons->setExclusive(true);
}
namespace {

// The radio of the option whose stored value is `value`; null when none has it.
QAbstractButton* RadioOf(WindowWidget& window, const WindowControl& option,
                         const std::string& value) {
    // Trailing spaces are ignored on both sides. If two radios store the same value, the later one
    // wins.
    const std::string wanted = TrimRight(value);
    QAbstractButton* match = nullptr;
    for (WindowControl* radio : window.Children(option.def->feq)) {
        if (radio->def->kind == ControlKind::Radio && TrimRight(radio->def->value) == wanted) {
            match = static_cast<QAbstractButton*>(radio->widget);
        }
    }
    return match;
}

}  // namespace

void PutOption(WindowWidget& window, WindowControl& control, const std::string& text) {
    if (QAbstractButton* match = RadioOf(window, control, text)) {
        match->setChecked(true);
    } else if (control.buttons) {
        // An exclusive group ignores unchecking its checked button, so exclusivity is lifted while
        // every radio is cleared. A value that no radio stores leaves none chosen.
        control.buttons->setExclusive(false);
        for (QAbstractButton* b : control.buttons->buttons()) b->setChecked(false);
        control.buttons->setExclusive(true);
    }
}
std::string ReadOption(WindowWidget& window, WindowControl& control) {
    for (WindowControl* radio : window.Children(control.def->feq)) {
        if (radio->def->kind == ControlKind::Radio &&
            static_cast<QAbstractButton*>(radio->widget)->isChecked()) {
            // Returns the value as the definition stores it, untrimmed; empty when no radio is
            // checked.
            return radio->def->value;
        }
    }
    return {};
}
bool EnterOption(WindowWidget& window, WindowControl& control, const std::string& text) {
    QAbstractButton* radio = RadioOf(window, control, text);
    // Only an enabled, visible radio can be entered. click() emits clicked, so Accepted is raised
    // as it would be for the user.
    if (!radio || !radio->isEnabled() || !radio->isVisible()) return false;
    radio->click();
    return true;
}

void BuildRadio(WindowWidget& window, WindowControl& control, QWidget* host) {
    auto* radio = new QRadioButton(FromAnsi(control.def->text), host);
    const int32_t option = control.def->parent;
    // The radio joins the option's group only when the option is found and was built with one.
    if (WindowControl* parent = window.FindControl(option); parent && parent->buttons)
        parent->buttons->addButton(radio);
    QObject::connect(radio, &QRadioButton::clicked, &window, [&window, option] {
        // The event names the option, not the radio, so handlers see one control per option.
        if (!window.Programmatic()) window.Raise(EventCode::Accepted, option);
    });
    QObject::connect(radio, &QRadioButton::toggled, &window,
                     [&window, option] { KeepTabStopOnChosen(window, option); });
    control.widget = radio;
    // Runs after control.widget is set so the new radio is counted among the option's radios.
    KeepTabStopOnChosen(window, option);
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
    // Any text other than the first value, the second included, leaves the box unchecked.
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
    // Text matching neither value is refused.
    if (!check->isEnabled() || (wanted != values.first && wanted != values.second)) return false;
    // The box is clicked only when its state differs, so entering the current state raises no
    // event.
    if (check->isChecked() != (wanted == values.first)) check->click();
    return true;
}

// ---- DropList ---------------------------------------------------------------------------------

void BuildDropList(WindowWidget& window, WindowControl& control, QWidget* host) {
    auto* combo = new QComboBox(host);
    for (const auto& [shown, stored] : DropChoices(control.def->value)) {
        combo->addItem(FromAnsi(shown));
        // Combo rows and control.stored share indexes: row i stores control.stored[i].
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
namespace {

int StoredIndex(const WindowControl& control, const std::string& value) {
    // Only the looked-up value is trimmed, so a stored value with trailing spaces never matches.
    // The first match wins, and -1 means no match.
    const std::string wanted = TrimRight(value);
    for (size_t i = 0; i < control.stored.size(); ++i) {
        if (control.stored[i] == wanted) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void PutDropList(WindowWidget&, WindowControl& control, const std::string& text) {
    // A value that no choice stores leaves the current choice as it is.
    if (const int index = StoredIndex(control, text); index >= 0)
        As<QComboBox>(control)->setCurrentIndex(index);
}
std::string ReadDropList(WindowWidget&, WindowControl& control) {
    const int index = As<QComboBox>(control)->currentIndex();
    // An empty combo or a row past control.stored reads as empty.
    return index >= 0 && static_cast<size_t>(index) < control.stored.size()
               ? control.stored[static_cast<size_t>(index)]
               : std::string();
}
// The user chooses the choice that stores `text` (or, failing that, the one that shows it).
bool EnterDropList(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* combo = As<QComboBox>(control);
    int index = StoredIndex(control, text);
    // The shown-text fallback uses QComboBox's default exact, case-sensitive match.
    if (index < 0) index = combo->findText(FromAnsi(text));
    if (index < 0 || !combo->isEnabled()) return false;
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so it is emitted here to raise the same events a
    // user's choice would.
    emit combo->activated(index);
    return true;
}

}  // namespace window::kinds
