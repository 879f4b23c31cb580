/*
 * Shared helpers that the kind families call to move text between a control and the Qt widget its
 * kind built: captions of buttons, prompt and string labels, group titles and menu actions, plus
 * value formatting and parsing through a control's picture. Each setter and getter casts the
 * control's widget with As, unchecked, so it must only be called for controls whose kind built
 * that widget type. Label and group text passes through LabelText on the way in, so reading it
 * back gives the text without its shortcut marks.
 */
#include "framework/window/qt/kinds/kind_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>

#include "framework/window/qt/ansi_text.h"

namespace window::kinds {

// A label shows "&" as the mark of a shortcut: drop the mark, keep a doubled "&&" as one "&".
QString LabelText(const std::string& text) {
    // Trace "Save && &Exit": the pair gives one "&", the lone "&" before "E" is dropped, so the
    // result is "Save & Exit".
    QString out;
    const QString in = FromAnsi(text);
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            // A lone "&" at the very end has no following character and is dropped.
            if (i + 1 < in.size() && in[i + 1] == '&')
                out += '&';
            else
                continue;
            // Skip the second "&" of the pair so it is not taken as a new mark: "a&&&b" gives
            // "a&b".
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
    // Always returns a value: text is read as a number and never rejected.
    return Value::Number(Value::Text(held).AsNumber());
}
std::optional<Value> ParseText(const ControlDef&, const std::string& held) {
    return Value::Text(held);
}
int AsInt(const std::string& text) {
    return static_cast<int>(Value::Text(text).AsNumber());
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
    // The shortcut marks are stripped here, so LabelOf returns the stripped text, not what was
    // set.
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
    // A control without an action ignores the text, and ActionText then reads an empty string.
    if (control.action) control.action->setText(FromAnsi(text));
}
std::string ActionText(WindowWidget&, WindowControl& control) {
    return control.action ? ToAnsi(control.action->text()) : std::string();
}

}  // namespace window::kinds
