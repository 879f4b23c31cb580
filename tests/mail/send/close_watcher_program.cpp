// A small window program for the close-when-complete tests: it opens a window of the window
// layer, queues mails to the SMTP server on loopback and calls KSCLOSEWHENCOMPLETE, then serves
// its window until the window closes. It prints what it sees, one line each, flushed at once:
//   watch <result>                 KSCLOSEWHENCOMPLETE returned
//   close asked <status> <shown>   a close request reached the window: KSMAILSTATUS then, and
//                                  whether the window was on the screen (1) or hidden (0)
//   closed                         the window closed by its own close handling
//   woke                           (busy) the thread came back to its window
//   ended                          the program's body returned; it then exits with code 3
//
// close_watcher_program <smtp port> <hide> <window> <queued>
//   window  accept: closes on a close request; refuse: refuses every close request; busy: its
//           thread waits until the library is idle and then 10 s more before it serves the window
//           (a window that does not answer); none: calls KSCLOSEWHENCOMPLETE with no window open
//   queued  1: the first two mails wait in the queue with no worker while KSCLOSEWHENCOMPLETE is
//           called (no thread can be made then), and the third send starts the worker after it;
//           0: all three are sent and the library is idle before the call.
// Before anything else it sets the code page to "UTF-8", a setting stored only when the library
// is unloaded.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "framework/automation/automation.h"
#include "framework/errors/levels.h"
#include "framework/window/qt/gui_thread.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "framework/window/thread/window_provider.h"
#include "mail/kestrom.h"
#include "platform/thread.h"

namespace {

using namespace window;
using namespace framework;

struct Options {
    std::string port;
    int32_t hide = 0;
    std::string window;
    bool queued = false;
};
Options g_options;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Send(int number) {
    char sender[128] = "shop@example.com";
    const std::string subject = "Invoice " + std::to_string(number);
    KSSENDMAIL(sender, "customer@example.com", "", "", subject.c_str(), "Your invoice.", "");
}

void WaitUntilIdle() {
    while (KSMAILSTATUS() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Queues the three mails around the call of KSCLOSEWHENCOMPLETE, as the options say.
void SendAndWatch() {
    if (g_options.queued) {
        platform::SetThreadCreationFailsForTesting(true);
        Send(1);
        Send(2);
        platform::SetThreadCreationFailsForTesting(false);
    } else {
        Send(1);
        Send(2);
        Send(3);
        WaitUntilIdle();
    }
    Say("watch " + std::to_string(KSCLOSEWHENCOMPLETE(g_options.hide)));
    if (g_options.queued) Send(3);
}

constexpr ControlDef kControls[] = {
    {.feq = 10,
     .kind = ControlKind::Button,
     .label = "?OK",
     .x = 4,
     .y = 4,
     .w = 40,
     .h = 14,
     .text = "OK"},
};
constexpr WindowDef kWindow{
    .caption = "Invoices going out", .w = 120, .h = 40, .controls = kControls};

class WatchedWindow : public WINDOWMANAGER {
public:
    uint8_t INIT() override {
        if (uint8_t level = WINDOWMANAGER::INIT()) return level;
        OPEN(window_);
        SendAndWatch();
        if (g_options.window == "busy") {
            WaitUntilIdle();
            std::this_thread::sleep_for(std::chrono::seconds(10));
            Say("woke");
        }
        return Level::Benign;
    }
    uint8_t TAKEWINDOWEVENT() override {
        if (EVENT() == EventCode::CloseWindow) {
            const bool shown = automation::Visible(window_.Id());
            Say("close asked " + std::to_string(KSMAILSTATUS()) + " " + (shown ? "1" : "0"));
            if (g_options.window == "refuse") return Level::Notify;
        }
        return WINDOWMANAGER::TAKEWINDOWEVENT();
    }

private:
    Window window_{kWindow};
};

void Body() {
    KSSETMAILSERVER("127.0.0.1", std::atoi(g_options.port.c_str()));
    KSSETCODEPAGE("UTF-8");
    if (g_options.window == "none") {
        SendAndWatch();
        WaitUntilIdle();
    } else {
        WatchedWindow manager;
        manager.RUN();
        Say("closed");
    }
    Say("ended");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: close_watcher_program <smtp port> <hide> <window> <queued>\n");
        return 2;
    }
    g_options = {argv[1], std::atoi(argv[2]), argv[3], std::strcmp(argv[4], "1") == 0};
    EnsureGuiApplication();
    UseWindowProvider();
    RunGui(Body);
    return 3;
}
