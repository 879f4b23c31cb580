// The procedure `Main`: Loadmere's application frame. A menu bar, a toolbar with the framework's
// thirteen record-navigation buttons and two buttons of its own. "Import Tool" starts the Import
// Tool and "View Clients" / "View Customers" the customer browse, each on a new thread every time
// they are chosen; a navigation button pressed while another thread's window is active goes to
// that window's thread. The frame owns no table. When it closes (E&xit), the program ends once the
// imports that run have finished.
#include <cstdint>

#include "framework/procedure/procedure.h"
#include "framework/window/model/control_rows.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "import/procedures.h"
#include "startup/program_startup.h"

namespace {

using namespace window;
using namespace window::rows;

// Control numbers from 1 upward; they stay below 3001, so none falls in the range that
// IsNavigationButton tests.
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
    // TOOLBAR_INSERT to TOOLBAR_HELP must stay contiguous, because IsNavigationButton tests only
    // the range 3001 to 3013.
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
    // BUTTON14 and BUTTON15 lie just past that range, so they are never forwarded to another
    // thread's window.
    BUTTON14 = 3014,  // "Import Tool"
    BUTTON15 = 3015,  // "View Customers"
};

// Every navigation button starts flat, icon-only and disabled.
constexpr uint32_t kNavigation = FLAT | ICON_ONLY | DISABLE;

