/*
 * Keeps the watched window as one process-wide atomic handle and runs the close sequence on a
 * detached thread, after pinning the library in memory.
 */
#include "mail/send/close_watcher.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "mail/kestrom.h"
#include "mail/send/send_start.h"
#include "platform/thread.h"

namespace kestrom {

namespace {

constexpr size_t kWatcherStack = 1048576;

std::atomic<platform::WindowHandle> g_watched_window{0};

}  // namespace

void WatchActiveWindow() {
    g_watched_window.store(platform::GetActiveWindow());
}

bool StartCloseWatcher(int32_t hide) {
    KeepLibraryLoaded();
    return platform::CreateThread([hide] { CloseWatcher(hide); }, kWatcherStack).Valid();
}

void CloseWatcher(int32_t hide) {
    if (g_watched_window.load() == 0) return;
    if (hide != 0) platform::HideWindow(g_watched_window.load());
    // The status is polled once before any sleep, so an already idle library has its window closed
    // at once.
    while (KSMAILSTATUS() != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kCloseWatcherPollMs));
    }
    platform::RequestWindowClose(g_watched_window.load(), kCloseAnswerMs);
    platform::EndWindowProcess(g_watched_window.load());
    g_watched_window.store(0);
}

}  // namespace kestrom
