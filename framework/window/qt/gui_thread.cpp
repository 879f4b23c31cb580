#include "framework/window/qt/gui_thread.h"

#include <QApplication>
#include <QObject>
#include <QTimer>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/window/qt/window_widget.h"
#include "framework/window/thread/thread_context.h"
#include "platform/thread.h"

namespace window {

namespace {

struct PendingCall {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool ran = false;
};

std::mutex g_mutex;
bool g_running = false;
std::set<std::shared_ptr<PendingCall>> g_pending;
std::thread::id g_gui_thread;
QObject* g_dispatcher = nullptr;
std::vector<void (*)()> g_stop_hooks;  // under g_mutex

std::vector<void (*)()> StopHooks() {
    std::lock_guard lock(g_mutex);
    return g_stop_hooks;
}

void Finish(const std::shared_ptr<PendingCall>& call, bool ran) {
    {
        std::lock_guard lock(call->mutex);
        call->done = true;
        call->ran = ran;
    }
    call->changed.notify_all();
}

}  // namespace

void AtGuiStop(void (*fn)()) {
    std::lock_guard lock(g_mutex);
    if (std::find(g_stop_hooks.begin(), g_stop_hooks.end(), fn) == g_stop_hooks.end())
        g_stop_hooks.push_back(fn);
}

namespace {

// Ends the GUI's readiness for calls: every call still waiting is released unrun.
void StopCalls() {
    std::set<std::shared_ptr<PendingCall>> pending;
    {
        std::lock_guard lock(g_mutex);
        g_running = false;
        pending.swap(g_pending);
    }
    for (const auto& call : pending) Finish(call, false);
}

// argv[0] of the application: the X window class is made from it.
char g_app_name[64] = "program";
int g_argc = 1;
char* g_argv[] = {g_app_name, nullptr};

// Set when DrawOffscreenWithoutDisplay chose the platforms (none was chosen in QT_QPA_PLATFORM).
std::atomic<bool> g_offscreen_without_display{false};

// Started by cron, a systemd timer or through su, a program has no XDG_RUNTIME_DIR. Qt then uses
// <temporary folder>/runtime-<user> but says so on standard error at every start, which a
// scheduler mails to the user after each run. The program names that same folder itself, made
// and kept private to the user as Qt would; a folder there of another owner is left to Qt's own
// checks and warning.
void NameRuntimeFolder() {
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set) return;
    const uid_t user = ::geteuid();
    const passwd* account = ::getpwuid(user);
    const char* temporary = std::getenv("TMPDIR");
    std::string folder = temporary && *temporary ? temporary : "/tmp";
    folder += "/runtime-" + (account ? std::string(account->pw_name) : std::to_string(user));
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user)
        return;
    if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return;
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace

bool IsGuiThread() {
    return g_dispatcher != nullptr && std::this_thread::get_id() == g_gui_thread;
}

bool GuiRunning() {
    std::lock_guard lock(g_mutex);
    return g_running;
}

bool GuiCall(const std::function<void()>& fn) {
    if (IsGuiThread()) {
        fn();
        return true;
    }
    auto call = std::make_shared<PendingCall>();
    {
        std::lock_guard lock(g_mutex);
        if (!g_running) return false;
        g_pending.insert(call);
        // The queued functor checks whether the call was given up (the GUI stopped) before it
        // touches `fn`, which lives on the waiting caller's stack.
        QMetaObject::invokeMethod(
            g_dispatcher,
            [call, &fn] {
                {
                    std::lock_guard lock(call->mutex);
                    if (call->done) return;
                }
                bool ran = true;
                try {
                    fn();
                } catch (...) {
                    ran = false;
                }
                {
                    std::lock_guard lock(g_mutex);
                    g_pending.erase(call);
                }
                Finish(call, ran);
            },
            Qt::QueuedConnection);
    }
    std::unique_lock lock(call->mutex);
    call->changed.wait(lock, [&] { return call->done; });
    return call->ran;
}

bool GuiPost(std::function<void()> fn) {
    std::lock_guard lock(g_mutex);
    if (!g_running) return false;
    QMetaObject::invokeMethod(
        g_dispatcher,
        [fn = std::move(fn)] {
            try {
                fn();
            } catch (...) {
            }
        },
        Qt::QueuedConnection);
    return true;
}

void SetApplicationName(const std::string& name) {
    if (name.empty()) return;
    std::snprintf(g_app_name, sizeof g_app_name, "%s", name.c_str());
    if (QCoreApplication::instance() != nullptr) {
        GuiCall([&] { QCoreApplication::setApplicationName(QString::fromStdString(name)); });
    }
}

void EnsureGuiApplication() {
    if (QApplication::instance() != nullptr) return;
    NameRuntimeFolder();
    // The application lives for the rest of the process: several runs of the GUI loop (one per
    // test) share it, and windows of threads that outlive a run never see it destroyed.
    new QApplication(g_argc, g_argv);
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(g_app_name));
    QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(g_app_name));
    QApplication::setQuitOnLastWindowClosed(false);
    g_gui_thread = std::this_thread::get_id();
    g_dispatcher = new QObject();
}

void DrawOffscreenWithoutDisplay() {
    if (const char* chosen = std::getenv("QT_QPA_PLATFORM"); chosen && *chosen) return;
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    // Qt takes the first platform of the list that starts: an unreachable display is skipped.
    std::string platforms;
    if (set("WAYLAND_DISPLAY")) platforms += "wayland;";
    if (set("DISPLAY")) platforms += "xcb;";
    platforms += "offscreen";
    ::setenv("QT_QPA_PLATFORM", platforms.c_str(), 1);
    g_offscreen_without_display = true;
}

bool DrawsOffscreenForWantOfDisplay() {
    return g_offscreen_without_display && QGuiApplication::instance() != nullptr &&
           QGuiApplication::platformName() == QLatin1String("offscreen");
}

void RunGui(const std::function<void()>& body, size_t stack_size) {
    EnsureGuiApplication();
    {
        std::lock_guard lock(g_mutex);
        g_running = true;
    }
    platform::ThreadHandle program = platform::CreateThread(
        [&body] {
            RunAsProgramThread(body);
            // Other program threads get a bounded time to close their windows and end, so
            // none is left blocked on the GUI when its loop ends.
            CloseOtherThreads(5000);
            GuiPost([] { QCoreApplication::exit(0); });
        },
        stack_size);
    if (!program.Valid()) {
        StopCalls();
        return;
    }
    QApplication::exec();
    StopCalls();
    program.Wait();
    // Whatever a thread left open goes with the loop.
    for (void (*fn)() : StopHooks()) fn();
    WindowWidget::DestroyAll();
}

}  // namespace window
