// Dispatra with somebody at the screen: the program's own start-up and window, plus a user thread
// that works the window through the window layer's automation interface, step by step as the
// test wrote them on standard input, one step a line, fields separated by tabs:
//
//   type <label> <text>    types into an entry, text box or spin box and leaves it
//   keys <label> <text>    types the text key by key into the control and stays in it ("\n" in
//                          the text: the Enter key)
//   paste <label> <text>   puts the text on the clipboard and pastes it in with Ctrl+V ("\n": a
//                          line break)
//   press <label>          clicks a button, radio or check box
//   wait                   the program has handled everything done so far
//   read <label>           the control's value (once the program has handled what was done)
//   shown <label>          the text the control shows (likewise)
//   box                    waits for a message box (at most 30 s)
//   nobox <ms>             no message box comes within <ms>
//   answer <OK|YES|NO>     answers the box the last "box" found
//   close                  the window's close box
//   closed <ms>            the window closes within <ms>
//   status                 KSMAILSTATUS()
//   idle <ms>              KSMAILSTATUS() comes to 0 within <ms> (the worker has ended)
//   sleep <ms>
//   controls               every control of the window, as the user sees it (likewise)
//
// Before the first step the user waits for the window and clicks into it. Each step prints one
// line: the step's name and its findings, tab-separated ("box" prints title, text and style;
// "controls" prints "units <average width> <height>" for the window font, "window <caption>
// <client width> <client height> <announced name>" and then one "control"
// line per control: label, visible, enabled, x, y, w, h, shown text, value read, tip, icon,
// password, most characters, the width its text needs on one line and the height when wrapped at
// w, the name a screen reader announces and the names of the objects that label it, ";" between
// them). The first step that fails prints "failed" and ends
// the steps; a window the steps leave open is closed (with yes to the close question) after "left
// open". The exit status is the program's.
#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/automation/automation.h"
#include "framework/window/model/dialog_units.h"
#include "framework/window/qt/gui_thread.h"
#include "mail/kestrom.h"
#include "platform/message_box.h"
#include "setup/setup_window.h"

