// The procedure `browsecust`: the customer browse. Lists the customers in one of five orders,
// chosen by tab, a page at a time (BROWSECLASS), and raises view and delete (and, by a
// double-click or Ctrl+Enter, change) requests that the customer form `updcus` carries out on
// this thread. It adds and changes no customer itself.
#include <cstdint>

#include "framework/browse/browse_class.h"
#include "framework/browse/step_classes.h"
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

// Control numbers start at 1 and follow one another, so each tab's number is TAB1_CTL plus its
// place; the same numbers tie the rows of kControls to the browse's control fields and to the
// field test in TAKENEWSELECTION.
enum : int32_t {
    CURRENTTAB_CTL = 1,
    TAB1_CTL,
    TAB2_CTL,
    TAB3_CTL,
    TAB4_CTL,
    TAB5_CTL,
    BROWSE_CTL,
    VIEW_CTL,
    DELETE_CTL,
    CLOSE_CTL,
    SELECT_CTL,
    CHANGE_CTL,
    HELP_CTL,
};

// Six columns, one for each "|M~...~" heading, filled in order by the first six ADDFIELD calls in
// PREPARE: customer number, company, first name, last name, who added the record and the date it
// was added.
constexpr char kFormat[] =
    "64R(2)|M~Customer #~C(0)@n-14@80L(2)|M~Company~@s65@64L(2)|M~First~@s15@60R(2)|M~Last~C@s15@"
    "80L(2)|M~Added By~@s20@80R(2)|M~Date Added~C@d17@";

// Select, Change and Help start hidden and disabled, so View, Delete and Close are the buttons
// shown; PREPARE still hands Select and Change to the browse as its controls.
constexpr ControlDef kControls[] = {
    Sheet(CURRENTTAB_CTL, "?CURRENTTAB", {4, 4, 350, 172}),
    Tab(TAB1_CTL, "?TAB1", "Cutomer #").In(CURRENTTAB_CTL),
    Tab(TAB2_CTL, "?TAB2", "Company").In(CURRENTTAB_CTL),
    Tab(TAB3_CTL, "?TAB3", "Zip Code").In(CURRENTTAB_CTL),
    Tab(TAB4_CTL, "?TAB4", "Phone").In(CURRENTTAB_CTL),
    Tab(TAB5_CTL, "?TAB5", "Last Name").In(CURRENTTAB_CTL),
    List(BROWSE_CTL, "?BROWSE:1", {8, 30, 342, 124})
        .Value(kFormat)
        .Message("Browsing the customer file"),
    Button(VIEW_CTL, "?VIEW:3", {250, 159, 49, 14}, "&View")
        .Flags(FLAT)
        .Icon("WAVIEW.ICO")
        .Tip("View Record")
        .Message("View Record"),
    Button(DELETE_CTL, "?DELETE:4", {301, 158, 49, 14}, "&Delete")
        .Flags(FLAT)
        .Icon("WADELETE.ICO")
        .Tip("Delete the Record")
        .Message("Delete the Record"),
    Button(CLOSE_CTL, "?CLOSE", {303, 180, 49, 14}, "&Close")
        .Flags(FLAT)
        .Icon("WACLOSE.ICO")
        .Tip("Close Window")
        .Message("Close Window"),
    Button(SELECT_CTL, "?SELECT:2", {89, 158, 49, 14}, "&Select")
        .Flags(FLAT | HIDE | DISABLE)
        .Icon("WASELECT.ICO")
        .Tip("Select the Record")
        .Message("Select the Record"),
    Button(CHANGE_CTL, "?CHANGE:4", {16, 157, 49, 14}, "&Change")
        .Flags(FLAT | HIDE | DISABLE)
        .Icon("WACHANGE.ICO")
        .Tip("Change the Record")
        .Message("Change the Record"),
    Button(HELP_CTL, "?HELP", {147, 181, 49, 14}, "&Help")
        .Flags(FLAT | HIDE | DISABLE)
        .Icon("WAHELP.ICO")
        .Tip("See Help Window")
        .Message("See Help Window"),
};

