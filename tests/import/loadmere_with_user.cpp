// Loadmere with somebody at the screen: the program's own start-up and frame, plus a user thread
// that acts through the window layer's automation interface and prints what it finds, one
// "name=value" line each, for the test to check.
//
//   loadmere_with_user <scenario>
//
// Scenarios:
//   frame           the frame's menus, toolbar and buttons; "Import Tool" twice; "E&xit"
//   tool_defaults   a fresh Import Tool; 0 typed into "Invoice Terms (days)", Exit, opened again
//   trial <C|P>     the delimiter chosen, "Test Import", the panel once the trial has closed
//   import <yes|no> "Import" with the confirmation answered; the boxes that follow are noted and
//                   answered with OK
//   exit_changed    Exit after another connection changed the settings record
//   exit_empty      Exit with an empty settings table
// The program is ended through the frame's "E&xit" at the end of every scenario.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "framework/window/automation.h"
#include "import/procedures.h"
#include "platform/message_box.h"
#include "startup/program_startup.h"

namespace {

namespace automation = window::automation;

constexpr char kFrame[] = "Tallyvane V2.00.2 Utilities";
constexpr char kTool[] = "File Import for TVX Version 2.00.2";
constexpr char kRun[] = "Processing Records";

// Line breaks in a value are written as "|", as the boxes' texts are given.
void Say(const std::string& name, std::string value) {
    for (char& c : value) {
        if (c == '\n') c = '|';
    }
    std::printf("%s=%s\n", name.c_str(), value.c_str());
    std::fflush(stdout);
}

void SayControl(int32_t window, const std::string& label) {
    const automation::ControlState s = automation::State(window, label);
    Say(label + ".exists", s.exists ? "1" : "0");
    Say(label + ".visible", s.visible ? "1" : "0");
    Say(label + ".enabled", s.enabled ? "1" : "0");
    Say(label + ".text", s.text);
    Say(label + ".tip", s.tip);
    Say(label + ".icon", s.has_icon ? "1" : "0");
}

// The Import Tool windows open now, by id.
std::vector<automation::WindowInfo> Tools() {
    std::vector<automation::WindowInfo> tools;
    for (const auto& w : automation::Windows()) {
        if (w.caption == kTool) tools.push_back(w);
    }
    return tools;
}

int32_t OpenTool(int32_t frame) {
    const size_t before = Tools().size();
    automation::Press(frame, "?BUTTON14");
    for (int i = 0; i < 1000 && Tools().size() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto tools = Tools();
    if (tools.size() == before) return 0;
    // Wait until its opening has run: the defaults replace a 0 when the window has opened.
    const int32_t tool = tools.back().id;
    for (int i = 0; i < 200 && (automation::Read(tool, "?NETDATE").empty() ||
                                automation::Read(tool, "?NETDATE") == "0");
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return tool;
}

void SaySample(int32_t tool) {
    for (const char* label :
         {"?COMPANY", "?FNAME", "?LNAME", "?ADDRESS", "?ADDRESS2", "?CITY", "?STATE", "?ZIP",
          "?EMAIL", "?PHONE", "?FAX", "?STATTYPE", "?RESEND:SAMPLE"}) {
        Say(std::string("sample") + label, automation::Read(tool, label));
    }
}

// Notes and answers with OK every box that comes within `wait_ms`, until none comes.
void AnswerBoxes(const std::string& prefix, int wait_ms) {
    for (int n = 1;; ++n) {
        const auto box = automation::WaitForMessageBox(wait_ms);
        if (!box) return;
        Say(prefix + std::to_string(n) + ".title", box->title);
        Say(prefix + std::to_string(n) + ".text", box->text);
        automation::AnswerMessageBox(box->id, platform::IDOK);
    }
}

void Frame(int32_t frame) {
    Say("frame.caption", automation::Caption(frame));
    for (const char* label : {"?TOOLBAR:TOP",
                              "?TOOLBAR:PAGEUP",
                              "?TOOLBAR:UP",
                              "?TOOLBAR:LOCATE",
                              "?TOOLBAR:DOWN",
                              "?TOOLBAR:PAGEDOWN",
                              "?TOOLBAR:BOTTOM",
                              "?TOOLBAR:SELECT",
                              "?TOOLBAR:INSERT",
                              "?TOOLBAR:CHANGE",
                              "?TOOLBAR:DELETE",
                              "?TOOLBAR:HISTORY",
                              "?TOOLBAR:HELP",
                              "?BUTTON14",
                              "?BUTTON15",
                              "?FILEIMPORTTOOL",
                              "?FILEVIEWCLIENTS",
                              "?EXIT",
                              "?CUT",
                              "?COPY",
                              "?PASTE",
                              "?HELPINDEX",
                              "?HELPSEARCH",
                              "?HELPONHELP"}) {
        SayControl(frame, label);
    }
    for (const char* label : {"?FILEIMPORTTOOL", "?EXIT", "?CUT", "?COPY", "?PASTE", "?HELPINDEX",
                              "?HELPSEARCH", "?HELPONHELP"}) {
        automation::Highlight(frame, label);
        Say(std::string(label) + ".hint", automation::HintLine(frame));
    }
    // The browse is not there yet: its button and item open nothing.
    automation::Press(frame, "?BUTTON15");
    automation::Press(frame, "?FILEVIEWCLIENTS");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Say("windows_after_browse", std::to_string(automation::Windows().size()));
    // Import Tool twice: two windows, each on a thread of its own.
    const int32_t first = OpenTool(frame);
    automation::Press(frame, "?FILEIMPORTTOOL");
    for (int i = 0; i < 500 && Tools().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto tools = Tools();
    Say("tools", std::to_string(tools.size()));
    Say("tool_threads_differ", tools.size() == 2 && tools[0].thread != tools[1].thread &&
                                       tools[0].thread != 1 && tools[1].thread != 1
                                   ? "1"
                                   : "0");
    for (const auto& t : tools) {
        automation::Press(t.id, "?CANCEL");
        AnswerBoxes("box", 500);
        automation::WaitForWindowClosed(t.id);
    }
    (void)first;
    Say("tools_after_exit", std::to_string(Tools().size()));
}

void ToolDefaults(int32_t frame) {
    int32_t tool = OpenTool(frame);
    Say("tool.caption", automation::Caption(tool));
    for (const char* label :
         {"?OPTION1:RADIO1", "?DELIMITED:RADIO2", "?RESEND", "?NETDATE", "?WARNING", "?BUTTON5",
          "?BUTTON4", "?CANCEL", "?OK", "?HELP", "?STRING27", "?TAB2"}) {
        SayControl(tool, label);
    }
    Say("delimited", automation::Read(tool, "?DELIMITED"));
    SaySample(tool);
    // Enter moves on to the next control; Escape acts as Enter, which an entry takes as it is.
    automation::SendKey(tool, "?RESEND", window::KEY_ENTER);
    Say("enter.next_focused", automation::State(tool, "?NETDATE").focused ? "1" : "0");
    automation::SendKey(tool, "?NETDATE", window::KEY_ESC);
    Say("escape.stays_focused", automation::State(tool, "?NETDATE").focused ? "1" : "0");
    Say("escape.tool_open", automation::WaitForWindowClosed(tool, 300) ? "0" : "1");
    automation::Type(tool, "?NETDATE", "0");
    automation::Press(tool, "?CANCEL");
    automation::WaitForWindowClosed(tool);
    tool = OpenTool(frame);
    Say("reopened.netdate", automation::Read(tool, "?NETDATE"));
    automation::Press(tool, "?CANCEL");
    automation::WaitForWindowClosed(tool);
}

void Trial(int32_t frame, const std::string& delimited) {
    const int32_t tool = OpenTool(frame);
    automation::Press(tool, delimited == "P" ? "?DELIMITED:RADIO2" : "?OPTION1:RADIO1");
    automation::Press(tool, "?BUTTON5");
    const int32_t run = automation::WaitForWindow(kRun, 0, 10000);
    Say("run_window", run ? "1" : "0");
    AnswerBoxes("box", 500);
    if (run) automation::WaitForWindowClosed(run, 20000);
    automation::Activate(frame);
    automation::Activate(tool);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SaySample(tool);
    automation::Press(tool, "?CANCEL");
    automation::WaitForWindowClosed(tool);
}

void Import(int32_t frame, const std::string& answer) {
    const int32_t tool = OpenTool(frame);
    automation::Press(tool, "?BUTTON4");
    const auto box = automation::WaitForMessageBox(10000);
    if (box) {
        Say("confirm.title", box->title);
        Say("confirm.text", box->text);
        Say("confirm.style", std::to_string(box->style));
        automation::AnswerMessageBox(box->id, answer == "yes" ? platform::IDYES : platform::IDNO);
    }
    AnswerBoxes("box", 3000);
    const int32_t run = automation::WaitForWindow(kRun, 0, 200);
    if (run) automation::WaitForWindowClosed(run, 60000);
    Say("run_closed", automation::WaitForWindow(kRun, 0, 100) == 0 ? "1" : "0");
    automation::Press(tool, "?CANCEL");
    automation::WaitForWindowClosed(tool);
}

void ExitAfterChange(int32_t frame) {
    const int32_t tool = OpenTool(frame);
    // Another program changes the settings record while the Import Tool is open.
    std::thread other([] {
        DCTINIT();
        RELATE_CONFIG->OPEN();
        CONFIG.Set();
        if (CONFIG.Next()) {
            CON.NAME = "Changed Meanwhile";
            Say("changed", CONFIG.Put() ? "1" : "0");
        }
        RELATE_CONFIG->CLOSE();
        DCTKILL();
    });
    other.join();
    automation::Press(tool, "?CANCEL");
    AnswerBoxes("box", 500);
    Say("tool_closed", automation::WaitForWindowClosed(tool) ? "1" : "0");
}

void ExitEmpty(int32_t frame) {
    const int32_t tool = OpenTool(frame);
    automation::Press(tool, "?CANCEL");
    AnswerBoxes("box", 3000);
    Say("tool_closed", automation::WaitForWindowClosed(tool) ? "1" : "0");
}

void User(const std::string& scenario, const std::string& argument) {
    const int32_t frame = automation::WaitForWindow(kFrame, 1, 20000);
    Say("frame", frame ? "1" : "0");
    if (!frame) return;
    if (scenario == "frame") Frame(frame);
    if (scenario == "tool_defaults") ToolDefaults(frame);
    if (scenario == "trial") Trial(frame, argument);
    if (scenario == "import") Import(frame, argument);
    if (scenario == "exit_changed") ExitAfterChange(frame);
    if (scenario == "exit_empty") ExitEmpty(frame);
    Say("exit_pressed", automation::Press(frame, "?EXIT") ? "1" : "0");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::thread user(User, std::string(argv[1]), std::string(argc > 2 ? argv[2] : ""));
    const int status = startup::RunProgram(
        "Loadmere.INI",
        {DictionaryTable::CUSTOMER, DictionaryTable::INVOICE, DictionaryTable::ITEMS,
         DictionaryTable::CONFIG, DictionaryTable::BILLEDSERVICE, DictionaryTable::INVOICEMDL,
         DictionaryTable::DOS},
        Main);
    user.join();
    std::fflush(stdout);
    return status;
}
