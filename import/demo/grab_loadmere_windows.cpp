// Draws the pictures of Loadmere's windows for the README from the X server's screen: runs
// Loadmere in a prepared demonstration folder (loadmere_demo_prepare), shows a menu item's hint
// in the frame's hint line, opens the Import Tool, chooses "Pipe", runs "Test Import" and, once
// the trial has closed, takes the screen's pixels of each window; then opens the customer browse
// on its "Company" tab with the third customer highlighted, and views that customer in the
// customer form.
//
//   grab_loadmere_windows <frame.png> <import-tool.png> <browse.png> <form.png>
//
// Run it in the demonstration folder with a home of its own, on an X server (for example
// xvfb-run -a -s "-screen 0 1280x1024x24").
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "framework/automation/automation.h"
#include "framework/window/qt/gui_thread.h"
#include "import/procedures.h"

namespace {

namespace automation = window::automation;

// The screen's pixels where the top-level widget titled `caption` lies.
bool GrabFromScreen(const std::string& caption, const std::string& path) {
    bool saved = false;
    window::GuiCall([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || widget->windowTitle().toStdString() != caption) continue;
            widget->raise();
            widget->activateWindow();
            QScreen* screen = widget->screen();
            const QRect frame = widget->frameGeometry();
            const QPixmap pixels =
                screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            saved = pixels.save(QString::fromStdString(path));
            break;
        }
    });
    return saved;
}

void Settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
}

bool GrabBrowseAndForm(int32_t frame, const std::string& browse_picture,
                       const std::string& form_picture) {
    automation::Press(frame, "?BUTTON15");
    const int32_t browse = automation::WaitForWindow("Browse the customer File", 0, 20000);
    if (!browse) return false;
    Settle();
    automation::Type(browse, "?CURRENTTAB", "2");
    Settle();
    automation::ChooseListRow(browse, "?BROWSE:1", 3);
    Settle();
    const bool browse_saved = GrabFromScreen("Browse the customer File", browse_picture);
    automation::Press(browse, "?VIEW:3");
    const int32_t form = automation::WaitForWindow("View Record", 0, 20000);
    if (!form) return false;
    Settle();
    const bool form_saved = GrabFromScreen("View Record", form_picture);
    automation::Press(form, "?CANCEL");
    automation::WaitForWindowClosed(form);
    automation::Press(browse, "?CLOSE");
    automation::WaitForWindowClosed(browse);
    return browse_saved && form_saved;
}

bool User(const std::string& frame_picture, const std::string& tool_picture,
          const std::string& browse_picture, const std::string& form_picture) {
    const int32_t frame = automation::WaitForWindow("Tallyvane V2.00.2 Utilities", 1, 20000);
    if (!frame) return false;
    automation::Highlight(frame, "?HELPINDEX");
    Settle();
    const bool frame_saved = GrabFromScreen("Tallyvane V2.00.2 Utilities", frame_picture);
    automation::Press(frame, "?BUTTON14");
    const int32_t tool = automation::WaitForWindow("File Import for TVX Version 2.00.2", 0, 20000);
    if (!tool) return false;
    Settle();
    automation::Press(tool, "?DELIMITED:RADIO2");
    automation::Press(tool, "?BUTTON5");
    const int32_t trial = automation::WaitForWindow("Processing Records", 0, 10000);
    if (trial) automation::WaitForWindowClosed(trial, 20000);
    automation::Activate(frame);
    automation::Activate(tool);
    Settle();
    const bool tool_saved = GrabFromScreen("File Import for TVX Version 2.00.2", tool_picture);
    automation::Press(tool, "?CANCEL");
    automation::WaitForWindowClosed(tool);
    const bool browse_saved = GrabBrowseAndForm(frame, browse_picture, form_picture);
    automation::Press(frame, "?EXIT");
    return frame_saved && tool_saved && browse_saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    bool grabbed = false;
    std::thread user([&] { grabbed = User(argv[1], argv[2], argv[3], argv[4]); });
    RunLoadmere();
    user.join();
    std::printf(grabbed ? "saved %s, %s, %s and %s\n" : "no pictures (%s, %s, %s, %s)\n", argv[1],
                argv[2], argv[3], argv[4]);
    return grabbed ? 0 : 1;
}
