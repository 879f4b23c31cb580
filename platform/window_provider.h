// Windows of the program as the mail library's close watcher needs them.
//
// A process registers one provider, the window layer in the programs; the calls here go to it.
// Without a provider the process has no windows: there is no active window, every handle names
// no window, and hiding or asking a window to close does nothing.
//
// A handle names one window of this process; 0 names none. A handle stays a handle after its
// window has closed: WindowExists then says false and the other calls do nothing.
#pragma once

#include <cstdint>

namespace platform {

using WindowHandle = int64_t;

class WindowProvider {
public:
    virtual ~WindowProvider() = default;
    // The calling thread's active window: the window of its own that takes its input (the
    // topmost it has open); 0 when the thread has none.
    virtual WindowHandle ActiveWindow() = 0;
    virtual void HideWindow(WindowHandle window) = 0;
    // Asks the window to close as its close box would, and waits at most `timeout_ms` for it to
    // be gone. The window's owner decides; a window still there afterwards refused or did not
    // answer in time.
    virtual void RequestClose(WindowHandle window, int timeout_ms) = 0;
    virtual bool WindowExists(WindowHandle window) = 0;
};

// Registers the provider for the whole process (null: none). The caller keeps ownership and
// keeps the provider alive while it is registered.
void SetWindowProvider(WindowProvider* provider);

WindowHandle GetActiveWindow();
void HideWindow(WindowHandle window);
void RequestWindowClose(WindowHandle window, int timeout_ms);
bool WindowExists(WindowHandle window);

// Ends the process that owns the window with exit code 0, at once: no exit handlers, no
// destructors, no library unload steps. Every window of a provider belongs to this process, so
// this ends the calling process. Returns (doing nothing) only for a window that does not exist.
void EndWindowProcess(WindowHandle window);

}  // namespace platform
