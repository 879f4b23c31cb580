// Draws the picture of Dispatra's window for the README: opens the window on the mail settings
// stored in the home it runs with, types a test mail and a password as a user would, and saves
// what the display shows of the window.
//
//   grab_setup_window <picture.png>
//
// Run it on a real X server (scripts/grab-setup-window.sh starts Xvfb for it) with a home of its
// own. It closes the window with Cancel, so the settings stay as they were.
#include <QApplication>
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
#include "setup/setup_window.h"

namespace {

namespace automation = window::automation;

constexpr const char* kCaption = "Tallyvane Email Test and Setup";

// What the display shows inside the window, read back from the X server.
QImage ScreenPicture() {
    QImage image;
    window::GuiCall([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle() == kCaption) {
                image = widget->screen()->grabWindow(widget->winId()).toImage();
            }
        }
    });
    return image;
}

bool TypeAndGrab(const std::string& path) {
    const int32_t id = automation::WaitForWindow(kCaption, 1, 30000);
    if (id == 0) return false;
    automation::Activate(id);
    bool ok = automation::Type(id, "?XTO", "mira@talbotjoinery.example") &&
              automation::Type(id, "?XSUBJECT", "Test from the invoicing office") &&
              automation::Type(id, "?XBODY", "If this arrives, invoices can go out.") &&
              automation::Type(id, "?GPASSWORD", "s3cret-pass");
    // Once the program has taken the typing, let the X server draw it before reading it back.
    ok = ok && automation::WaitForIdle(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const QImage picture = ScreenPicture();
    ok = ok && !picture.isNull() && picture.save(QString::fromStdString(path));
    automation::Press(id, "?BTNCANCEL");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    bool grabbed = false;
    std::thread user([&] { grabbed = TypeAndGrab(argv[1]); });
    RunDispatra();
    user.join();
    std::printf(grabbed ? "saved %s\n" : "no picture (%s)\n", argv[1]);
    return grabbed ? 0 : 1;
}
