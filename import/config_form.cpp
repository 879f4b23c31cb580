// The procedure `configform`: the Import Tool. A form over the settings table CONFIG that shows
// none of its fields: the delimiter option, the three day entries, the "Sample Import" panel that
// a trial import fills, and the buttons that start the trial and the import on threads of their
// own. "Exit" writes the settings record back as it was loaded, and only when the stored record
// still is what was loaded: a record another program changed meanwhile is kept as it is.
#include <cstring>
#include <mutex>
#include <string>

#include "framework/procedure/procedure.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "import/customer_import.h"
#include "import/import_variables.h"
#include "import/procedures.h"
#include "startup/program_startup.h"
#include "tables/transaction.h"

namespace {

using namespace window;

enum : int32_t {
    CURRENTTAB_CTL = 1,
    TAB2_CTL,
    DELIMITED_CTL,
    OPTION1_RADIO1,
    DELIMITED_RADIO2,
    RESEND_PROMPT_CTL,
    RESEND_CTL,
    NETDATE_PROMPT_CTL,
    NETDATE_CTL,
    WARNING_PROMPT_CTL,
    WARNING_CTL,
    PANEL1_CTL,
    BOX1_CTL,
    STRING27_CTL,
    BUTTON5_CTL,  // Test Import
    BUTTON4_CTL,  // Import
    CANCEL_CTL,   // Exit
    OK_CTL,
    HELP_CTL,
    SAMPLE_FIRST_CTL = 100,  // the panel's label and value pairs from here
};

// A sample field as a USE variable: read and written under the sample fields' lock, since a
// trial import on another thread writes them.
template <size_t N, tables::String<N>* V>
UseBinding SampleText() {
    return UseCustom(
        [] {
            std::lock_guard hold(loadmere::SampleFieldsLock());
            return Value::Text(std::string(V->Raw()));
        },
        [](const Value& value) {
            std::lock_guard hold(loadmere::SampleFieldsLock());
            V->Set(value.AsText());
        });
}

UseBinding SampleZip() {
    return UseCustom(
        [] {
            std::lock_guard hold(loadmere::SampleFieldsLock());
            return Value::Number(ZIP.Value());
        },
        [](const Value& value) {
            std::lock_guard hold(loadmere::SampleFieldsLock());
            ZIP = value.AsNumber();
        });
}

// The Import Tool. Positions in dialog units of the window's font. The e-mail, phone, fax and type
// strings are as wide as their pictures need.
constexpr ControlDef kControls[] = {
    {.feq = CURRENTTAB_CTL,
     .kind = ControlKind::Sheet,
     .label = "?CURRENTTAB",
     .x = 4,
     .y = 12,
     .w = 516,
     .h = 120},
    {.feq = TAB2_CTL,
     .kind = ControlKind::Tab,
     .label = "?TAB2",
     .text = "Import Options",
     .parent = CURRENTTAB_CTL},
    {.feq = DELIMITED_CTL,
     .kind = ControlKind::Option,
     .label = "?DELIMITED",
     .x = 10,
     .y = 35,
     .w = 103,
     .h = 23,
     .text = "Delimiter",
     .use = [] { return UseString(DELIMITED.bytes); },
     .parent = TAB2_CTL},
    {.feq = OPTION1_RADIO1,
     .kind = ControlKind::Radio,
     .label = "?OPTION1:RADIO1",
     .x = 14,
     .y = 45,
     .text = "Comma",
     .parent = DELIMITED_CTL,
     .value = "C"},
    {.feq = DELIMITED_RADIO2,
     .kind = ControlKind::Radio,
     .label = "?DELIMITED:RADIO2",
     .x = 63,
     .y = 45,
     .text = "Pipe",
     .parent = DELIMITED_CTL,
     .value = "P"},
    {.feq = RESEND_PROMPT_CTL,
     .kind = ControlKind::Prompt,
     .label = "?CON:EMAIL:PROMPT:2",
     .x = 10,
     .y = 75,
     .text = "Resend Invoices (days)",
     .parent = TAB2_CTL},
    {.feq = RESEND_CTL,
     .kind = ControlKind::Entry,
     .label = "?RESEND",
     .x = 108,
     .y = 75,
     .w = 29,
     .h = 10,
     .picture = "n3",
     .use = [] { return UseReal(RESEND); },
     .parent = TAB2_CTL},
    {.feq = NETDATE_PROMPT_CTL,
     .kind = ControlKind::Prompt,
     .label = "?CON:EMAIL:PROMPT:3",
     .x = 10,
     .y = 90,
     .text = "Invoice Terms (days)",
     .parent = TAB2_CTL},
    {.feq = NETDATE_CTL,
     .kind = ControlKind::Entry,
     .label = "?NETDATE",
     .x = 108,
     .y = 90,
     .w = 29,
     .h = 10,
     .picture = "n4",
     .use = [] { return UseULong(NETDATE); },
     .parent = TAB2_CTL},
    {.feq = WARNING_PROMPT_CTL,
     .kind = ControlKind::Prompt,
     .label = "?CON:EMAIL:PROMPT:4",
     .x = 10,
     .y = 105,
     .text = "Invoice Warning (days)",
     .parent = TAB2_CTL},
    {.feq = WARNING_CTL,
     .kind = ControlKind::Entry,
     .label = "?WARNING",
     .x = 108,
     .y = 105,
     .w = 29,
     .h = 10,
     .picture = "N-3",
     .use = [] { return UseLong(WARNING); },
     .parent = TAB2_CTL},
    {.feq = PANEL1_CTL,
     .kind = ControlKind::Panel,
     .label = "?PANEL1",
     .x = 149,
     .y = 31,
     .w = 364,
     .h = 89,
     .parent = TAB2_CTL},
    {.feq = BOX1_CTL,
     .kind = ControlKind::Box,
     .label = "?BOX1",
     .x = 154,
     .y = 35,
     .w = 353,
     .h = 80,
     .parent = TAB2_CTL},
    {.feq = STRING27_CTL,
     .kind = ControlKind::String,
     .label = "?STRING27",
     .x = 373,
     .y = 92,
     .text = "Sample Import",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 0,
     .kind = ControlKind::Prompt,
     .label = "?COMPANY:PROMPT",
     .x = 159,
     .y = 41,
     .text = "Company:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 1,
     .kind = ControlKind::String,
     .label = "?COMPANY",
     .x = 209,
     .y = 41,
     .w = 67,
     .h = 9,
     .picture = "s65",
     .use = SampleText<65, &COMPANY>,
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 2,
     .kind = ControlKind::Prompt,
     .label = "?FNAME:PROMPT",
     .x = 159,
     .y = 51,
     .text = "First Name:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 3,
     .kind = ControlKind::String,
     .label = "?FNAME",
     .x = 209,
     .y = 51,
     .w = 67,
     .h = 9,
     .picture = "s15",
     .use = SampleText<15, &FNAME>,
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 4,
     .kind = ControlKind::Prompt,
     .label = "?LNAME:PROMPT",
     .x = 159,
     .y = 61,
     .text = "Last Name:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 5,
     .kind = ControlKind::String,
     .label = "?LNAME",
     .x = 209,
     .y = 61,
     .w = 67,
     .h = 9,
     .picture = "s15",
     .use = SampleText<15, &LNAME>,
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 6,
     .kind = ControlKind::Prompt,
     .label = "?ADDRESS:PROMPT",
     .x = 159,
     .y = 71,
     .text = "Address:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 7,
     .kind = ControlKind::String,
     .label = "?ADDRESS",
     .x = 209,
     .y = 71,
     .w = 134,
     .h = 10,
     .picture = "s30",
     .use = SampleText<30, &ADDRESS>,
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 8,
     .kind = ControlKind::Prompt,
     .label = "?ADDRESS2:PROMPT",
     .x = 159,
     .y = 81,
     .text = "Address 2:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 9,
     .kind = ControlKind::String,
     .label = "?ADDRESS2",
     .x = 209,
     .y = 81,
     .w = 134,
     .h = 10,
     .picture = "s30",
     .use = SampleText<30, &ADDRESS2>,
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 10,
     .kind = ControlKind::Prompt,
     .label = "?CITY:PROMPT",
     .x = 159,
     .y = 91,
     .text = "City:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 11,
     .kind = ControlKind::String,
     .label = "?CITY",
     .x = 209,
     .y = 91,
     .w = 124,
     .h = 10,
     .picture = "s30",
     .use = SampleText<30, &CITY>,
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 12,
     .kind = ControlKind::Prompt,
     .label = "?STATE:PROMPT",
     .x = 159,
     .y = 101,
     .text = "State:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 13,
     .kind = ControlKind::String,
     .label = "?STATE",
     .x = 209,
     .y = 101,
     .w = 13,
     .h = 10,
     .picture = "s2",
     .use = SampleText<2, &STATE>,
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 14,
     .kind = ControlKind::Prompt,
     .label = "?ZIP:PROMPT",
     .x = 237,
     .y = 100,
     .text = "Zip:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 15,
     .kind = ControlKind::String,
     .label = "?ZIP",
     .x = 259,
     .y = 101,
     .w = 37,
     .h = 10,
     .picture = "p#####p",
     .use = SampleZip,
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 16,
     .kind = ControlKind::Prompt,
     .label = "?EMAIL:PROMPT",
     .x = 339,
     .y = 40,
     .text = "Email:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 17,
     .kind = ControlKind::String,
     .label = "?EMAIL",
     .x = 371,
     .y = 40,
     .w = 134,
     .h = 9,
     .picture = "s45",
     .use = SampleText<45, &EMAIL>,
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 18,
     .kind = ControlKind::Prompt,
     .label = "?PHONE:PROMPT",
     .x = 339,
     .y = 50,
     .text = "Phone:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 19,
     .kind = ControlKind::String,
     .label = "?PHONE",
     .x = 371,
     .y = 50,
     .w = 64,
     .h = 9,
     .picture = "p(###) ###-####p",
     .use = SampleText<14, &PHONE>,
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 20,
     .kind = ControlKind::Prompt,
     .label = "?FAX:PROMPT",
     .x = 339,
     .y = 60,
     .text = "FAX:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 21,
     .kind = ControlKind::String,
     .label = "?FAX",
     .x = 371,
     .y = 60,
     .w = 64,
     .h = 9,
     .picture = "p(###) ###-####p",
     .use = SampleText<14, &FAX>,
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 22,
     .kind = ControlKind::Prompt,
     .label = "?STATTYPE:PROMPT",
     .x = 339,
     .y = 70,
     .text = "Type:",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 23,
     .kind = ControlKind::String,
     .label = "?STATTYPE",
     .x = 371,
     .y = 70,
     .w = 30,
     .h = 9,
     .picture = "s5",
     .use = [] { return UseString(STATTYPE.bytes); },
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 24,
     .kind = ControlKind::Prompt,
     .label = "?RESEND:PROMPT",
     .x = 339,
     .y = 80,
     .text = "Resend",
     .parent = TAB2_CTL},
    {.feq = SAMPLE_FIRST_CTL + 25,
     .kind = ControlKind::String,
     .label = "?RESEND:SAMPLE",
     .x = 371,
     .y = 80,
     .w = 16,
     .h = 9,
     .picture = "n3",
     .use = [] { return UseReal(RESEND); },
     .parent = TAB2_CTL},
    {.feq = BUTTON5_CTL,
     .kind = ControlKind::Button,
     .label = "?BUTTON5",
     .x = 404,
     .y = 137,
     .w = 65,
     .h = 12,
     .text = "Test Import"},
    {.feq = BUTTON4_CTL,
     .kind = ControlKind::Button,
     .label = "?BUTTON4",
     .x = 347,
     .y = 137,
     .w = 49,
     .h = 12,
     .text = "Import"},
    {.feq = CANCEL_CTL,
     .kind = ControlKind::Button,
     .label = "?CANCEL",
     .x = 474,
     .y = 137,
     .w = 45,
     .h = 12,
     .text = "Exit"},
    {.feq = OK_CTL,
     .kind = ControlKind::Button,
     .label = "?OK",
     .x = 61,
     .y = 137,
     .w = 52,
     .h = 14,
     .text = "Save",
     .flags = HIDE | DISABLE,
     .icon = "WAOK.ICO"},
    {.feq = HELP_CTL,
     .kind = ControlKind::Button,
     .label = "?HELP",
     .x = 7,
     .y = 137,
     .w = 45,
     .h = 7,
     .text = "Help",
     .flags = HIDE | DISABLE},
};

constexpr WindowDef kWindow{.caption = "File Import for TVX Version 2.00.2",
                            .w = 526,
                            .h = 157,
                            .icon = "import.ico",
                            .wallpaper = "Corvale-med.jpg",
                            .flags = RESIZABLE,
                            .help = "configform",
                            .controls = kControls};

class ThisWindow : public framework::PROCEDURE<framework::WINDOWMANAGER> {
public:
    explicit ThisWindow(Window& window) : PROCEDURE("configform"), window_(window) {}