constexpr WindowDef kWindow{.caption = "Browse the customer File",
                            .w = 358,
                            .h = 198,
                            .icon = "import.ico",
                            .wallpaper = "Corvale-med.jpg",
                            .help = "browsecust",
                            .controls = kControls};

// PREPARE opens the customer tables and builds the browse, its toolbar and resizer;
// TAKENEWSELECTION switches the sort when the tab changes; RELEASE closes the tables again.
class ThisWindow : public framework::PROCEDURE<framework::WINDOWMANAGER> {
public:
    explicit ThisWindow(Window& window) : PROCEDURE("browsecust"), window_(window) {}

    uint8_t TAKENEWSELECTION() override;

protected:
    uint8_t PREPARE() override;
    void RELEASE() override;

private:
    Window& window_;
    // Set as soon as RELATE_CUSTOMER is opened, so RELEASE closes the tables only when they were
    // opened, and only once.
    bool tables_open_ = false;
    framework::BROWSECLASS BRW1;
    framework::TOOLBARCLASS TOOLBAR;
    framework::WINDOWRESIZECLASS RESIZER;
    framework::STEPSTRINGCLASS BRW1_Sort1_StepClass;  // Company
    framework::STEPREALCLASS BRW1_Sort2_StepClass;    // Zip Code
    framework::STEPSTRINGCLASS BRW1_Sort3_StepClass;  // Phone
    framework::STEPSTRINGCLASS BRW1_Sort4_StepClass;  // Last Name
    // Registered last in PREPARE, so its sort order is number 5, not 0.
    framework::STEPLONGCLASS BRW1_Sort0_StepClass;    // Customer #
    framework::STEPLOCATORCLASS BRW1_Sort1_Locator;
    framework::STEPLOCATORCLASS BRW1_Sort2_Locator;
    framework::STEPLOCATORCLASS BRW1_Sort3_Locator;
    framework::STEPLOCATORCLASS BRW1_Sort4_Locator;
    framework::STEPLOCATORCLASS BRW1_Sort0_Locator;
    // The sort order of each tab: the first tab the one registered last.
    int order_of_tab_[5] = {5, 1, 2, 3, 4};
};

