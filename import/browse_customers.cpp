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

constexpr char kFormat[] =
    "64R(2)|M~Customer #~C(0)@n-14@80L(2)|M~Company~@s65@64L(2)|M~First~@s15@60R(2)|M~Last~C@s15@"
    "80L(2)|M~Added By~@s20@80R(2)|M~Date Added~C@d17@";

constexpr ControlDef kControls[] = {
    {.feq = CURRENTTAB_CTL,
     .kind = ControlKind::Sheet,
     .label = "?CURRENTTAB",
     .x = 4,
     .y = 4,
     .w = 350,
     .h = 172},
    {.feq = TAB1_CTL,
     .kind = ControlKind::Tab,
     .label = "?TAB1",
     .text = "Cutomer #",
     .parent = CURRENTTAB_CTL},
    {.feq = TAB2_CTL,
     .kind = ControlKind::Tab,
     .label = "?TAB2",
     .text = "Company",
     .parent = CURRENTTAB_CTL},
    {.feq = TAB3_CTL,
     .kind = ControlKind::Tab,
     .label = "?TAB3",
     .text = "Zip Code",
     .parent = CURRENTTAB_CTL},
    {.feq = TAB4_CTL,
     .kind = ControlKind::Tab,
     .label = "?TAB4",
     .text = "Phone",
     .parent = CURRENTTAB_CTL},
    {.feq = TAB5_CTL,
     .kind = ControlKind::Tab,
     .label = "?TAB5",
     .text = "Last Name",
     .parent = CURRENTTAB_CTL},
    {.feq = BROWSE_CTL,
     .kind = ControlKind::List,
     .label = "?BROWSE:1",
     .x = 8,
     .y = 30,
     .w = 342,
     .h = 124,
     .value = kFormat,
     .message = "Browsing the customer file"},
    {.feq = VIEW_CTL,
     .kind = ControlKind::Button,
     .label = "?VIEW:3",
     .x = 250,
     .y = 159,
     .w = 49,
     .h = 14,
     .text = "&View",
     .flags = FLAT,
     .icon = "WAVIEW.ICO",
     .tip = "View Record",
     .message = "View Record"},
    {.feq = DELETE_CTL,
     .kind = ControlKind::Button,
     .label = "?DELETE:4",
     .x = 301,
     .y = 158,
     .w = 49,
     .h = 14,
     .text = "&Delete",
     .flags = FLAT,
     .icon = "WADELETE.ICO",
     .tip = "Delete the Record",
     .message = "Delete the Record"},
    {.feq = CLOSE_CTL,
     .kind = ControlKind::Button,
     .label = "?CLOSE",
     .x = 303,
     .y = 180,
     .w = 49,
     .h = 14,
     .text = "&Close",
     .flags = FLAT,
     .icon = "WACLOSE.ICO",
     .tip = "Close Window",
     .message = "Close Window"},
    {.feq = SELECT_CTL,
     .kind = ControlKind::Button,
     .label = "?SELECT:2",
     .x = 89,
     .y = 158,
     .w = 49,
     .h = 14,
     .text = "&Select",
     .flags = FLAT | HIDE | DISABLE,
     .icon = "WASELECT.ICO",
     .tip = "Select the Record",
     .message = "Select the Record"},
    {.feq = CHANGE_CTL,
     .kind = ControlKind::Button,
     .label = "?CHANGE:4",
     .x = 16,
     .y = 157,
     .w = 49,
     .h = 14,
     .text = "&Change",
     .flags = FLAT | HIDE | DISABLE,
     .icon = "WACHANGE.ICO",
     .tip = "Change the Record",
     .message = "Change the Record"},
    {.feq = HELP_CTL,
     .kind = ControlKind::Button,
     .label = "?HELP",
     .x = 147,
     .y = 181,
     .w = 49,
     .h = 14,
     .text = "&Help",
     .flags = FLAT | HIDE | DISABLE,
     .icon = "WAHELP.ICO",
     .tip = "See Help Window",
     .message = "See Help Window"},
};

constexpr WindowDef kWindow{.caption = "Browse the customer File",
                            .w = 358,
                            .h = 198,
                            .icon = "import.ico",
                            .wallpaper = "Corvale-med.jpg",
                            .help = "browsecust",
                            .controls = kControls};

class ThisWindow : public framework::PROCEDURE<framework::WINDOWMANAGER> {
public:
    explicit ThisWindow(Window& window) : PROCEDURE("browsecust"), window_(window) {}

    uint8_t TAKENEWSELECTION() override;

protected:
    uint8_t PREPARE() override;
    void RELEASE() override;

private:
    Window& window_;
    bool tables_open_ = false;
    framework::BROWSECLASS BRW1;
    framework::TOOLBARCLASS TOOLBAR;
    framework::WINDOWRESIZECLASS RESIZER;
    framework::STEPSTRINGCLASS BRW1_Sort1_StepClass;  // Company
    framework::STEPREALCLASS BRW1_Sort2_StepClass;    // Zip Code
    framework::STEPSTRINGCLASS BRW1_Sort3_StepClass;  // Phone
    framework::STEPSTRINGCLASS BRW1_Sort4_StepClass;  // Last Name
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
    BRW1_Sort0_Locator.INIT(UseNumberField([] { return CUS.CUSNUM; },
                                           [](double v) { CUS.CUSNUM = static_cast<int32_t>(v); }));
    BRW1.ADDLOCATOR(BRW1_Sort0_Locator);
    // The tab "Cutomer #" is chosen when the window opens: its order is the one read first.
    BRW1.SETSORTONLY(order_of_tab_[0]);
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

void ThisWindow::RELEASE() {
    if (tables_open_) {
        tables_open_ = false;
        RELATE_CUSTOMER->CLOSE();
    }
}

uint8_t ThisWindow::TAKENEWSELECTION() {
    if (framework::FIELD() == CURRENTTAB_CTL) {
        const int tab = std::stoi("0" + window_.Text(CURRENTTAB_CTL));
        if (tab >= 1 && tab <= 5) BRW1.SETSORT(order_of_tab_[tab - 1]);
    }
    return WINDOWMANAGER::TAKENEWSELECTION();
}

}  // namespace

void browsecust() {
    Window window(kWindow);
    ThisWindow THISWINDOW(window);
    framework::GLOBALRESPONSE = THISWINDOW.RUN();
    window.CLOSE();
}