namespace {

namespace automation = window::automation;

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

// Tabs and line ends of a finding shown as "\t", "\n" so that one finding stays one field.
std::string Flat(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

void Print(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + Flat(field);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The window font's dialog units and the advance of a text in it, measured with Qt directly.
window::DialogUnits Units(const QFont& font) {
    window::DialogUnits units;
    const QFontMetrics metrics(font);
    units.average_width = window::DialogUnits::AverageWidth(
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    units.height = metrics.height();
    return units;
}

void PrintControls(int32_t id) {
    const window::WindowDef& def = setup::SetupWindow();
    const QFont font(def.font, def.font_size);
    window::DialogUnits units;
    window::GuiCall([&] { units = Units(font); });
    Print({"units", std::to_string(units.average_width), std::to_string(units.height)});
    const auto geometry = automation::WindowGeometry(id);
    Print({"window", automation::Caption(id), std::to_string(geometry.client_w),
           std::to_string(geometry.client_h), automation::Accessible(id, "").name});
    for (const window::ControlDef& control : def.controls) {
        const auto state = automation::State(id, control.label);
        const auto heard = automation::Accessible(id, control.label);
        std::string labels;
        for (const std::string& label : heard.labelled_by)
            labels += (labels.empty() ? "" : ";") + label;
        // The room the shown text needs: its width on one line, and its height when its words
        // wrap at the control's width.
        int needed_w = 0, needed_h = 0;
        window::GuiCall([&] {
            const QFontMetrics metrics(font);
            const QString text = QString::fromLatin1(state.text.c_str());
            needed_w = metrics.horizontalAdvance(text);
            needed_h =
                metrics.boundingRect(QRect(0, 0, std::max(state.w, 1), 0), Qt::TextWordWrap, text)
                    .height();
        });
        Print({"control", control.label, std::to_string(state.visible),
               std::to_string(state.enabled), std::to_string(state.x), std::to_string(state.y),
               std::to_string(state.w), std::to_string(state.h), state.text,
               automation::Read(id, control.label), state.tip, std::to_string(state.has_icon),
               std::to_string(state.password), std::to_string(state.max_length),
               std::to_string(needed_w), std::to_string(needed_h), heard.name, labels});
    }
}

int Button(const std::string& name) {
    if (name == "YES") return platform::IDYES;
    if (name == "NO") return platform::IDNO;
    return platform::IDOK;
}

// Runs one step; false when it failed.
bool Step(int32_t window, const std::vector<std::string>& step, int32_t& last_box) {
    const std::string& verb = step[0];
    auto arg = [&](size_t i) { return i < step.size() ? step[i] : std::string(); };
    if (verb == "type") {
        const bool ok = automation::Type(window, arg(1), arg(2));
        Print({verb, arg(1), std::to_string(ok)});
        return ok;
    }
    if (verb == "keys" || verb == "paste") {
        std::string text = arg(2);
        for (size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");
        const bool ok = verb == "keys" ? automation::TypeKeys(window, arg(1), text)
                                       : automation::Paste(window, arg(1), text);
        Print({verb, arg(1), std::to_string(ok)});
        return ok;
    }
    if (verb == "press") {
        const bool ok = automation::Press(window, arg(1));
        Print({verb, arg(1), std::to_string(ok)});
        return ok;
    }
    if (verb == "wait") {
        const bool idle = automation::WaitForIdle(window);
        Print({verb, std::to_string(idle)});
        return idle;
    }
    if (verb == "read") {
        automation::WaitForIdle(window);
        Print({verb, arg(1), automation::Read(window, arg(1))});
        return true;
    }
    if (verb == "shown") {
        automation::WaitForIdle(window);
        Print({verb, arg(1), automation::State(window, arg(1)).text});
        return true;
    }
    if (verb == "box") {
        const auto box = automation::WaitForMessageBox(30000);
        if (!box) {
            Print({verb, "none"});
            return false;
        }
        last_box = box->id;
        char style[16];
        std::snprintf(style, sizeof style, "0x%X", box->style);
        Print({verb, box->title, box->text, style});
        return true;
    }
    if (verb == "nobox") {
        const auto box = automation::WaitForMessageBox(std::stoi(arg(1)));
        Print({verb, box ? box->title + ": " + box->text : "none"});
        return !box;
    }
    if (verb == "answer") {
        const bool ok = automation::AnswerMessageBox(last_box, Button(arg(1)));
        Print({verb, arg(1), std::to_string(ok)});
        return ok;
    }
    if (verb == "close") {
        const bool ok = automation::Close(window);
        Print({verb, std::to_string(ok)});
        return ok;
    }
    if (verb == "closed") {
        const bool ok = automation::WaitForWindowClosed(window, std::stoi(arg(1)));
        Print({verb, std::to_string(ok)});
        return true;
    }
    if (verb == "status") {
        Print({verb, std::to_string(KSMAILSTATUS())});
        return true;
    }
    if (verb == "idle") {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stoi(arg(1)));
        while (KSMAILSTATUS() != 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool idle = KSMAILSTATUS() == 0;
        Print({verb, std::to_string(idle)});
        return idle;
    }
    if (verb == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(arg(1))));
        return true;
    }
    if (verb == "controls") {
        automation::WaitForIdle(window);
        PrintControls(window);
        return true;
    }
    Print({"unknown", verb});
    return false;
}

// Closes a window the steps left open, saying yes to the close question, so that a test whose
// steps went wrong ends at once instead of at its time-out.
void CloseLeftOpen(int32_t window) {
    if (automation::WaitForWindowClosed(window, 0)) return;
    Print({"left open"});
    automation::Close(window);
    if (const auto box = automation::WaitForMessageBox(2000))
        automation::AnswerMessageBox(box->id, platform::IDYES);
}

void User(std::vector<std::vector<std::string>> steps) {
    const int32_t window = automation::WaitForWindow("Tallyvane Email Test and Setup", 1, 30000);
    Print({"window", std::to_string(window != 0)});
    if (window == 0) return;
    // A user clicks into the window first and starts once it shows its variables.
    automation::Activate(window);
    automation::WaitForIdle(window);
    int32_t last_box = 0;
    for (const auto& step : steps) {
        if (step.empty()) continue;
        if (!Step(window, step, last_box)) {
            Print({"failed"});
            break;
        }
    }
    CloseLeftOpen(window);
}

}  // namespace

int main() {
    std::vector<std::vector<std::string>> steps;
    for (std::string line; std::getline(std::cin, line);) steps.push_back(Fields(line));
    std::thread user(User, std::move(steps));
    const int status = RunDispatra();
    user.join();
    std::fflush(stdout);
    return status;
}
