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
//   import_exit     "Import" answered Yes; once the run has read its first lines another
//                   connection reads the customer table for a while, and "E&xit" is chosen;
//                   whether the run's window is still there 6 s after and its count, then its
//                   end awaited
//   exit_changed    Exit after another connection changed the settings record
//   exit_empty      Exit with an empty settings table
//   browse_orders   the customer browse: its list, tabs and buttons, each tab's page, a locator
//                   jump, the frame's navigation buttons on it, a second browse from the menu
//   browse_empty    the browse of an empty table, its buttons; the Delete key on its list
//   browse_paging   page down to the end of the table, and up to its start, by keys and toolbar
//   browse_deleted_elsewhere  another connection deletes the customer on the page's last (first)
//                   row, then Page Down, the frame's next-page button, Down (Page Up, Up) go on
//   browse_view     row 2 viewed: the form's fields, then another statement type and notes, OK
//   browse_change   a double-click (two real clicks) on the third row; the box that follows
//                   answered with OK
//   browse_delete <yes|no>  customer 7 located, "&Delete", the question answered
//   screen_reader   a trial with "|" (the Import Tool shows its sample), the browse with row 2
//                   viewed in the form; then the program's process id is written to the file
//                   "windows_ready" and the windows stay as they are until a file "heard" appears
//                   (at most 60 s), while the test reads them over the accessibility bus
// The program is ended through the frame's "E&xit" at the end of every scenario.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "framework/automation/automation.h"
#include "framework/window/model/events.h"
#include "import/procedures.h"
#include "platform/message_box.h"
#include "startup/program_startup.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"

