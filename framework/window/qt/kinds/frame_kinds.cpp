// Sheets and their tabs, panels, boxes and progress bars, the menu bar with its menus and items,
// and the toolbar: the kinds that lay out a window and its frame.
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabWidget>

#include "framework/window/qt/ansi_text.h"
#include "framework/window/qt/kinds/kind_support.h"
#include "framework/window/qt/window_widget.h"

namespace window::kinds {

namespace {

QTabWidget* SheetOf(WindowWidget& window, const WindowControl& tab) {
    // Null when the tab's parent is missing or is not a sheet.
    WindowControl* sheet = window.FindControl(tab.def->parent);
    return sheet && sheet->def->kind == ControlKind::Sheet ? As<QTabWidget>(*sheet) : nullptr;
}

QMenu* MenuOf(WindowWidget& window, const WindowControl& control) {
    WindowControl* parent = window.FindControl(control.def->parent);
    // Null when the parent has no action or its action carries no menu, as for an item under an
    // item.
    return parent && parent->action ? parent->action->menu() : nullptr;
}

}  // namespace

// ---- Sheet, Tab -------------------------------------------------------------------------------

void BuildSheet(WindowWidget& window, WindowControl& control, QWidget* host) {
    auto* sheet = new QTabWidget(host);
    const int32_t feq = control.def->feq;
    QObject::connect(sheet, &QTabWidget::currentChanged, &window, [&window, feq] {
        // Visibility is updated first, so the new tab's children are shown before any NewSelection
        // handler runs.
        window.UpdateVisibility();
        if (!window.Programmatic()) window.Raise(EventCode::NewSelection, feq);
    });
    control.widget = sheet;
}
void PutSheet(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* sheet = As<QTabWidget>(control);
    // Tabs are numbered from 1: "2" selects index 1. An out-of-range number leaves the current
    // tab.
    const int index = AsInt(text) - 1;
    if (index >= 0 && index < sheet->count()) sheet->setCurrentIndex(index);
}
std::string ReadSheet(WindowWidget&, WindowControl& control) {
    // An empty sheet has current index -1 and reads as "0".
    return std::to_string(As<QTabWidget>(control)->currentIndex() + 1);
}
// The user chooses the tab with that number.
bool EnterSheet(WindowWidget&, WindowControl& control, const std::string& text) {
    auto* sheet = As<QTabWidget>(control);
    const int index = AsInt(text) - 1;
    if (index < 0 || index >= sheet->count() || !sheet->isEnabled()) return false;
    // This emits currentChanged, so NewSelection is raised through the handler in BuildSheet
    // unless the window is in a programmatic change.
    sheet->setCurrentIndex(index);
    return true;
}

void BuildTab(WindowWidget& window, WindowControl& control, QWidget*) {
    if (QTabWidget* sheet = SheetOf(window, control)) {
        // The page gets its parent from addTab, not from the host. A tab with no sheet gets no
        // widget at all.
        auto* page = new QWidget();
        sheet->addTab(page, LabelText(control.def->text));
        control.widget = page;
    }
}
void SetTabText(WindowWidget& window, WindowControl& control, const std::string& text) {
    if (QTabWidget* sheet = SheetOf(window, control))
        sheet->setTabText(sheet->indexOf(control.widget), LabelText(text));
}
std::string TabText(WindowWidget& window, WindowControl& control) {
    QTabWidget* sheet = SheetOf(window, control);
    return sheet ? ToAnsi(sheet->tabText(sheet->indexOf(control.widget))) : std::string();
}
// A tab outside a sheet always shows its children; within a sheet, only the current page does.
bool TabShowsChildren(WindowWidget& window, const WindowControl& control) {
    QTabWidget* sheet = SheetOf(window, control);
    return !sheet || sheet->currentWidget() == control.widget;
}

// ---- Panel, Box, Progress ---------------------------------------------------------------------

void BuildPanel(WindowWidget&, WindowControl& control, QWidget* host) {
    auto* frame = new QFrame(host);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    control.widget = frame;
}
void BuildBox(WindowWidget&, WindowControl& control, QWidget* host) {
    auto* frame = new QFrame(host);
    frame->setFrameStyle(QFrame::Box);
    control.widget = frame;
}

void BuildProgress(WindowWidget&, WindowControl& control, QWidget* host) {
    auto* bar = new QProgressBar(host);
    // The bar runs from 0 to 100. A PutProgress value outside that range leaves the bar unchanged,
    // as QProgressBar does.
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    control.widget = bar;
}
void PutProgress(WindowWidget&, WindowControl& control, const std::string& text) {
    As<QProgressBar>(control)->setValue(AsInt(text));
}
std::string ReadProgress(WindowWidget&, WindowControl& control) {
    return std::to_string(As<QProgressBar>(control)->value());
}

// ---- MenuBar, Menu, Item, Separator, Toolbar --------------------------------------------------

void FrameMenuBar(WindowWidget& window, const ControlDef&) {
    window.EnsureMenuBar();
}
void BuildNothing(WindowWidget&, WindowControl&, QWidget*) {}

void BuildMenu(WindowWidget& window, WindowControl& control, QWidget*) {
    // The menu nests under its parent menu when it has one, otherwise under the menu bar. Its
    // menuAction is kept so MenuOf can find it for children.
    auto* menu = new QMenu(FromAnsi(control.def->text), &window);
    if (QMenu* parent = MenuOf(window, control))
        parent->addMenu(menu);
    else if (QMenuBar* bar = window.menu_bar())
        bar->addMenu(menu);
    control.action = menu->menuAction();
}
void BuildItem(WindowWidget& window, WindowControl& control, QWidget*) {
    QMenu* menu = MenuOf(window, control);
    // An item whose parent is not a menu is not built.
    if (!menu) return;
    control.action = menu->addAction(FromAnsi(control.def->text));
    control.action->setStatusTip(FromAnsi(control.def->message));
    const int32_t feq = control.def->feq;
    QObject::connect(control.action, &QAction::triggered, &window,
                     [&window, feq] { window.Press(feq); });
}
void BuildSeparator(WindowWidget& window, WindowControl& control, QWidget*) {
    if (QMenu* menu = MenuOf(window, control)) control.action = menu->addSeparator();
}

void FrameToolbar(WindowWidget& window, const ControlDef& def) {
    // A toolbar whose height is kDefault gets 20.
    window.EnsureToolbar(def.h == kDefault ? 20 : def.h);
}
void BuildToolbar(WindowWidget& window, WindowControl& control, QWidget*) {
    // Children of the toolbar are built on the window's toolbar. This is why BuildButton builds
    // them as tool buttons.
    control.children_host = window.toolbar();
}

}  // namespace window::kinds