    uint8_t TAKEWINDOWEVENT() override;
    uint8_t TAKESELECTED() override;
    uint8_t TAKEACCEPTED() override;

protected:
    uint8_t PREPARE() override;
    void RELEASE() override;

private:
    void WriteBackSettings();

    Window& window_;
    bool tables_open_ = false;
    // The settings record as loaded, to tell whether another program changed it meanwhile.
    bool loaded_ = false;
    tables::Position loaded_position_ = 0;
    CONFIG_RECORD loaded_record_{};
    std::string loaded_note_;
};

uint8_t ThisWindow::PREPARE() {
    ADDCLOSECONTROL(CANCEL_CTL, framework::REQUESTCANCELLED);

    RELATE_CONFIG->OPEN();
    loadmere::OpenImportTables();
    tables_open_ = true;

    // The first settings record in file order; an empty table loads nothing, quietly.
    CONFIG.Set();
    if (ACCESS_CONFIG->NEXT() == Level::Benign) {
        loaded_ = true;
        loaded_position_ = CONFIG.Pointer();
        loaded_record_ = CON;
        loaded_note_ = CON_INVNOTE.Value();
    }

    OPEN(window_);
    window_.Select(OPTION1_RADIO1);
    SETALERTS();
    return Level::Benign;
}

void ThisWindow::RELEASE() {
    if (!tables_open_) return;
    tables_open_ = false;
    RELATE_CONFIG->CLOSE();
    loadmere::CloseImportTables();
}

uint8_t ThisWindow::TAKEWINDOWEVENT() {
    switch (framework::EVENT()) {
    case EventCode::OpenWindow:
        window_.SetAlias(KEY_ESC, KEY_ENTER);
        window_.SetAlias(KEY_ENTER, KEY_TAB);
        loadmere::ClearSampleFields();
        DELIMITED = "C";
        if (RESEND == 0) RESEND = 14;
        if (WARNING == 0) WARNING = 7;
        if (NETDATE == 0) NETDATE = 30;
        DISPLAY();
        break;
    case EventCode::CloseWindow:
        window_.ClearAliases();
        break;
    default:
        break;
    }
    return WINDOWMANAGER::TAKEWINDOWEVENT();
}

uint8_t ThisWindow::TAKESELECTED() {
    const int32_t field = framework::FIELD();
    if (field == RESEND_CTL || field == NETDATE_CTL || field == WARNING_CTL)
        window_.SetAlias(KEY_ENTER, KEY_TAB);
    return WINDOWMANAGER::TAKESELECTED();
}

uint8_t ThisWindow::TAKEACCEPTED() {
    const uint8_t level = WINDOWMANAGER::TAKEACCEPTED();
    switch (framework::FIELD()) {
    case BUTTON5_CTL:
        UPDATE();
        framework::START(testimport, loadmere::kThreadStack);
        DISPLAY();
        break;
    case BUTTON4_CTL:
        UPDATE();
        framework::START(import, loadmere::kThreadStack);
        DISPLAY();
        break;
    case CANCEL_CTL:
        UPDATE();
        WriteBackSettings();
        RELATE_CONFIG->CLOSE();
        POST(EventCode::CloseWindow);
        break;
    default:
        break;
    }
    return level;
}

void ThisWindow::WriteBackSettings() {
    if (!loaded_) {
        // Nothing was loaded: the write fails and the framework says so (message 28).
        ACCESS_CONFIG->UPDATE();
        return;
    }
    // Under the table's write lock: compare the stored record with the loaded one and write only
    // when they are the same, so that nothing written meanwhile by another program is undone.
    tables::File* files[] = {&CONFIG};
    if (!tables::Logout(10, files)) return;
    const bool unchanged = CONFIG.Get(loaded_position_) &&
                           std::memcmp(&CON, &loaded_record_, sizeof(CONFIG_RECORD)) == 0 &&
                           CON_INVNOTE.Value() == loaded_note_;
    CON = loaded_record_;
    CON_INVNOTE = loaded_note_;
    if (unchanged) ACCESS_CONFIG->UPDATE();
    tables::Commit();
}

}  // namespace

void configform() {
    Window window(kWindow);
    ThisWindow THISWINDOW(window);
    framework::GLOBALRESPONSE = THISWINDOW.RUN();
    window.CLOSE();
}
