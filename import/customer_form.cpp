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
#include "framework/window/model/control_rows.h"
#include "framework/window/model/use_fields.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "import/procedures.h"
#include "startup/program_startup.h"

namespace {

using namespace window;
using namespace window::rows;

// Control numbers of the form. The named controls count up from 1 in declaration order. The
// prompts, which are only labels, take PROMPT_FIRST_CTL + 0 through + 18 (100 to 118). A new named
// control must therefore stay below 100, or it would share a number with a prompt.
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

// Each control's In() names its parent: the sheet, a tab or the option group. Each Use() returns
// the binding to a field of the CUS buffer or to CUS_CUSNOTES. UPDATE copies the screen into the
// buffer through these bindings.
constexpr ControlDef kControls[] = {
    Sheet(CURRENTTAB_CTL, "?CURRENTTAB", {4, 4, 325, 154}),
    Tab(TAB1_CTL, "?TAB:1", "Client Information").In(CURRENTTAB_CTL),
    Prompt(ACTIVE_PROMPT_CTL, "?CUS:ACTIVE:PROMPT", {9, 23}, "Active").In(TAB1_CTL),
    DropList(ACTIVE_CTL, "?CUS:ACTIVE", {34, 23, 48, 10})
        .In(TAB1_CTL)
        .Use([] { return Use(CUS.ACTIVE); })
        .Value("Yes|#Yes|No|#No"),
    Prompt(PROMPT_FIRST_CTL + 0, "?CUS:ADDEDBY:PROMPT", {89, 22}, "Added By").In(TAB1_CTL),
    Entry(ADDEDBY_CTL, "?CUS:ADDEDBY", {131, 22, 45, 10}).In(TAB1_CTL).Picture("s20").Use([] {
        return Use(CUS.ADDEDBY);
    }),
    Prompt(PROMPT_FIRST_CTL + 1, "?CUS:ADDEDDATE:PROMPT", {89, 33}, "Date Added").In(TAB1_CTL),
    Entry(ADDEDDATE_CTL, "?CUS:ADDEDDATE", {131, 34, 45, 10}).In(TAB1_CTL).Picture("d17").Use([] {
        return Use(CUS.ADDEDDATE);
    }),
    Prompt(PROMPT_FIRST_CTL + 2, "?CUS:CREDIT:PROMPT", {192, 21}, "Credit").In(TAB1_CTL),
    Entry(CREDIT_CTL, "?CUS:CREDIT", {229, 21, 29, 10}).In(TAB1_CTL).Picture("N$8.2").Use([] {
        return Use(CUS.CREDIT);
    }),
    Prompt(PROMPT_FIRST_CTL + 3, "?CUS:WARNING:PROMPT", {192, 33}, "Warning").In(TAB1_CTL),
    Entry(WARNING_CTL, "?CUS:WARNING", {229, 33, 29, 10}).In(TAB1_CTL).Picture("N-3").Use([] {
        // The setter casts the entry's double to int32_t, which truncates toward zero, so 7.9
        // typed in stores 7.
        return UseNumberField([] { return CUS.WARNING; },
                              [](double v) { CUS.WARNING = static_cast<int32_t>(v); });
    }),
    Prompt(PROMPT_FIRST_CTL + 4, "?CUS:RESEND:PROMPT", {268, 21}, "Resend").In(TAB1_CTL),
    Entry(RESEND_CTL, "?CUS:RESEND", {300, 20, 25, 10}).In(TAB1_CTL).Picture("n3").Use([] {
        // RESEND takes the entry's double as it is, with no cast.
        return UseNumberField([] { return CUS.RESEND; }, [](double v) { CUS.RESEND = v; });
    }),
    Prompt(PROMPT_FIRST_CTL + 5, "?CUS:NETDATE:PROMPT", {267, 32}, "Terms").In(TAB1_CTL),
    Entry(NETDATE_CTL, "?CUS:NETDATE", {300, 32, 25, 10}).In(TAB1_CTL).Picture("n4").Use([] {
        // The setter casts to uint32_t, so 30.6 stores 30.
        return UseNumberField([] { return CUS.NETDATE; },
                              [](double v) { CUS.NETDATE = static_cast<uint32_t>(v); });
    }),
    Prompt(PROMPT_FIRST_CTL + 6, "?CUS:COMPANY:PROMPT", {7, 54}, "Company:").In(TAB1_CTL),
    Entry(COMPANY_CTL, "?CUS:COMPANY", {41, 54, 178, 10}).In(TAB1_CTL).Picture("s65").Use([] {
        return Use(CUS.COMPANY);
    }),
    Prompt(PROMPT_FIRST_CTL + 7, "?CUS:CUSNUM:PROMPT", {225, 61}, "Customer #").In(TAB1_CTL),
    String(CUSNUM_CTL, "?CUS:CUSNUM:2", {271, 60, 56, 10}).In(TAB1_CTL).Picture("n-14").Use([] {
        // The customer number is a String control rather than an Entry and is not listed in
        // kEntries, so the view loop in PREPARE leaves it alone. Its setter casts the double to
        // int32_t.
        return UseNumberField([] { return CUS.CUSNUM; },
                              [](double v) { CUS.CUSNUM = static_cast<int32_t>(v); });
    }),
    Prompt(PROMPT_FIRST_CTL + 8, "?CUS:FNAME:PROMPT", {7, 66}, "First:").In(TAB1_CTL),
    Entry(FNAME_CTL, "?CUS:FNAME", {41, 66, 64, 10}).In(TAB1_CTL).Picture("s15").Use([] {
        return Use(CUS.FNAME);
    }),
    Prompt(PROMPT_FIRST_CTL + 9, "?CUS:LNAME:PROMPT", {117, 66}, "Last:").In(TAB1_CTL),
    Entry(LNAME_CTL, "?CUS:LNAME", {143, 66, 76, 10}).In(TAB1_CTL).Picture("s15").Use([] {
        return Use(CUS.LNAME);
    }),
    Prompt(PROMPT_FIRST_CTL + 10, "?CUS:ADDRESS:PROMPT", {7, 78}, "Address:").In(TAB1_CTL),
    Entry(ADDRESS_CTL, "?CUS:ADDRESS", {41, 78, 178, 10}).In(TAB1_CTL).Picture("s30").Use([] {
        return Use(CUS.ADDRESS);
    }),
    Prompt(PROMPT_FIRST_CTL + 11, "?CUS:ADDRESS2:PROMPT", {7, 90}, "Address 2:").In(TAB1_CTL),
    Entry(ADDRESS2_CTL, "?CUS:ADDRESS2", {41, 90, 178, 10}).In(TAB1_CTL).Picture("s30").Use([] {
        return Use(CUS.ADDRESS2);
    }),
    Prompt(PROMPT_FIRST_CTL + 12, "?CUS:CITY:PROMPT", {7, 102}, "City:").In(TAB1_CTL),
    Entry(CITY_CTL, "?CUS:CITY", {41, 102, 76, 10}).In(TAB1_CTL).Picture("s30").Use([] {
        return Use(CUS.CITY);
    }),
    // "State:" ends before its entry in the fonts of this platform
    Prompt(PROMPT_FIRST_CTL + 13, "?CUS:STATE:PROMPT", {118, 102}, "State:").In(TAB1_CTL),
    Entry(STATE_CTL, "?CUS:STATE", {139, 102, 23, 10}).In(TAB1_CTL).Picture("s2").Use([] {
        return Use(CUS.STATE);
    }),
    Prompt(PROMPT_FIRST_CTL + 14, "?CUS:ZIP:PROMPT", {165, 102}, "Zip:").In(TAB1_CTL),
    Entry(ZIP_CTL, "?CUS:ZIP", {180, 102, 39, 10}).In(TAB1_CTL).Picture("p#####p").Use([] {
        return Use(CUS.ZIP);
    }),
    Prompt(PROMPT_FIRST_CTL + 15, "?CUS:CONTACT:PROMPT", {7, 114}, "Contact:").In(TAB1_CTL),
    Entry(CONTACT_CTL, "?CUS:CONTACT", {41, 114, 178, 10}).In(TAB1_CTL).Picture("s45").Use([] {
        return Use(CUS.CONTACT);
    }),
    Prompt(PROMPT_FIRST_CTL + 16, "?CUS:EMAIL:PROMPT", {7, 126}, "Email:").In(TAB1_CTL),
    Entry(EMAIL_CTL, "?CUS:EMAIL", {41, 126, 178, 10}).In(TAB1_CTL).Picture("s45").Use([] {
        return Use(CUS.EMAIL);
    }),
    Prompt(PROMPT_FIRST_CTL + 17, "?CUS:PHONE:PROMPT", {7, 138}, "Phone:").In(TAB1_CTL),
    Entry(PHONE_CTL, "?CUS:PHONE", {41, 138, 64, 10})
        .In(TAB1_CTL)
        .Picture("p(###) ###-####p")
        .Use([] { return Use(CUS.PHONE); }),
    Prompt(PROMPT_FIRST_CTL + 18, "?CUS:FAX:PROMPT", {139, 138}, "FAX").In(TAB1_CTL),
    Entry(FAX_CTL, "?CUS:FAX", {161, 138, 58, 10}).In(TAB1_CTL).Picture("p(###) ###-####p").Use([] {
        return Use(CUS.FAX);
    }),
    Option(STATTYPE_CTL, "?CUS:STATTYPE", {251, 78, 63, 48}, "Statement Type").In(TAB1_CTL).Use([] {
        // The option group stores in CUS.STATTYPE the Value of whichever of its three Radio
        // children is chosen. It is not in kEntries and is not disabled, so a view leaves it
        // changeable on screen.
        return Use(CUS.STATTYPE);
    }),
    Radio(STATTYPE_RADIO1, "?CUS:STATTYPE:RADIO1", {255, 89}, "Paper")
        .In(STATTYPE_CTL)
        .Value("Paper"),
    Radio(STATTYPE_RADIO2, "?CUS:STATTYPE:RADIO2", {255, 102}, "EMail")
        .In(STATTYPE_CTL)
        .Value("EMail"),
    Radio(STATTYPE_RADIO3, "?CUS:STATTYPE:RADIO3", {255, 113}, "Both")
        .In(STATTYPE_CTL)
        .Value("Both"),
    Tab(TAB4_CTL, "?TAB:4", "Notes").In(CURRENTTAB_CTL),
    Text(CUSNOTES_CTL, "?CUS:CUSNOTES", {13, 31, 307, 130}).In(TAB4_CTL).Use([] {
        // The notes live in CUS_CUSNOTES, apart from the CUS record. Like the statement type, they
        // are not locked in a view, but OK in a view stores nothing in the table.
        return Use(CUS_CUSNOTES);
    }),
    Button(OK_CTL, "?OK", {223, 161, 49, 14}, "&OK")
        .Flags(FLAT)
        .Icon("WAOK.ICO")
        .Tip("Accept data and close the window")
        .Message("Accept data and close the window"),
    Button(CANCEL_CTL, "?CANCEL", {279, 161, 49, 14}, "&Cancel")
        .Flags(FLAT)
        .Icon("WACANCEL.ICO")
        .Tip("Cancel operation")
        .Message("Cancel operation"),
    Button(HELP_CTL, "?HELP", {45, 161, 49, 14}, "&Help")
        .Flags(FLAT | HIDE | DISABLE)
        .Icon("WAHELP.ICO")
        .Tip("See Help Window")
        .Message("See Help Window"),
};

// The help key "updcus" is the same name the procedure passes to its PROCEDURE base.
constexpr WindowDef kWindow{.caption = "Client Information",
                            .w = 333,
                            .h = 177,
                            .icon = "import.ico",
                            .wallpaper = "Corvale-med.jpg",
                            .help = "updcus",
                            .controls = kControls};

// Overrides four hooks of the framework's window procedure. It keeps the window by reference, so
// the Window must outlive this object; updcus ensures that by declaring the window first.
class ThisWindow : public framework::PROCEDURE<framework::WINDOWMANAGER> {
public:
    explicit ThisWindow(Window& window) : PROCEDURE("updcus"), window_(window) {}

