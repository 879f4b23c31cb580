// The window layer as the platform's window provider (platform/window_provider.h), so that the
// mail library's close watcher acts on the program's windows.
//
// A handle is a window's id. The calling thread's active window is the topmost window open on it
// (the one its event loop serves and that takes its input); a thread that is not a program thread,
// or has no window open, has none. A close request is the close box's: a CloseWindow event for
// the owner thread, whose window manager decides; the request waits until the window has been
// destroyed or the time given has passed.
#pragma once

namespace window {

// Registers the window layer as the process's window provider (idempotent).
void UseWindowProvider();

}  // namespace window
