// The procedure `Main`: Loadmere's application frame. A menu bar, a toolbar with the framework's
// thirteen record-navigation buttons and two buttons of its own. "Import Tool" starts the Import
// Tool and "View Clients" / "View Customers" the customer browse, each on a new thread every time
// they are chosen; a navigation button pressed while another thread's window is active goes to
// that window's thread. The frame owns no table. When it closes (E&xit), the program ends once the
// imports that run have finished.
#include <cstdint>

#include "framework/procedure/procedure.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "import/procedures.h"
#include "startup/program_startup.h"

namespace {

using namespace window;

enum : int32_t {
    MENUBAR_CTL = 1,
    FILEMENU_CTL,
    FILEIMPORTTOOL_CTL,
    FILEVIEWCLIENTS_CTL,
    FILESEPARATOR_CTL,
    EXIT_CTL,
    EDITMENU_CTL,
    CUT_CTL,
    COPY_CTL,
    PASTE_CTL,
    HELPMENU_CTL,
    HELPINDEX_CTL,
    HELPSEARCH_CTL,
    HELPONHELP_CTL,
    TOOLBAR_CTL,
};

// The framework's navigation buttons: their numbers are fixed, its toolbar handling relies on them.
enum : int32_t {
    TOOLBAR_INSERT = 3001,
    TOOLBAR_CHANGE = 3002,
    TOOLBAR_DELETE = 3003,
    TOOLBAR_SELECT = 3004,
    TOOLBAR_BOTTOM = 3005,
    TOOLBAR_TOP = 3006,
    TOOLBAR_PAGEDOWN = 3007,
    TOOLBAR_PAGEUP = 3008,
    TOOLBAR_DOWN = 3009,
    TOOLBAR_UP = 3010,
    TOOLBAR_LOCATE = 3011,
    TOOLBAR_HISTORY = 3012,
    TOOLBAR_HELP = 3013,
    BUTTON14 = 3014,  // "Import Tool"
    BUTTON15 = 3015,  // "View Customers"
};

constexpr uint32_t kNavigation = FLAT | ICON_ONLY | DISABLE;

constexpr ControlDef kControls[] = {
    {.feq = MENUBAR_CTL, .kind = ControlKind::MenuBar, .label = "?MENUBAR"},
    {.feq = FILEMENU_CTL,
     .kind = ControlKind::Menu,
     .label = "?FILEMENU",
     .text = "&File",
     .parent = MENUBAR_CTL},
    {.feq = FILEIMPORTTOOL_CTL,
     .kind = ControlKind::Item,
     .label = "?FILEIMPORTTOOL",
     .text = "Import Tool",
     .parent = FILEMENU_CTL},
    {.feq = FILEVIEWCLIENTS_CTL,
     .kind = ControlKind::Item,
     .label = "?FILEVIEWCLIENTS",
     .text = "View Clients",
     .parent = FILEMENU_CTL},
    {.feq = FILESEPARATOR_CTL, .kind = ControlKind::Separator, .parent = FILEMENU_CTL},
    {.feq = EXIT_CTL,
     .kind = ControlKind::Item,
     .label = "?EXIT",
     .text = "E&xit",
     .parent = FILEMENU_CTL,
     .standard = STD_CLOSE,
     .message = "Exit this application"},
    {.feq = EDITMENU_CTL,
     .kind = ControlKind::Menu,
     .label = "?EDITMENU",
     .text = "&Edit",
     .parent = MENUBAR_CTL},
    {.feq = CUT_CTL,
     .kind = ControlKind::Item,
     .label = "?CUT",
     .text = "Cu&t",
     .parent = EDITMENU_CTL,
     .standard = STD_CUT,
     .message = "Cut Selection To Clipboard"},
    {.feq = COPY_CTL,
     .kind = ControlKind::Item,
     .label = "?COPY",
     .text = "&Copy",
     .parent = EDITMENU_CTL,
     .standard = STD_COPY,
     .message = "Copy Selection To Clipboard"},
    {.feq = PASTE_CTL,
     .kind = ControlKind::Item,
     .label = "?PASTE",
     .text = "&Paste",
     .parent = EDITMENU_CTL,
     .standard = STD_PASTE,
     .message = "Paste From Clipboard"},
    {.feq = HELPMENU_CTL,
     .kind = ControlKind::Menu,
     .label = "?HELPMENU",
     .text = "&Help",
     .parent = MENUBAR_CTL},
    {.feq = HELPINDEX_CTL,
     .kind = ControlKind::Item,
     .label = "?HELPINDEX",
     .text = "&Contents",
     .parent = HELPMENU_CTL,
     .standard = STD_HELP_INDEX,
     .message = "View the contents of the help file"},
    {.feq = HELPSEARCH_CTL,
     .kind = ControlKind::Item,
     .label = "?HELPSEARCH",
     .text = "&Search for Help On...",
     .parent = HELPMENU_CTL,
     .standard = STD_HELP_SEARCH,
     .message = "Search for help on a subject"},
    {.feq = HELPONHELP_CTL,
     .kind = ControlKind::Item,
     .label = "?HELPONHELP",
     .text = "&How to Use Help",
     .parent = HELPMENU_CTL,
     .standard = STD_HELP_ON_HELP,
     .message = "Provides general instructions on using help"},
    {.feq = TOOLBAR_CTL,
     .kind = ControlKind::Toolbar,
     .label = "?TOOLBAR",
     .x = 0,
     .y = 0,
     .w = 400,
     .h = 20},
    {.feq = TOOLBAR_TOP,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:TOP",
     .x = 4,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WAVCRFIRST.ICO",
     .tip = "Go to the First Page",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_PAGEUP,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:PAGEUP",
     .x = 18,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WAVCRPRIOR.ICO",
     .tip = "Go to the Prior Page",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_UP,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:UP",
     .x = 32,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WAVCRUP.ICO",
     .tip = "Go to the Prior Record",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_LOCATE,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:LOCATE",
     .x = 46,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WAFIND.ICO",
     .tip = "Locate record",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_DOWN,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:DOWN",
     .x = 60,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WAVCRDOWN.ICO",
     .tip = "Go to the Next Record",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_PAGEDOWN,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:PAGEDOWN",
     .x = 74,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WAVCRNEXT.ICO",
     .tip = "Go to the Next Page",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_BOTTOM,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:BOTTOM",
     .x = 88,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WAVCRLAST.ICO",
     .tip = "Go to the Last Page",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_SELECT,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:SELECT",
     .x = 102,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WAMARK.ICO",
     .tip = "Select This Record",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_INSERT,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:INSERT",
     .x = 116,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WAINSERT.ICO",
     .tip = "Insert a New Record",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_CHANGE,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:CHANGE",
     .x = 130,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WACHANGE.ICO",
     .tip = "Edit This Record",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_DELETE,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:DELETE",
     .x = 144,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WADELETE.ICO",
     .tip = "Delete This Record",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_HISTORY,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:HISTORY",
     .x = 158,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WADITTO.ICO",
     .tip = "Previous value",
     .parent = TOOLBAR_CTL},
    {.feq = TOOLBAR_HELP,
     .kind = ControlKind::Button,
     .label = "?TOOLBAR:HELP",
     .x = 172,
     .y = 2,
     .w = 14,
     .h = 14,
     .flags = kNavigation,
     .icon = "WAVCRHELP.ICO",
     .tip = "Get Help",
     .parent = TOOLBAR_CTL},
    {.feq = BUTTON14,
     .kind = ControlKind::Button,
     .label = "?BUTTON14",
     .x = 229,
     .y = 5,
     .w = 51,
     .h = 10,
     .text = "Import Tool",
     .parent = TOOLBAR_CTL},
    {.feq = BUTTON15,
     .kind = ControlKind::Button,
     .label = "?BUTTON15",
     .x = 297,
     .y = 5,
     .w = 56,
     .h = 10,
     .text = "View Customers",
     .parent = TOOLBAR_CTL},
};

constexpr WindowDef kFrame{.caption = "Tallyvane V2.00.2 Utilities",
                           .w = 527,
                           .h = 243,
                           .icon = "import.ico",
                           .flags = RESIZABLE | APPLICATION,
                           .controls = kControls};

bool IsNavigationButton(int32_t field) {
    return field >= TOOLBAR_INSERT && field <= TOOLBAR_HELP;
}

void StartImportTool() {
    framework::START(configform, loadmere::kThreadStack);
}

void StartBrowse() {
    framework::START(browsecust, loadmere::kThreadStack);
}

class ThisWindow : public framework::PROCEDURE<framework::WINDOWMANAGER> {
public:
    explicit ThisWindow(Window& window) : PROCEDURE("Main"), window_(window) {}

    uint8_t TAKEACCEPTED() override {
        const int32_t field = framework::FIELD();
        if (IsNavigationButton(field)) {
            // Another thread's window is active: the button is that window's.
            const int32_t active = framework::ACTIVEWINDOWTHREAD();
            if (active != 0 && active != framework::THREAD()) {
                POST(EventCode::Accepted, field, active);
                return Level::Benign;
            }
        } else if (field == FILEIMPORTTOOL_CTL) {
            StartImportTool();
        } else if (field == FILEVIEWCLIENTS_CTL) {
            StartBrowse();
        }
        const uint8_t level = WINDOWMANAGER::TAKEACCEPTED();
        if (field == BUTTON14) StartImportTool();
        if (field == BUTTON15) StartBrowse();
        return level;
    }

protected:
    uint8_t PREPARE() override {
        OPEN(window_);
        SETALERTS();
        return Level::Benign;
    }

private:
    Window& window_;
};

}  // namespace

void Main() {
    Window frame(kFrame);
    ThisWindow THISWINDOW(frame);
    framework::GLOBALRESPONSE = THISWINDOW.RUN();
    frame.CLOSE();
    // The program ends with the frame: not before the imports that run have finished.
    loadmere::EndImports();
}
