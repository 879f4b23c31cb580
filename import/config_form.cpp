// The procedure `configform`: the Import Tool. A form over the settings table CONFIG that shows
// none of its fields: the delimiter option, the three day entries, the "Sample Import" panel that
// a trial import fills, and the buttons that start the trial and the import on threads of their
// own. "Exit" writes the settings record back as it was loaded, and only when the stored record
// still is what was loaded: a record another program changed meanwhile is kept as it is.
#include <cstring>
#include <mutex>
#include <string>

#include "framework/procedure/procedure.h"
#include "framework/window/model/control_rows.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "import/customer_import.h"
#include "import/import_variables.h"
#include "import/procedures.h"
#include "startup/program_startup.h"
#include "tables/transaction.h"

namespace {

using namespace window;
using namespace window::rows;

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
    TEST_IMPORT_BUTTON,  // "?BUTTON5" to the automation interface, as it has always been
    IMPORT_BUTTON,       // "?BUTTON4"
    CANCEL_CTL,          // Exit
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
    Sheet(CURRENTTAB_CTL, "?CURRENTTAB", {4, 12, 516, 120}),
    Tab(TAB2_CTL, "?TAB2", "Import Options").In(CURRENTTAB_CTL),
    Option(DELIMITED_CTL, "?DELIMITED", {10, 35, 103, 23}, "Delimiter").In(TAB2_CTL).Use([] {
        return UseString(DELIMITED.bytes);
    }),
    Radio(OPTION1_RADIO1, "?OPTION1:RADIO1", {14, 45}, "Comma").In(DELIMITED_CTL).Value("C"),
    Radio(DELIMITED_RADIO2, "?DELIMITED:RADIO2", {63, 45}, "Pipe").In(DELIMITED_CTL).Value("P"),
    Prompt(RESEND_PROMPT_CTL, "?CON:EMAIL:PROMPT:2", {10, 75}, "Resend Invoices (days)")
        .In(TAB2_CTL),
    Entry(RESEND_CTL, "?RESEND", {108, 75, 29, 10}).In(TAB2_CTL).Picture("n3").Use([] {
        return UseReal(RESEND);
    }),
    Prompt(NETDATE_PROMPT_CTL, "?CON:EMAIL:PROMPT:3", {10, 90}, "Invoice Terms (days)")
        .In(TAB2_CTL),
    Entry(NETDATE_CTL, "?NETDATE", {108, 90, 29, 10}).In(TAB2_CTL).Picture("n4").Use([] {
        return UseULong(NETDATE);
    }),
    Prompt(WARNING_PROMPT_CTL, "?CON:EMAIL:PROMPT:4", {10, 105}, "Invoice Warning (days)")
        .In(TAB2_CTL),
    Entry(WARNING_CTL, "?WARNING", {108, 105, 29, 10}).In(TAB2_CTL).Picture("N-3").Use([] {
        return UseLong(WARNING);
    }),
    Panel(PANEL1_CTL, "?PANEL1", {149, 31, 364, 89}).In(TAB2_CTL),
    Box(BOX1_CTL, "?BOX1", {154, 35, 353, 80}).In(TAB2_CTL),
    String(STRING27_CTL, "?STRING27", {373, 92}, "Sample Import").In(TAB2_CTL),
    Prompt(SAMPLE_FIRST_CTL + 0, "?COMPANY:PROMPT", {159, 41}, "Company:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 1, "?COMPANY", {209, 41, 67, 9})
        .In(TAB2_CTL)
        .Picture("s65")
        .Use(SampleText<65, &COMPANY>),
    Prompt(SAMPLE_FIRST_CTL + 2, "?FNAME:PROMPT", {159, 51}, "First Name:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 3, "?FNAME", {209, 51, 67, 9})
        .In(TAB2_CTL)
        .Picture("s15")
        .Use(SampleText<15, &FNAME>),
    Prompt(SAMPLE_FIRST_CTL + 4, "?LNAME:PROMPT", {159, 61}, "Last Name:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 5, "?LNAME", {209, 61, 67, 9})
        .In(TAB2_CTL)
        .Picture("s15")
        .Use(SampleText<15, &LNAME>),
    Prompt(SAMPLE_FIRST_CTL + 6, "?ADDRESS:PROMPT", {159, 71}, "Address:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 7, "?ADDRESS", {209, 71, 134, 10})
        .In(TAB2_CTL)
        .Picture("s30")
        .Use(SampleText<30, &ADDRESS>),
    Prompt(SAMPLE_FIRST_CTL + 8, "?ADDRESS2:PROMPT", {159, 81}, "Address 2:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 9, "?ADDRESS2", {209, 81, 134, 10})
        .In(TAB2_CTL)
        .Picture("s30")
        .Use(SampleText<30, &ADDRESS2>),
    Prompt(SAMPLE_FIRST_CTL + 10, "?CITY:PROMPT", {159, 91}, "City:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 11, "?CITY", {209, 91, 124, 10})
        .In(TAB2_CTL)
        .Picture("s30")
        .Use(SampleText<30, &CITY>),
    Prompt(SAMPLE_FIRST_CTL + 12, "?STATE:PROMPT", {159, 101}, "State:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 13, "?STATE", {209, 101, 13, 10})
        .In(TAB2_CTL)
        .Picture("s2")
        .Use(SampleText<2, &STATE>),
    Prompt(SAMPLE_FIRST_CTL + 14, "?ZIP:PROMPT", {237, 100}, "Zip:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 15, "?ZIP", {259, 101, 37, 10})
        .In(TAB2_CTL)
        .Picture("p#####p")
        .Use(SampleZip),
    Prompt(SAMPLE_FIRST_CTL + 16, "?EMAIL:PROMPT", {339, 40}, "Email:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 17, "?EMAIL", {371, 40, 134, 9})
        .In(TAB2_CTL)
        .Picture("s45")
        .Use(SampleText<45, &EMAIL>),
    Prompt(SAMPLE_FIRST_CTL + 18, "?PHONE:PROMPT", {339, 50}, "Phone:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 19, "?PHONE", {371, 50, 64, 9})
        .In(TAB2_CTL)
        .Picture("p(###) ###-####p")
        .Use(SampleText<14, &PHONE>),
    Prompt(SAMPLE_FIRST_CTL + 20, "?FAX:PROMPT", {339, 60}, "FAX:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 21, "?FAX", {371, 60, 64, 9})
        .In(TAB2_CTL)
        .Picture("p(###) ###-####p")
        .Use(SampleText<14, &FAX>),
    Prompt(SAMPLE_FIRST_CTL + 22, "?STATTYPE:PROMPT", {339, 70}, "Type:").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 23, "?STATTYPE", {371, 70, 30, 9}).In(TAB2_CTL).Picture("s5").Use([] {
        return UseString(STATTYPE.bytes);
    }),
    Prompt(SAMPLE_FIRST_CTL + 24, "?RESEND:PROMPT", {339, 80}, "Resend").In(TAB2_CTL),
    String(SAMPLE_FIRST_CTL + 25, "?RESEND:SAMPLE", {371, 80, 16, 9})
        .In(TAB2_CTL)
        .Picture("n3")
        .Use([] { return UseReal(RESEND); }),
    Button(TEST_IMPORT_BUTTON, "?BUTTON5", {404, 137, 65, 12}, "Test Import"),
    Button(IMPORT_BUTTON, "?BUTTON4", {347, 137, 49, 12}, "Import"),
    Button(CANCEL_CTL, "?CANCEL", {474, 137, 45, 12}, "Exit"),
    Button(OK_CTL, "?OK", {61, 137, 52, 14}, "Save").Flags(HIDE | DISABLE).Icon("WAOK.ICO"),
    Button(HELP_CTL, "?HELP", {7, 137, 45, 7}, "Help").Flags(HIDE | DISABLE),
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
    case TEST_IMPORT_BUTTON:
        UPDATE();
        framework::START(testimport, loadmere::kThreadStack);
        DISPLAY();
        break;
    case IMPORT_BUTTON:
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
