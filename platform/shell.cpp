#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform {

int ShellOpen(const std::string& target) {
    const char* opener = "xdg-open";
    char* argv[] = {const_cast<char*>(opener), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return 31;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 2;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 42;
    // posix_spawnp reports a missing program as exit code 127 of the child.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return 31;
    return 2;
}

}  // namespace platform