    uint8_t ASK() override;
    uint8_t TAKEACCEPTED() override;

protected:
    uint8_t PREPARE() override;
    void RELEASE() override;

private:
    // Owned by updcus, not by this object.
    Window& window_;
    // Set right after the customer tables open, so RELEASE closes them only when they were opened,
    // and only once even if it runs twice.
    bool tables_open_ = false;
    framework::TOOLBARCLASS TOOLBAR;
    framework::WINDOWRESIZECLASS RESIZER;
};

// Setup order: toolbar and cancel control, then the tables. A delete is then carried out and
// returns before OPEN, so no window is created. Every other request opens the window, and
// read-only and the resizer are applied only once the window is open.
uint8_t ThisWindow::PREPARE() {
    ADDITEM(TOOLBAR);
    ADDCLOSECONTROL(CANCEL_CTL, framework::REQUESTCANCELLED);

    // SETOPENRELATED comes before OPEN so that the related tables the delete cascades to open
    // together with CUSTOMER.
    RELATE_CUSTOMER->SETOPENRELATED();
    RELATE_CUSTOMER->OPEN();
    tables_open_ = true;

    // A view does not register OK as the OK control; its OK is handled in TAKEACCEPTED instead.
    if (REQUEST != framework::VIEWRECORD) {
        SETOKCONTROL(OK_CTL);
        // DELETE is called with true. RESPONSE becomes REQUESTCOMPLETED only when it returns
        // Level::Benign; on any other result RESPONSE keeps its earlier value. Both outcomes
        // return Level::Notify.
        if (REQUEST == framework::DELETERECORD) {
            // Carried out here, after the question: the form never opens for it.
            if (RELATE_CUSTOMER->DELETE(true) == Level::Benign)
                RESPONSE = framework::REQUESTCOMPLETED;
            return Level::Notify;
        }
    }

    OPEN(window_);
    // The email entry gets the first focus.
    window_.Select(EMAIL_CTL);
    if (REQUEST == framework::VIEWRECORD) {
        // Each entry in kEntries becomes read-only. The Active drop list is disabled instead,
        // since it is not in that list.
        for (int32_t entry : kEntries) window_.SetReadOnly(entry, true);
        window_.SetDisable(ACTIVE_CTL, true);
    }
    RESIZER.INIT(*this, true, false);
    ADDITEM(RESIZER);
    // SETALERTS comes last, after the toolbar and resizer have been added as items.
    SETALERTS();
    return Level::Benign;
}

// Insert and change requests throw their message and return RESPONSE as it stands, without calling
// the base ASK. The window's event loop therefore never runs for them. A view only renames the
// caption before the base loop runs.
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

// Only OK pressed during a view is intercepted here. UPDATE brings the screen into the buffer and
// the posted CloseWindow ends the window. Every other control, and OK under any other request,
// goes to the base handler.
uint8_t ThisWindow::TAKEACCEPTED() {
    if (framework::FIELD() == OK_CTL && REQUEST == framework::VIEWRECORD) {
        // What is on the screen goes into the buffer only: a view writes nothing.
        UPDATE();
        POST(EventCode::CloseWindow);
        return Level::Benign;
    }
    return WINDOWMANAGER::TAKEACCEPTED();
}

// Guarded by tables_open_, so the CLOSE matches the single OPEN made in PREPARE.
void ThisWindow::RELEASE() {
    if (tables_open_) {
        tables_open_ = false;
        RELATE_CUSTOMER->CLOSE();
    }
}

}  // namespace

// The window is built from kWindow and declared before THISWINDOW, so it is destroyed after the
// procedure that refers to it. For a delete, GLOBALRESPONSE is whatever RUN returned.
void updcus() {
    Window window(kWindow);
    ThisWindow THISWINDOW(window);
    const uint8_t response = THISWINDOW.RUN();
    // A view always answers cancelled, whatever was clicked.
    framework::GLOBALRESPONSE = THISWINDOW.ORIGINALREQUEST == framework::VIEWRECORD
                                    ? framework::REQUESTCANCELLED
                                    : response;
    // Closes the window once RUN has returned, on every path, including a delete where it was
    // never opened.
    window.CLOSE();
}
