/*
 * Forwards each window call to the provider registered for the process. The atomic pointer is
 * loaded again on every call, so registering or clearing a provider from another thread takes
 * effect at the next call. With no provider, or for handle 0, a call returns 0 or false, or does
 * nothing.
 */
#include "platform/window_provider.h"

#include <unistd.h>

#include <atomic>

namespace platform {

namespace {
std::atomic<WindowProvider*> g_provider{nullptr};
}  // namespace

void SetWindowProvider(WindowProvider* provider) {
    g_provider.store(provider);
}

WindowHandle GetActiveWindow() {
    WindowProvider* provider = g_provider.load();
    return provider ? provider->ActiveWindow() : 0;
}

void HideWindow(WindowHandle window) {
    WindowProvider* provider = g_provider.load();
    if (provider && window != 0) provider->HideWindow(window);
}

void RequestWindowClose(WindowHandle window, int timeout_ms) {
    WindowProvider* provider = g_provider.load();
    if (provider && window != 0) provider->RequestClose(window, timeout_ms);
}

bool WindowExists(WindowHandle window) {
    WindowProvider* provider = g_provider.load();
    return provider && window != 0 && provider->WindowExists(window);
}

void EndWindowProcess(WindowHandle window) {
    if (!WindowExists(window)) return;
    ::_exit(0);
}

}  // namespace platform
