// Opening a document or address with the user's own program: the desktop's opener, xdg-open.
//
// ShellOpen hands `target` to xdg-open as its one argument, never through a shell, so blanks,
// "&", quotes and line breaks reach the opener as they are. The result follows the shell's codes:
//   > 32  the opener started it (it reported success, or it is still running after
//         kOpenerAnswerMs: an opener that waits for the program it started, as some desktops'
//         do, has started it all the same; it is left running and reaped in the background).
//         In a program whose children's exit status cannot be collected (it ignores SIGCHLD, or
//         its own handler reaps every child), an opener that ran counts as started: whether it
//         started is known from the spawn, which fails when the opener cannot be run; a failure
//         the opener reports at its end is not seen there.
//   31    there is no opener (xdg-open is not on PATH)
//   2     the opener failed, or the target is a path (no "scheme:" in front) that names nothing
// A target that is a path and begins with "-" is passed as "./" and the path, so the opener
// never takes it for an option. The opener reads nothing from the caller's standard input.
#pragma once

#include <string>

namespace platform {

inline constexpr int kOpenerAnswerMs = 5000;

int ShellOpen(const std::string& target);

}  // namespace platform
