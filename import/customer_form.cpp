// The procedure `updcus`: the customer form, the customer browse's update procedure. It shows
// the customer in the record buffer on two tabs and only shows: a view opens it read-only under
// the caption "View Record" and "OK" writes nothing; insert and change requests are refused with
// messages 23 and 41; a delete request asks question 11 and deletes the customer with its
// invoices, invoice lines, recurring-invoice models and service lines through the relation
// manager in one transaction, before any window opens.
#include <cstdint>

#include "framework/browse/toolbar_class.h"
#include "framework/browse/window_resizer.h"
#include "framework/procedure/procedure.h"
#include "framework/window/model/use_fields.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "import/procedures.h"
#include "startup/program_startup.h"

namespace {

using namespace window;

enum : int32_t {
    CURRENTTAB_CTL = 1,
    TAB1_CTL,
    TAB4_CTL,
    ACTIVE_PROMPT_CTL,
    ACTIVE_CTL,
    STATTYPE_CTL,
    STATTYPE_RADIO1,
    STATTYPE_RADIO2,
    STATTYPE_RADIO3,
    CUSNOTES_CTL,
    OK_CTL,
    CANCEL_CTL,
    HELP_CTL,
    ADDEDBY_CTL,
    ADDEDDATE_CTL,
    CREDIT_CTL,
    WARNING_CTL,
    RESEND_CTL,
    NETDATE_CTL,
    COMPANY_CTL,
    CUSNUM_CTL,
    FNAME_CTL,
    LNAME_CTL,
    ADDRESS_CTL,
    ADDRESS2_CTL,
    CITY_CTL,
    STATE_CTL,
    ZIP_CTL,
    CONTACT_CTL,
    EMAIL_CTL,
    PHONE_CTL,
    FAX_CTL,
    PROMPT_FIRST_CTL = 100,
};

// The entries a view makes read-only.
constexpr int32_t kEntries[] = {EMAIL_CTL,  CITY_CTL,    STATE_CTL,   ZIP_CTL,       CONTACT_CTL,
                                RESEND_CTL, NETDATE_CTL, WARNING_CTL, COMPANY_CTL,   FAX_CTL,
                                CREDIT_CTL, PHONE_CTL,   ADDEDBY_CTL, ADDEDDATE_CTL, FNAME_CTL,
                                LNAME_CTL,  ADDRESS_CTL, ADDRESS2_CTL};

constexpr ControlDef kControls[] = {
    {.feq = CURRENTTAB_CTL,
     .kind = ControlKind::Sheet,
     .label = "?CURRENTTAB",
     .x = 4,
     .y = 4,
     .w = 325,
     .h = 154},
    {.feq = TAB1_CTL,
     .kind = ControlKind::Tab,
     .label = "?TAB:1",
     .text = "Client Information",
     .parent = CURRENTTAB_CTL},
    {.feq = ACTIVE_PROMPT_CTL,
     .kind = ControlKind::Prompt,
     .label = "?CUS:ACTIVE:PROMPT",
     .x = 9,
     .y = 23,
     .text = "Active",
     .parent = TAB1_CTL},
    {.feq = ACTIVE_CTL,
     .kind = ControlKind::DropList,
     .label = "?CUS:ACTIVE",
     .x = 34,
     .y = 23,
     .w = 48,
     .h = 10,
     .use = [] { return Use(CUS.ACTIVE); },
     .parent = TAB1_CTL,
     .value = "Yes|#Yes|No|#No"},
    {.feq = PROMPT_FIRST_CTL + 0,
     .kind = ControlKind::Prompt,
     .label = "?CUS:ADDEDBY:PROMPT",
     .x = 89,
     .y = 22,
     .text = "Added By",
     .parent = TAB1_CTL},
    {.feq = ADDEDBY_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:ADDEDBY",
     .x = 131,
     .y = 22,
     .w = 45,
     .h = 10,
     .picture = "s20",
     .use = [] { return Use(CUS.ADDEDBY); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 1,
     .kind = ControlKind::Prompt,
     .label = "?CUS:ADDEDDATE:PROMPT",
     .x = 89,
     .y = 33,
     .text = "Date Added",
     .parent = TAB1_CTL},
    {.feq = ADDEDDATE_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:ADDEDDATE",
     .x = 131,
     .y = 34,
     .w = 45,
     .h = 10,
     .picture = "d17",
     .use = [] { return Use(CUS.ADDEDDATE); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 2,
     .kind = ControlKind::Prompt,
     .label = "?CUS:CREDIT:PROMPT",
     .x = 192,
     .y = 21,
     .text = "Credit",
     .parent = TAB1_CTL},
    {.feq = CREDIT_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:CREDIT",
     .x = 229,
     .y = 21,
     .w = 29,
     .h = 10,
     .picture = "N$8.2",
     .use = [] { return Use(CUS.CREDIT); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 3,
     .kind = ControlKind::Prompt,
     .label = "?CUS:WARNING:PROMPT",
     .x = 192,
     .y = 33,
     .text = "Warning",
     .parent = TAB1_CTL},
    {.feq = WARNING_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:WARNING",
     .x = 229,
     .y = 33,
     .w = 29,
     .h = 10,
     .picture = "N-3",
     .use =
         [] {
             return UseNumberField([] { return CUS.WARNING; },
                                   [](double v) { CUS.WARNING = static_cast<int32_t>(v); });
         },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 4,
     .kind = ControlKind::Prompt,
     .label = "?CUS:RESEND:PROMPT",
     .x = 268,
     .y = 21,
     .text = "Resend",
     .parent = TAB1_CTL},
    {.feq = RESEND_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:RESEND",
     .x = 300,
     .y = 20,
     .w = 25,
     .h = 10,
     .picture = "n3",
     .use =
         [] { return UseNumberField([] { return CUS.RESEND; }, [](double v) { CUS.RESEND = v; }); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 5,
     .kind = ControlKind::Prompt,
     .label = "?CUS:NETDATE:PROMPT",
     .x = 267,
     .y = 32,
     .text = "Terms",
     .parent = TAB1_CTL},
    {.feq = NETDATE_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:NETDATE",
     .x = 300,
     .y = 32,
     .w = 25,
     .h = 10,
     .picture = "n4",
     .use =
         [] {
             return UseNumberField([] { return CUS.NETDATE; },
                                   [](double v) { CUS.NETDATE = static_cast<uint32_t>(v); });
         },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 6,
     .kind = ControlKind::Prompt,
     .label = "?CUS:COMPANY:PROMPT",
     .x = 7,
     .y = 54,
     .text = "Company:",
     .parent = TAB1_CTL},
    {.feq = COMPANY_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:COMPANY",
     .x = 41,
     .y = 54,
     .w = 178,
     .h = 10,
     .picture = "s65",
     .use = [] { return Use(CUS.COMPANY); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 7,
     .kind = ControlKind::Prompt,
     .label = "?CUS:CUSNUM:PROMPT",
     .x = 225,
     .y = 61,
     .text = "Customer #",
     .parent = TAB1_CTL},
    {.feq = CUSNUM_CTL,
     .kind = ControlKind::String,
     .label = "?CUS:CUSNUM:2",
     .x = 271,
     .y = 60,
     .w = 56,
     .h = 10,
     .picture = "n-14",
     .use =
         [] {
             return UseNumberField([] { return CUS.CUSNUM; },
                                   [](double v) { CUS.CUSNUM = static_cast<int32_t>(v); });
         },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 8,
     .kind = ControlKind::Prompt,
     .label = "?CUS:FNAME:PROMPT",
     .x = 7,
     .y = 66,
     .text = "First:",
     .parent = TAB1_CTL},
    {.feq = FNAME_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:FNAME",
     .x = 41,
     .y = 66,
     .w = 64,
     .h = 10,
     .picture = "s15",
     .use = [] { return Use(CUS.FNAME); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 9,
     .kind = ControlKind::Prompt,
     .label = "?CUS:LNAME:PROMPT",
     .x = 117,
     .y = 66,
     .text = "Last:",
     .parent = TAB1_CTL},
    {.feq = LNAME_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:LNAME",
     .x = 143,
     .y = 66,
     .w = 76,
     .h = 10,
     .picture = "s15",
     .use = [] { return Use(CUS.LNAME); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 10,
     .kind = ControlKind::Prompt,
     .label = "?CUS:ADDRESS:PROMPT",
     .x = 7,
     .y = 78,
     .text = "Address:",
     .parent = TAB1_CTL},
    {.feq = ADDRESS_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:ADDRESS",
     .x = 41,
     .y = 78,
     .w = 178,
     .h = 10,
     .picture = "s30",
     .use = [] { return Use(CUS.ADDRESS); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 11,
     .kind = ControlKind::Prompt,
     .label = "?CUS:ADDRESS2:PROMPT",
     .x = 7,
     .y = 90,
     .text = "Address 2:",
     .parent = TAB1_CTL},
    {.feq = ADDRESS2_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:ADDRESS2",
     .x = 41,
     .y = 90,
     .w = 178,
     .h = 10,
     .picture = "s30",
     .use = [] { return Use(CUS.ADDRESS2); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 12,
     .kind = ControlKind::Prompt,
     .label = "?CUS:CITY:PROMPT",
     .x = 7,
     .y = 102,
     .text = "City:",
     .parent = TAB1_CTL},
    {.feq = CITY_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:CITY",
     .x = 41,
     .y = 102,
     .w = 76,
     .h = 10,
     .picture = "s30",
     .use = [] { return Use(CUS.CITY); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 13,
     .kind = ControlKind::Prompt,
     .label = "?CUS:STATE:PROMPT",
     .x = 118,  // "State:" ends before its entry in the fonts of this platform
     .y = 102,
     .text = "State:",
     .parent = TAB1_CTL},
    {.feq = STATE_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:STATE",
     .x = 139,
     .y = 102,
     .w = 23,
     .h = 10,
     .picture = "s2",
     .use = [] { return Use(CUS.STATE); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 14,
     .kind = ControlKind::Prompt,
     .label = "?CUS:ZIP:PROMPT",
     .x = 165,
     .y = 102,
     .text = "Zip:",
     .parent = TAB1_CTL},
    {.feq = ZIP_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:ZIP",
     .x = 180,
     .y = 102,
     .w = 39,
     .h = 10,
     .picture = "p#####p",
     .use = [] { return Use(CUS.ZIP); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 15,
     .kind = ControlKind::Prompt,
     .label = "?CUS:CONTACT:PROMPT",
     .x = 7,
     .y = 114,
     .text = "Contact:",
     .parent = TAB1_CTL},
    {.feq = CONTACT_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:CONTACT",
     .x = 41,
     .y = 114,
     .w = 178,
     .h = 10,
     .picture = "s45",
     .use = [] { return Use(CUS.CONTACT); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 16,
     .kind = ControlKind::Prompt,
     .label = "?CUS:EMAIL:PROMPT",
     .x = 7,
     .y = 126,
     .text = "Email:",
     .parent = TAB1_CTL},
    {.feq = EMAIL_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:EMAIL",
     .x = 41,
     .y = 126,
     .w = 178,
     .h = 10,
     .picture = "s45",
     .use = [] { return Use(CUS.EMAIL); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 17,
     .kind = ControlKind::Prompt,
     .label = "?CUS:PHONE:PROMPT",
     .x = 7,
     .y = 138,
     .text = "Phone:",
     .parent = TAB1_CTL},
    {.feq = PHONE_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:PHONE",
     .x = 41,
     .y = 138,
     .w = 64,
     .h = 10,
     .picture = "p(###) ###-####p",
     .use = [] { return Use(CUS.PHONE); },
     .parent = TAB1_CTL},
    {.feq = PROMPT_FIRST_CTL + 18,
     .kind = ControlKind::Prompt,
     .label = "?CUS:FAX:PROMPT",
     .x = 139,
     .y = 138,
     .text = "FAX",
     .parent = TAB1_CTL},
    {.feq = FAX_CTL,
     .kind = ControlKind::Entry,
     .label = "?CUS:FAX",
     .x = 161,
     .y = 138,
     .w = 58,
     .h = 10,
     .picture = "p(###) ###-####p",
     .use = [] { return Use(CUS.FAX); },
     .parent = TAB1_CTL},
    {.feq = STATTYPE_CTL,
     .kind = ControlKind::Option,
     .label = "?CUS:STATTYPE",
     .x = 251,
     .y = 78,
     .w = 63,
     .h = 48,
     .text = "Statement Type",
     .use = [] { return Use(CUS.STATTYPE); },
     .parent = TAB1_CTL},
    {.feq = STATTYPE_RADIO1,
     .kind = ControlKind::Radio,
     .label = "?CUS:STATTYPE:RADIO1",
     .x = 255,
     .y = 89,
     .text = "Paper",
     .parent = STATTYPE_CTL,
     .value = "Paper"},
    {.feq = STATTYPE_RADIO2,
     .kind = ControlKind::Radio,
     .label = "?CUS:STATTYPE:RADIO2",
     .x = 255,
     .y = 102,
     .text = "EMail",
     .parent = STATTYPE_CTL,
     .value = "EMail"},
    {.feq = STATTYPE_RADIO3,
     .kind = ControlKind::Radio,
     .label = "?CUS:STATTYPE:RADIO3",
     .x = 255,
     .y = 113,
     .text = "Both",
     .parent = STATTYPE_CTL,
     .value = "Both"},
    {.feq = TAB4_CTL,
     .kind = ControlKind::Tab,
     .label = "?TAB:4",
     .text = "Notes",
     .parent = CURRENTTAB_CTL},
    {.feq = CUSNOTES_CTL,
     .kind = ControlKind::Text,
     .label = "?CUS:CUSNOTES",
     .x = 13,
     .y = 31,
     .w = 307,
     .h = 130,
     .use = [] { return Use(CUS_CUSNOTES); },
     .parent = TAB4_CTL},
    {.feq = OK_CTL,
     .kind = ControlKind::Button,
     .label = "?OK",
     .x = 223,
     .y = 161,
     .w = 49,
     .h = 14,
     .text = "&OK",
     .flags = FLAT,
     .icon = "WAOK.ICO",
     .tip = "Accept data and close the window",
     .message = "Accept data and close the window"},
    {.feq = CANCEL_CTL,
     .kind = ControlKind::Button,
     .label = "?CANCEL",
     .x = 279,
     .y = 161,
     .w = 49,
     .h = 14,
     .text = "&Cancel",
     .flags = FLAT,
     .icon = "WACANCEL.ICO",
     .tip = "Cancel operation",
     .message = "Cancel operation"},
    {.feq = HELP_CTL,
     .kind = ControlKind::Button,
     .label = "?HELP",
     .x = 45,
     .y = 161,
     .w = 49,
     .h = 14,
     .text = "&Help",
     .flags = FLAT | HIDE | DISABLE,
     .icon = "WAHELP.ICO",
     .tip = "See Help Window",
     .message = "See Help Window"},
};

constexpr WindowDef kWindow{.caption = "Client Information",
                            .w = 333,
                            .h = 177,
                            .icon = "import.ico",
                            .wallpaper = "Corvale-med.jpg",
                            .help = "updcus",
                            .controls = kControls};

class ThisWindow : public framework::PROCEDURE<framework::WINDOWMANAGER> {
public:
    explicit ThisWindow(Window& window) : PROCEDURE("updcus"), window_(window) {}

    uint8_t ASK() override;
    uint8_t TAKEACCEPTED() override;

protected:
    uint8_t PREPARE() override;
    void RELEASE() override;

private:
    Window& window_;
    bool tables_open_ = false;
    framework::TOOLBARCLASS TOOLBAR;
    framework::WINDOWRESIZECLASS RESIZER;
};

uint8_t ThisWindow::PREPARE() {
    ADDITEM(TOOLBAR);
    ADDCLOSECONTROL(CANCEL_CTL, framework::REQUESTCANCELLED);

    RELATE_CUSTOMER->SETOPENRELATED();
    RELATE_CUSTOMER->OPEN();
    tables_open_ = true;

    if (REQUEST != framework::VIEWRECORD) {
        SETOKCONTROL(OK_CTL);
        if (REQUEST == framework::DELETERECORD) {
            // Carried out here, after the question: the form never opens for it.
            if (RELATE_CUSTOMER->DELETE(true) == Level::Benign)
                RESPONSE = framework::REQUESTCOMPLETED;
            return Level::Notify;
        }
    }

    OPEN(window_);
    window_.Select(EMAIL_CTL);
    if (REQUEST == framework::VIEWRECORD) {
        for (int32_t entry : kEntries) window_.SetReadOnly(entry, true);
        window_.SetDisable(ACTIVE_CTL, true);
    }
    RESIZER.INIT(*this, true, false);
    ADDITEM(RESIZER);
    SETALERTS();
    return Level::Benign;
}

uint8_t ThisWindow::ASK() {
    switch (REQUEST) {
    case framework::VIEWRECORD:
        window_.SetCaption("View Record");
        break;
    case framework::INSERTRECORD:
        GLOBALERRORS.THROW(Msg::InsertIllegal);
        return RESPONSE;
    case framework::CHANGERECORD:
        GLOBALERRORS.THROW(Msg::UpdateIllegal);
        return RESPONSE;
    default:
        break;
    }
    return WINDOWMANAGER::ASK();
}

uint8_t ThisWindow::TAKEACCEPTED() {
    if (framework::FIELD() == OK_CTL && REQUEST == framework::VIEWRECORD) {
        // What is on the screen goes into the buffer only: a view writes nothing.
        UPDATE();
        POST(EventCode::CloseWindow);
        return Level::Benign;
    }
    return WINDOWMANAGER::TAKEACCEPTED();
}

void ThisWindow::RELEASE() {
    if (tables_open_) {
        tables_open_ = false;
        RELATE_CUSTOMER->CLOSE();
    }
}

}  // namespace

void updcus() {
    Window window(kWindow);
    ThisWindow THISWINDOW(window);
    const uint8_t response = THISWINDOW.RUN();
    // A view always answers cancelled, whatever was clicked.
    framework::GLOBALRESPONSE = THISWINDOW.ORIGINALREQUEST == framework::VIEWRECORD
                                    ? framework::REQUESTCANCELLED
                                    : response;
    window.CLOSE();
}