uint8_t ThisWindow::PREPARE() {
    ADDCLOSECONTROL(CLOSE_CTL, framework::REQUESTCOMPLETED);

    RELATE_CUSTOMER->SETOPENRELATED();
    RELATE_CUSTOMER->OPEN();
    tables_open_ = true;

    OPEN(window_);
    window_.Select(BROWSE_CTL);
    BRW1.INIT(BROWSE_CTL, *RELATE_CUSTOMER, *this);
    BRW1_Sort1_StepClass.INIT({framework::STEP_UPPER, framework::STEP_ALPHANUMERIC});
    // Sort orders are numbered by the order of ADDSORTORDER calls: company 1, ZIP 2, phone 3, last
    // name 4, customer number 5, which is what order_of_tab_ maps the tabs onto.
    BRW1.ADDSORTORDER(BRW1_Sort1_StepClass, CUS_keycompany);
    BRW1_Sort1_Locator.INIT(Use(CUS.COMPANY));
    BRW1.ADDLOCATOR(BRW1_Sort1_Locator);
    BRW1_Sort2_StepClass.INIT(framework::STEP_UPPER);
    BRW1.ADDSORTORDER(BRW1_Sort2_StepClass, CUS_KeyZIP);
    BRW1_Sort2_Locator.INIT(Use(CUS.ZIP));
    BRW1.ADDLOCATOR(BRW1_Sort2_Locator);
    BRW1_Sort3_StepClass.INIT({framework::STEP_UPPER, framework::STEP_ALPHANUMERIC});
    BRW1.ADDSORTORDER(BRW1_Sort3_StepClass, CUS_keyphone);
    BRW1_Sort3_Locator.INIT(Use(CUS.PHONE));
    BRW1.ADDLOCATOR(BRW1_Sort3_Locator);
    BRW1_Sort4_StepClass.INIT({framework::STEP_UPPER, framework::STEP_ALPHANUMERIC});
    BRW1.ADDSORTORDER(BRW1_Sort4_StepClass, CUS_Keylname);
    BRW1_Sort4_Locator.INIT(Use(CUS.LNAME));
    BRW1.ADDLOCATOR(BRW1_Sort4_Locator);
    BRW1.ADDSORTORDER(BRW1_Sort0_StepClass, CUS_Keycusnum);
    // A number typed into the locator is truncated toward zero on its way into CUS.CUSNUM: 12.9
    // becomes 12, -3.7 becomes -3.
    BRW1_Sort0_Locator.INIT(UseNumberField([] { return CUS.CUSNUM; },
                                           [](double v) { CUS.CUSNUM = static_cast<int32_t>(v); }));
    BRW1.ADDLOCATOR(BRW1_Sort0_Locator);
    // The tab "Cutomer #" is chosen when the window opens: its order is the one read first.
    BRW1.SETSORTONLY(order_of_tab_[0]);
    // The first six fields line up with the six columns of kFormat; ZIP and PHONE are added after
    // them and fill no column.
    BRW1.ADDFIELD(UseNumberField([] { return CUS.CUSNUM; },
                                 [](double v) { CUS.CUSNUM = static_cast<int32_t>(v); }));
    BRW1.ADDFIELD(Use(CUS.COMPANY));
    BRW1.ADDFIELD(Use(CUS.FNAME));
    BRW1.ADDFIELD(Use(CUS.LNAME));
    BRW1.ADDFIELD(Use(CUS.ADDEDBY));
    BRW1.ADDFIELD(Use(CUS.ADDEDDATE));
    BRW1.ADDFIELD(Use(CUS.ZIP));
    BRW1.ADDFIELD(Use(CUS.PHONE));
    BRW1.SELECTCONTROL = SELECT_CTL;
    BRW1.VIEWCONTROL = VIEW_CTL;
    BRW1.CHANGECONTROL = CHANGE_CTL;
    BRW1.DELETECONTROL = DELETE_CTL;
    // The 1 here must match the number given to ADDPROCEDURE below, which registers updcus.
    BRW1.ASKPROCEDURE = 1;
    ADDITEM(BRW1);
    TOOLBAR.ADDTARGET(BRW1);
    ADDITEM(TOOLBAR);
    RESIZER.INIT(*this, true, false);
    ADDITEM(RESIZER);
    ADDPROCEDURE(1, updcus);
    SETALERTS();
    return Level::Benign;
}

// The flag is cleared before the close, so a second call does nothing.
void ThisWindow::RELEASE() {
    if (tables_open_) {
        tables_open_ = false;
        RELATE_CUSTOMER->CLOSE();
    }
}

uint8_t ThisWindow::TAKENEWSELECTION() {
    if (framework::FIELD() == CURRENTTAB_CTL) {
        // The leading "0" gives stoi a digit to start on, so empty text reads as 0 and is ignored
        // below; "3" becomes "03", which is 3, and trailing non-digits are dropped.
        const int tab = std::stoi("0" + window_.Text(CURRENTTAB_CTL));
        // For example tab 3, Zip Code, picks order_of_tab_[2], which is 2, the ZIP key's order;
        // any other number leaves the sort as it was.
        if (tab >= 1 && tab <= 5) BRW1.SETSORT(order_of_tab_[tab - 1]);
    }
    // The base handler runs for every field, after any change of sort.
    return WINDOWMANAGER::TAKENEWSELECTION();
}

}  // namespace

// The window and its procedure live only for this call; RUN's result goes to GLOBALRESPONSE before
// the window is closed.
void browsecust() {
    Window window(kWindow);
    ThisWindow THISWINDOW(window);
    framework::GLOBALRESPONSE = THISWINDOW.RUN();
    window.CLOSE();
}
