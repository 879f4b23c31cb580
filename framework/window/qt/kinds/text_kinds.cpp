// Prompts, strings, entries, text boxes and spin boxes: the kinds that show and take text.
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "framework/window/qt/ansi_text.h"
#include "framework/window/qt/kinds/kind_support.h"
#include "framework/window/qt/window_widget.h"

namespace window::kinds {

namespace {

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

// A spin box whose text follows the control's picture ("N3b": 0 shows blank) and that takes the
// numbers of its range: those its picture shows, or the range its definition gives.
class PictureSpinBox : public QSpinBox {
public:
    PictureSpinBox(const ControlDef& def, QWidget* parent)
        : QSpinBox(parent), picture_(PictureOf(def)) {
        if (def.range_low != 0 || def.range_high != 0) {
            setRange(def.range_low, def.range_high);
        } else {
            const int digits =
                picture_.kind == PictureKind::Number ? std::min(picture_.width, 9) : 9;
            const int top = static_cast<int>(std::pow(10, digits)) - 1;
            setRange(picture_.minus ? -top : 0, top);
        }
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
        // The whole number's digits as typed: once they are beyond the top (or below the bottom)
        // of the range, no further key brings the number back, and the key (or the pasted text)
        // that made them is refused.
        double digits = 0;
        bool negative = false;
        for (const QChar c : text) {
            if (c == '.') break;
            if (c == '-') negative = true;
            if (c.isDigit()) digits = digits * 10 + c.digitValue();
        }
        if (negative ? -digits < minimum() : digits > maximum()) return QValidator::Invalid;
        const auto value = ParseInput(picture_, ToAnsi(text));
        if (!value) return QValidator::Intermediate;
        const double number = value->AsNumber();
        return number >= minimum() && number <= maximum() ? QValidator::Acceptable
                                                          : QValidator::Intermediate;
    }

private:
    Picture picture_;
};

}  // namespace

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
    // Tab and Shift+Tab go on to the next control and back, as everywhere else in the window;
    // a text box takes no tab characters from the keyboard.
    text->setTabChangesFocus(true);
    text->installEventFilter(new AcceptOnLeave(window, control.def->feq, text));
    // As an entry, a text box with a picture takes no more characters than the picture holds:
    // what is typed or pasted beyond that is not taken.
    if (const int max = MaxInputLength(PictureOf(*control.def)); max > 0) {
        QTextDocument* document = text->document();
        QObject::connect(document, &QTextDocument::contentsChange, text,
                         [document, max](int position, int, int added) {
                             // The count holds the paragraph end that follows the last line.
                             const int excess = document->characterCount() - 1 - max;
                             if (excess <= 0 || added <= 0) return;
                             const int end =
                                 std::min(position + added, document->characterCount() - 1);
                             QTextCursor cut(document);
                             cut.setPosition(std::max(position, end - excess));
                             cut.setPosition(end, QTextCursor::KeepAnchor);
                             cut.removeSelectedText();
                         });
    }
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

// ---- Spin -------------------------------------------------------------------------------------

void BuildSpin(WindowWidget& window, WindowControl& control, QWidget* host) {
    auto* spin = new PictureSpinBox(*control.def, host);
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

}  // namespace window::kinds