namespace {

using test_support::Eventually;

namespace automation = window::automation;

constexpr char kFrame[] = "Tallyvane V2.00.2 Utilities";
constexpr char kTool[] = "File Import for TVX Version 2.00.2";
constexpr char kRun[] = "Processing Records";
constexpr char kBrowse[] = "Browse the customer File";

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
    // The activation reaches the tool's thread a moment later; the sample is whole once that
    // thread has handled it and waits again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    automation::WaitForIdle(tool);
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

// Up to the first lines read by an import; then another connection reads the customer table in a
// transaction of its own, so that the run's next commit waits for it and the run is sure to go on
// for longer than the program gives its threads to end. A reader gets in at once beside the run's
// transaction; a writer would wait for a moment between two of the run's transactions, which may
// not come before the run's end. The Exit follows (User), then ImportAfterExit.
struct HeldImport {
    int32_t run = 0;
    sqlite3* holder = nullptr;
};

HeldImport ImportUntilRunning(int32_t frame) {
    HeldImport held;
    const int32_t tool = OpenTool(frame);
    automation::Press(tool, "?BUTTON4");
    const auto box = automation::WaitForMessageBox(10000);
    if (box) automation::AnswerMessageBox(box->id, platform::IDYES);
    held.run = automation::WaitForWindow(kRun, 0, 10000);
    Say("run_window", held.run ? "1" : "0");
    for (int i = 0; i < 1000 && held.run; ++i) {
        const std::string count = automation::Read(held.run, "?COUNT");
        if (!count.empty() && count != "0") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Say("count_before_exit", held.run ? automation::Read(held.run, "?COUNT") : "");
    sqlite3_open("CUSTOMER.TPS", &held.holder);
    sqlite3_busy_timeout(held.holder, 10000);
    Say("table_held", sqlite3_exec(held.holder, "BEGIN; SELECT count(*) FROM sqlite_master",
                                   nullptr, nullptr, nullptr) == SQLITE_OK
                          ? "1"
                          : "0");
    return held;
}

void ImportAfterExit(const HeldImport& held) {
    // Longer than the threads of an ending program are given.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    bool open = false;
    for (const auto& w : automation::Windows()) open = open || w.id == held.run;
    Say("run_after_exit", open ? "1" : "0");
    Say("count_after_exit", open ? automation::Read(held.run, "?COUNT") : "");
    sqlite3_exec(held.holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(held.holder);
    AnswerBoxes("box", 100);
    Say("run_closed", automation::WaitForWindowClosed(held.run, 120000) ? "1" : "0");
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

// ---- The customer browse ----------------------------------------------------------------------

using Rows = std::vector<std::vector<std::string>>;

Rows PageOf(int32_t browse) {
    return automation::ListRows(browse, "?BROWSE:1");
}

// A page as "cell,cell;cell,cell".
std::string Joined(const Rows& rows) {
    std::string out;
    for (const auto& row : rows) {
        if (!out.empty()) out += ";";
        for (size_t c = 0; c < row.size(); ++c) out += (c ? "," : "") + row[c];
    }
    return out;
}

// The first column of every row: the customer numbers.
std::string Numbers(const Rows& rows) {
    std::string out;
    for (const auto& row : rows) out += (out.empty() ? "" : " ") + (row.empty() ? "" : row[0]);
    return out;
}

// Does `act` and waits until the page or its highlighted row changed (at most a while: at an end
// of the table nothing changes), then until the browse has shown the rest of its answer: the
// thumb and the buttons are set after the rows.
void Act(int32_t browse, const std::function<void()>& act, int timeout_ms = 3000) {
    const Rows before = PageOf(browse);
    const int32_t selected = automation::ListSelected(browse, "?BROWSE:1");
    act();
    Eventually(
        [&] {
            return PageOf(browse) != before ||
                   automation::ListSelected(browse, "?BROWSE:1") != selected;
        },
        std::chrono::milliseconds(timeout_ms));
    automation::WaitForIdle(browse, timeout_ms);
}

std::string SelectedNumber(int32_t browse) {
    const Rows rows = PageOf(browse);
    const int32_t selected = automation::ListSelected(browse, "?BROWSE:1");
    return selected >= 1 && selected <= static_cast<int32_t>(rows.size()) ? rows[selected - 1][0]
                                                                          : "";
}

int32_t OpenBrowse(int32_t frame, const char* how = "?BUTTON15") {
    std::vector<int32_t> before;
    for (const auto& w : automation::Windows())
        if (w.caption == kBrowse) before.push_back(w.id);
    automation::Press(frame, how);
    int32_t browse = 0;
    Eventually(
        [&] {
            for (const auto& w : automation::Windows()) {
                if (w.caption == kBrowse &&
                    std::find(before.begin(), before.end(), w.id) == before.end())
                    browse = w.id;
            }
            return browse != 0;
        },
        std::chrono::seconds(10));
    // The browse reads its first page and sets its buttons as it handles its opening: the state
    // it shows is whole once its thread has handled that and waits for the next event.
    if (browse) automation::WaitForIdle(browse);
    return browse;
}

void CloseBrowse(int32_t browse) {
    automation::Press(browse, "?CLOSE");
    Say("browse_closed", automation::WaitForWindowClosed(browse) ? "1" : "0");
}

void BrowseOrders(int32_t frame) {
    const int32_t browse = OpenBrowse(frame);
    Say("browse", browse ? "1" : "0");
    if (!browse) return;
    std::string headings;
    for (const auto& h : automation::ListHeadings(browse, "?BROWSE:1"))
        headings += (headings.empty() ? "" : "|") + h;
    Say("headings", headings);
    for (const char* label : {"?TAB1", "?TAB2", "?TAB3", "?TAB4", "?TAB5"})
        Say(std::string(label) + ".text", automation::State(browse, label).text);
    for (const char* label : {"?VIEW:3", "?DELETE:4", "?CLOSE", "?SELECT:2", "?CHANGE:4", "?HELP"})
        SayControl(browse, label);
    Say("opened.tab", automation::Read(browse, "?CURRENTTAB"));
    Say("opened.selected", std::to_string(automation::ListSelected(browse, "?BROWSE:1")));
    for (int tab : {2, 3, 4, 5, 1}) {
        Act(browse, [&] { automation::Type(browse, "?CURRENTTAB", std::to_string(tab)); });
        Say("tab" + std::to_string(tab) + ".rows", Joined(PageOf(browse)));
    }
    // Locators: on "Company" a typed M, on "Cutomer #" a typed 4.
    Act(browse, [&] { automation::Type(browse, "?CURRENTTAB", "2"); });
    Act(browse, [&] { automation::Type(browse, "?BROWSE:1", "m"); });
    Say("locate.company", SelectedNumber(browse));
    Act(browse, [&] { automation::Type(browse, "?CURRENTTAB", "1"); });
    Act(browse, [&] { automation::Type(browse, "?BROWSE:1", "4"); });
    Say("locate.number", SelectedNumber(browse));
    // The frame's navigation buttons act on the browse, the last active child window.
    automation::Activate(browse);
    Eventually([&] { return automation::State(frame, "?TOOLBAR:DOWN").enabled; },
               std::chrono::seconds(3));
    for (const char* label : {"?TOOLBAR:TOP", "?TOOLBAR:DOWN", "?TOOLBAR:DELETE", "?TOOLBAR:CHANGE",
                              "?TOOLBAR:INSERT", "?TOOLBAR:SELECT", "?TOOLBAR:HELP"}) {
        Say(std::string("frame") + label + ".enabled",
            automation::State(frame, label).enabled ? "1" : "0");
    }
    Act(browse, [&] { automation::Press(frame, "?TOOLBAR:TOP"); });
    Say("frame.top", SelectedNumber(browse));
    Act(browse, [&] { automation::Press(frame, "?TOOLBAR:DOWN"); });
    Say("frame.down", SelectedNumber(browse));
    Act(browse, [&] { automation::Press(frame, "?TOOLBAR:BOTTOM"); });
    Say("frame.bottom", SelectedNumber(browse));
    // A second browse from the File menu, on a thread of its own.
    const int32_t second = OpenBrowse(frame, "?FILEVIEWCLIENTS");
    int threads = 0;
    for (const auto& w : automation::Windows())
        if (w.caption == kBrowse && w.thread != 1) ++threads;
    Say("browses", std::to_string(threads));
    if (second) CloseBrowse(second);
    CloseBrowse(browse);
    Eventually([&] { return !automation::State(frame, "?TOOLBAR:DOWN").enabled; },
               std::chrono::seconds(3));
    Say("frame.after_close.down", automation::State(frame, "?TOOLBAR:DOWN").enabled ? "1" : "0");
}

void BrowseEmpty(int32_t frame) {
    const int32_t browse = OpenBrowse(frame);
    Say("browse", browse ? "1" : "0");
    if (!browse) return;
    automation::Activate(browse);
    // Wait until the browse has handled its activation: its toolbar sets the frame's buttons.
    automation::Type(browse, "?BROWSE:1", "a");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    automation::WaitForIdle(browse);
    Say("rows", Joined(PageOf(browse)));
    for (const char* label : {"?VIEW:3", "?DELETE:4", "?CHANGE:4"}) SayControl(browse, label);
    Say("frame?TOOLBAR:DOWN.enabled",
        automation::State(frame, "?TOOLBAR:DOWN").enabled ? "1" : "0");
    automation::SendKey(browse, "?BROWSE:1", window::KEY_DELETE);
    Say("box_on_delete", automation::WaitForMessageBox(300) ? "1" : "0");
    CloseBrowse(browse);
}

void BrowsePaging(int32_t frame) {
    const int32_t browse = OpenBrowse(frame);
    if (!browse) return;
    const size_t page = PageOf(browse).size();
    Say("page_rows", std::to_string(page));
    Say("top.rows", Numbers(PageOf(browse)));
    Say("top.thumb", std::to_string(automation::ListThumb(browse, "?BROWSE:1")));
    // Page down until the last customer shows, then once more.
    for (int i = 0; i < 40 && (PageOf(browse).empty() || PageOf(browse).back()[0] != "60"); ++i)
        Act(browse, [&] { automation::SendKey(browse, "?BROWSE:1", window::KEY_PAGE_DOWN); });
    Say("end.rows", Numbers(PageOf(browse)));
    Say("end.selected", SelectedNumber(browse));
    Say("end.thumb", std::to_string(automation::ListThumb(browse, "?BROWSE:1")));
    Act(
        browse, [&] { automation::SendKey(browse, "?BROWSE:1", window::KEY_PAGE_DOWN); }, 300);
    Act(
        browse, [&] { automation::SendKey(browse, "?BROWSE:1", window::KEY_DOWN); }, 300);
    Say("past_end.rows", Numbers(PageOf(browse)));
    // Up from the page's first row scrolls by one.
    Act(browse, [&] { automation::ChooseListRow(browse, "?BROWSE:1", 1); });
    const std::string first = SelectedNumber(browse);
    Act(browse, [&] { automation::SendKey(browse, "?BROWSE:1", window::KEY_UP); });
    Say("up_from_first", first + ">" + SelectedNumber(browse) + ">" + PageOf(browse).front()[0]);
    // Page up to the start of the table, then once more.
    for (int i = 0; i < 40 && (PageOf(browse).empty() || PageOf(browse).front()[0] != "1"); ++i)
        Act(browse, [&] { automation::SendKey(browse, "?BROWSE:1", window::KEY_PAGE_UP); });
    Say("start.rows", Numbers(PageOf(browse)));
    Say("start.selected", SelectedNumber(browse));
    Act(
        browse, [&] { automation::SendKey(browse, "?BROWSE:1", window::KEY_PAGE_UP); }, 300);
    Act(
        browse, [&] { automation::SendKey(browse, "?BROWSE:1", window::KEY_UP); }, 300);
    Say("before_start.rows", Numbers(PageOf(browse)));
    // The thumb dragged half-way: the customer numbers' middle.
    Act(browse, [&] { automation::DragListThumb(browse, "?BROWSE:1", 50); });
    Say("drag50.selected", SelectedNumber(browse));
    Act(browse, [&] { automation::SendKey(browse, "?BROWSE:1", window::KEY_END); });
    Say("end_key.selected", SelectedNumber(browse));
    Act(browse, [&] { automation::SendKey(browse, "?BROWSE:1", window::KEY_HOME); });
    Say("home_key.selected", SelectedNumber(browse));
    CloseBrowse(browse);
}

// Deletes customer `number` through a connection of its own, as another program would.
void DeleteElsewhere(const std::string& number) {
    std::thread other([&] {
        DCTINIT();
        RELATE_CUSTOMER->OPEN();
        CUS.CUSNUM = std::stoi(number);
        const bool deleted = CUSTOMER.Get(CUS_Keycusnum) && CUSTOMER.Delete();
        RELATE_CUSTOMER->CLOSE();
        DCTKILL();
        Say("deleted." + number, deleted ? "1" : "0");
    });
    other.join();
}

void BrowseDeletedElsewhere(int32_t frame) {
    const int32_t browse = OpenBrowse(frame);
    if (!browse) return;
    Say("page_rows", std::to_string(PageOf(browse).size()));
    auto key = [&](int32_t code) {
        Act(browse, [&] { automation::SendKey(browse, "?BROWSE:1", code); });
    };
    // The last row of the first page goes, then Page Down.
    DeleteElsewhere(PageOf(browse).back()[0]);
    key(window::KEY_PAGE_DOWN);
    Say("pagedown.rows", Numbers(PageOf(browse)));
    // Again, with the frame's next-page button.
    automation::Activate(browse);
    Eventually([&] { return automation::State(frame, "?TOOLBAR:PAGEDOWN").enabled; },
               std::chrono::seconds(3));
    DeleteElsewhere(PageOf(browse).back()[0]);
    Act(browse, [&] { automation::Press(frame, "?TOOLBAR:PAGEDOWN"); });
    Say("button.rows", Numbers(PageOf(browse)));
    // Down on the last row, which is gone.
    Act(browse, [&] {
        automation::ChooseListRow(browse, "?BROWSE:1", static_cast<int32_t>(PageOf(browse).size()));
    });
    DeleteElsewhere(SelectedNumber(browse));
    key(window::KEY_DOWN);
    Say("down.rows", Numbers(PageOf(browse)));
    Say("down.selected", SelectedNumber(browse));
    // From the last page backward: its first row goes, then Page Up; then Up on the first row.
    key(window::KEY_END);
    DeleteElsewhere(PageOf(browse).front()[0]);
    key(window::KEY_PAGE_UP);
    Say("pageup.rows", Numbers(PageOf(browse)));
    Act(browse, [&] { automation::ChooseListRow(browse, "?BROWSE:1", 1); });
    DeleteElsewhere(SelectedNumber(browse));
    key(window::KEY_UP);
    Say("up.rows", Numbers(PageOf(browse)));
    Say("up.selected", SelectedNumber(browse));
    CloseBrowse(browse);
}

constexpr const char* kFormEntries[] = {
    "?CUS:ADDEDBY",  "?CUS:ADDEDDATE", "?CUS:CREDIT", "?CUS:WARNING", "?CUS:RESEND",
    "?CUS:NETDATE",  "?CUS:COMPANY",   "?CUS:FNAME",  "?CUS:LNAME",   "?CUS:ADDRESS",
    "?CUS:ADDRESS2", "?CUS:CITY",      "?CUS:STATE",  "?CUS:ZIP",     "?CUS:CONTACT",
    "?CUS:EMAIL",    "?CUS:PHONE",     "?CUS:FAX"};

void BrowseView(int32_t frame) {
    const int32_t browse = OpenBrowse(frame);
    if (!browse) return;
    const Rows before = PageOf(browse);
    Act(browse, [&] { automation::ChooseListRow(browse, "?BROWSE:1", 2); });
    automation::Press(browse, "?VIEW:3");
    const int32_t form = automation::WaitForWindow("View Record", 0, 10000);
    Say("form", form ? "1" : "0");
    if (!form) return;
    for (const char* label : kFormEntries) {
        const automation::ControlState state = automation::State(form, label);
        Say(std::string(label) + ".text", state.text);
        Say(std::string(label) + ".read_only", state.read_only ? "1" : "0");
    }
    Say("?CUS:CUSNUM:2.text", automation::Read(form, "?CUS:CUSNUM:2"));
    Say("?CUS:ACTIVE.text", automation::Read(form, "?CUS:ACTIVE"));
    Say("?CUS:ACTIVE.enabled", automation::State(form, "?CUS:ACTIVE").enabled ? "1" : "0");
    Say("?CUS:STATTYPE.text", automation::Read(form, "?CUS:STATTYPE"));
    Say("?CUS:CUSNOTES.text", automation::Read(form, "?CUS:CUSNOTES"));
    Say("?TAB:1.text", automation::State(form, "?TAB:1").text);
    Say("?TAB:4.text", automation::State(form, "?TAB:4").text);
    Say("?HELP.visible", automation::State(form, "?HELP").visible ? "1" : "0");
    Say("browse_enabled_under_form", automation::State(browse, "?BROWSE:1").enabled ? "1" : "0");
    Say("typed_company", automation::Type(form, "?CUS:COMPANY", "Changed") ? "1" : "0");
    Say("chose_both", automation::Type(form, "?CUS:STATTYPE", "Both") ? "1" : "0");
    automation::ChooseTab(form, "?TAB:4");
    Say("typed_notes", automation::Type(form, "?CUS:CUSNOTES", "typed while viewing") ? "1" : "0");
    automation::Press(form, "?OK");
    Say("form_closed", automation::WaitForWindowClosed(form) ? "1" : "0");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Say("rows_unchanged", PageOf(browse) == before ? "1" : "0");
    CloseBrowse(browse);
}

// A click of the left button on the list's cell, as the user's: on an X server through the X
// server itself (xdotool moves the real pointer and clicks), offscreen through Qt's
// window-system interface.
bool ClickCell(int32_t browse, int32_t row, int32_t column) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) != "xcb")
        return automation::ClickListCell(browse, "?BROWSE:1", row, column);
    int x = 0, y = 0;
    if (!automation::ListCellOnScreen(browse, "?BROWSE:1", row, column, x, y)) return false;
    const auto run = test_support::RunChild(
        {"/usr/bin/xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"},
        {.timeout_ms = 5000});
    if (!run.Succeeded()) Say("xdotool", run.Report());
    return run.Succeeded();
}

void BrowseChange(int32_t frame) {
    const int32_t browse = OpenBrowse(frame);
    if (!browse) return;
    // Two clicks on the company of the third row, which is not the highlighted one: the first
    // click highlights it, and the program has taken that in before the second click comes.
    Say("first_click", ClickCell(browse, 3, 2) ? "1" : "0");
    automation::WaitForIdle(browse);
    Say("second_click", ClickCell(browse, 3, 2) ? "1" : "0");
    const auto box = automation::WaitForMessageBox(10000);
    if (box) {
        Say("box.title", box->title);
        Say("box.text", box->text);
        automation::AnswerMessageBox(box->id, platform::IDOK);
    }
    Say("form_gone", Eventually([] {
            for (const auto& w : automation::Windows())
                if (w.caption == "Client Information" || w.caption == "View Record") return false;
            return true;
        })
                         ? "1"
                         : "0");
    Say("selected", SelectedNumber(browse));
    CloseBrowse(browse);
}

void BrowseDelete(int32_t frame, const std::string& answer) {
    const int32_t browse = OpenBrowse(frame);
    if (!browse) return;
    Act(browse, [&] { automation::Type(browse, "?BROWSE:1", "7"); });
    Say("located", SelectedNumber(browse));
    automation::Press(browse, "?DELETE:4");
    const auto box = automation::WaitForMessageBox(10000);
    if (box) {
        Say("box.title", box->title);
        Say("box.text", box->text);
        std::string captions;
        for (const auto& w : automation::Windows()) captions += w.caption + ";";
        Say("windows_at_question", captions);
        Act(
            browse,
            [&] {
                automation::AnswerMessageBox(box->id,
                                             answer == "yes" ? platform::IDYES : platform::IDNO);
            },
            answer == "yes" ? 5000 : 500);
    }
    AnswerBoxes("after", 300);
    Say("rows", Numbers(PageOf(browse)));
    Say("selected", SelectedNumber(browse));
    CloseBrowse(browse);
}

// ---- For a screen reader ----------------------------------------------------------------------

void HoldForScreenReader(int32_t frame) {
    const int32_t tool = OpenTool(frame);
    automation::Press(tool, "?DELIMITED:RADIO2");
    automation::Press(tool, "?BUTTON5");
    const int32_t run = automation::WaitForWindow(kRun, 0, 10000);
    AnswerBoxes("box", 500);
    if (run) automation::WaitForWindowClosed(run, 20000);
    // The tool shows the trial's sample once it is active again.
    automation::Activate(frame);
    automation::Activate(tool);
    Eventually([&] { return !automation::Read(tool, "?COMPANY").empty(); });
    const int32_t browse = OpenBrowse(frame);
    int32_t form = 0;
    if (browse) {
        Act(browse, [&] { automation::ChooseListRow(browse, "?BROWSE:1", 2); });
        automation::Press(browse, "?VIEW:3");
        form = automation::WaitForWindow("View Record", 0, 10000);
        if (form) automation::WaitForIdle(form);
    }
    Say("windows", tool && browse && form ? "1" : "0");
    std::ofstream("windows_ready.tmp") << getpid() << "\n";
    std::filesystem::rename("windows_ready.tmp", "windows_ready");
    Say("heard",
        Eventually([] { return std::filesystem::exists("heard"); }, std::chrono::seconds(60))
            ? "1"
            : "0");
    if (form) {
        automation::Press(form, "?OK");
        automation::WaitForWindowClosed(form);
    }
    if (browse) CloseBrowse(browse);
    automation::Press(tool, "?CANCEL");
    automation::WaitForWindowClosed(tool);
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
    if (scenario == "browse_orders") BrowseOrders(frame);
    if (scenario == "browse_paging") BrowsePaging(frame);
    if (scenario == "browse_deleted_elsewhere") BrowseDeletedElsewhere(frame);
    if (scenario == "browse_empty") BrowseEmpty(frame);
    if (scenario == "browse_view") BrowseView(frame);
    if (scenario == "browse_change") BrowseChange(frame);
    if (scenario == "browse_delete") BrowseDelete(frame, argument);
    if (scenario == "screen_reader") HoldForScreenReader(frame);
    const HeldImport held = scenario == "import_exit" ? ImportUntilRunning(frame) : HeldImport{};
    Say("exit_pressed", automation::Press(frame, "?EXIT") ? "1" : "0");
    if (held.run) ImportAfterExit(held);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::thread user(User, std::string(argv[1]), std::string(argc > 2 ? argv[2] : ""));
    const int status = RunLoadmere();
    user.join();
    std::fflush(stdout);
    return status;
}