// Each entry names its parent with In(), by control number: the menus hang off MENUBAR_CTL, the
// items off their menu, and the buttons off TOOLBAR_CTL. The navigation buttons are listed in
// screen order, with x from 4 to 172 in steps of 14, not in number order.
constexpr ControlDef kControls[] = {
    MenuBar(MENUBAR_CTL, "?MENUBAR"),
    Menu(FILEMENU_CTL, "?FILEMENU", "&File").In(MENUBAR_CTL),
    Item(FILEIMPORTTOOL_CTL, "?FILEIMPORTTOOL", "Import Tool").In(FILEMENU_CTL),
    Item(FILEVIEWCLIENTS_CTL, "?FILEVIEWCLIENTS", "View Clients").In(FILEMENU_CTL),
    Separator(FILESEPARATOR_CTL, "").In(FILEMENU_CTL),
    Item(EXIT_CTL, "?EXIT", "E&xit")
        .In(FILEMENU_CTL)
        .Standard(STD_CLOSE)
        .Message("Exit this application"),
    Menu(EDITMENU_CTL, "?EDITMENU", "&Edit").In(MENUBAR_CTL),
    Item(CUT_CTL, "?CUT", "Cu&t")
        .In(EDITMENU_CTL)
        .Standard(STD_CUT)
        .Message("Cut Selection To Clipboard"),
    Item(COPY_CTL, "?COPY", "&Copy")
        .In(EDITMENU_CTL)
        .Standard(STD_COPY)
        .Message("Copy Selection To Clipboard"),
    Item(PASTE_CTL, "?PASTE", "&Paste")
        .In(EDITMENU_CTL)
        .Standard(STD_PASTE)
        .Message("Paste From Clipboard"),
    Menu(HELPMENU_CTL, "?HELPMENU", "&Help").In(MENUBAR_CTL),
    Item(HELPINDEX_CTL, "?HELPINDEX", "&Contents")
        .In(HELPMENU_CTL)
        .Standard(STD_HELP_INDEX)
        .Message("View the contents of the help file"),
    Item(HELPSEARCH_CTL, "?HELPSEARCH", "&Search for Help On...")
        .In(HELPMENU_CTL)
        .Standard(STD_HELP_SEARCH)
        .Message("Search for help on a subject"),
    Item(HELPONHELP_CTL, "?HELPONHELP", "&How to Use Help")
        .In(HELPMENU_CTL)
        .Standard(STD_HELP_ON_HELP)
        .Message("Provides general instructions on using help"),
    Toolbar(TOOLBAR_CTL, "?TOOLBAR", {0, 0, 400, 20}),
    Button(TOOLBAR_TOP, "?TOOLBAR:TOP", {4, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WAVCRFIRST.ICO")
        .Tip("Go to the First Page"),
    Button(TOOLBAR_PAGEUP, "?TOOLBAR:PAGEUP", {18, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WAVCRPRIOR.ICO")
        .Tip("Go to the Prior Page"),
    Button(TOOLBAR_UP, "?TOOLBAR:UP", {32, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WAVCRUP.ICO")
        .Tip("Go to the Prior Record"),
    Button(TOOLBAR_LOCATE, "?TOOLBAR:LOCATE", {46, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WAFIND.ICO")
        .Tip("Locate record"),
    Button(TOOLBAR_DOWN, "?TOOLBAR:DOWN", {60, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WAVCRDOWN.ICO")
        .Tip("Go to the Next Record"),
    Button(TOOLBAR_PAGEDOWN, "?TOOLBAR:PAGEDOWN", {74, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WAVCRNEXT.ICO")
        .Tip("Go to the Next Page"),
    Button(TOOLBAR_BOTTOM, "?TOOLBAR:BOTTOM", {88, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WAVCRLAST.ICO")
        .Tip("Go to the Last Page"),
    Button(TOOLBAR_SELECT, "?TOOLBAR:SELECT", {102, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WAMARK.ICO")
        .Tip("Select This Record"),
    Button(TOOLBAR_INSERT, "?TOOLBAR:INSERT", {116, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WAINSERT.ICO")
        .Tip("Insert a New Record"),
    Button(TOOLBAR_CHANGE, "?TOOLBAR:CHANGE", {130, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WACHANGE.ICO")
        .Tip("Edit This Record"),
    Button(TOOLBAR_DELETE, "?TOOLBAR:DELETE", {144, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WADELETE.ICO")
        .Tip("Delete This Record"),
    Button(TOOLBAR_HISTORY, "?TOOLBAR:HISTORY", {158, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WADITTO.ICO")
        .Tip("Previous value"),
    Button(TOOLBAR_HELP, "?TOOLBAR:HELP", {172, 2, 14, 14})
        .In(TOOLBAR_CTL)
        .Flags(kNavigation)
        .Icon("WAVCRHELP.ICO")
        .Tip("Get Help"),
    Button(BUTTON14, "?BUTTON14", {229, 5, 51, 10}, "Import Tool").In(TOOLBAR_CTL),
    Button(BUTTON15, "?BUTTON15", {297, 5, 56, 10}, "View Customers").In(TOOLBAR_CTL),
};

// The picture program waits for and grabs this window by this exact caption, so changing the
// caption breaks it.
constexpr WindowDef kFrame{.caption = "Tallyvane V2.00.2 Utilities",
                           .w = 527,
                           .h = 243,
                           .icon = "import.ico",
                           .flags = RESIZABLE | APPLICATION,
                           .controls = kControls};

// True for 3001 to 3013 inclusive; BUTTON14 (3014) falls outside.
bool IsNavigationButton(int32_t field) {
    return field >= TOOLBAR_INSERT && field <= TOOLBAR_HELP;
}

// Each call starts a new thread with its own Import Tool, so choosing it twice opens two windows
// that share the global import variables.
void StartImportTool() {
    framework::START(configform, loadmere::kThreadStack);
}

// Likewise starts a new customer browse on each call, with the same stack size.
void StartBrowse() {
    framework::START(browsecust, loadmere::kThreadStack);
}

class ThisWindow : public framework::PROCEDURE<framework::WINDOWMANAGER> {
public:
    // Holds the window by reference; Main keeps the window alive for the whole run.
    explicit ThisWindow(Window& window) : PROCEDURE("Main"), window_(window) {}

    // Menu items start their procedure before the framework's handling, and toolbar buttons 14 and
    // 15 start theirs after it.
    uint8_t TAKEACCEPTED() override {
        const int32_t field = framework::FIELD();
        if (IsNavigationButton(field)) {
            // Another thread's window is active: the button is that window's.
            const int32_t active = framework::ACTIVEWINDOWTHREAD();
            // When ACTIVEWINDOWTHREAD() gives 0 or this thread, the button falls through to the
            // framework's handling below.
            if (active != 0 && active != framework::THREAD()) {
                // Re-posts the same Accepted event for the same control to the active thread, then
                // returns at once so the frame does not also act on it.
                POST(EventCode::Accepted, field, active);
                return Level::Benign;
            }
        } else if (field == FILEIMPORTTOOL_CTL) {
            StartImportTool();
        } else if (field == FILEVIEWCLIENTS_CTL) {
            StartBrowse();
        }
        // Reached for every control that was not forwarded, menu items and buttons alike.
        const uint8_t level = WINDOWMANAGER::TAKEACCEPTED();
        // The Import Tool item and BUTTON14 both reach StartImportTool, but the button does so
        // only after the framework has handled the press.
        if (field == BUTTON14) StartImportTool();
        if (field == BUTTON15) StartBrowse();
        return level;
    }

protected:
    // Opens the frame and sets its alerts; unlike the run windows, it opens no table here.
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
    // RUN returns once the frame closes, and its result is kept in GLOBALRESPONSE.
    framework::GLOBALRESPONSE = THISWINDOW.RUN();
    // The frame's window is closed only after THISWINDOW has finished its run.
    frame.CLOSE();
    // The program ends with the frame: not before the imports that run have finished.
    loadmere::EndImports();
}
