// The close-when-complete watcher: closes the program's window once the library has nothing left
// to send.
//
// Contract:
//   - The watched window is one handle for the whole process, none at load, read and written as
//     one atomic value. WatchActiveWindow replaces it with the calling thread's active window
//     (none when the thread has none, or the process has no window provider: platform/
//     window_provider.h). Every watcher reads it afresh at each use, so all watchers act on the
//     window of the latest call; the first watcher to finish clears it.
//   - StartCloseWatcher starts CloseWatcher on a detached thread with a 1 MB stack; nobody waits
//     for it. False when the thread could not be created (the watched window stays set).
//   - CloseWatcher(hide): with no watched window it ends at once. Otherwise it hides the window
//     when `hide` is not 0, polls KSMAILSTATUS at once and then every 1000 ms until it returns 0,
//     asks the window to close and waits at most 500 ms for it to go, and when it is still there
//     ends the process with exit code 0 (no unload steps run: settings changed since the load
//     are not stored). Then it clears the watched window and ends.
//   - A started watcher keeps the library loaded until the process ends (a dlclose does not
//     unmap the code it runs), so the library's unload steps then run at the process's exit.
#pragma once

#include <cstdint>

#include "platform/window_provider.h"

namespace kestrom {

inline constexpr int kCloseWatcherPollMs = 1000;
inline constexpr int kCloseAnswerMs = 500;

void WatchActiveWindow();
bool StartCloseWatcher(int32_t hide);
void CloseWatcher(int32_t hide);

}  // namespace kestrom
