#include "platform/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/thread.h"

extern char** environ;

namespace platform {

namespace {

constexpr int kStarted = 42;
constexpr int kNoOpener = 31;
constexpr int kFailed = 2;

// "mailto:...", "file:...", "https://...": a scheme of two or more characters and a colon.
bool HasScheme(const std::string& target) {
    size_t i = 0;
    if (target.empty() || !std::isalpha(static_cast<unsigned char>(target[0]))) return false;
    while (i < target.size() && (std::isalnum(static_cast<unsigned char>(target[i])) ||
                                 target[i] == '+' || target[i] == '-' || target[i] == '.')) {
        ++i;
    }
    return i >= 2 && i < target.size() && target[i] == ':';
}

// Stands for an exit status that cannot be collected.
constexpr int kNotCollectable = -2;

// The exit status of the opener, or nothing when it still runs after the time given. A program
// that ignores SIGCHLD (or reaps every child itself) leaves no status to collect: the opener ran
// all the same, and the status is kNotCollectable.
bool WaitForOpener(pid_t pid, int timeout_ms, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno == ECHILD) {
            status = kNotCollectable;
            return true;
        }
        if (done < 0 && errno != EINTR) {
            status = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    ~SpawnSetup() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

int ShellOpen(const std::string& given) {
    std::string target = given;
    if (!HasScheme(target)) {
        struct stat info;
        if (target.empty() || ::stat(target.c_str(), &info) != 0) return kFailed;
        if (target[0] == '-') target = "./" + target;
    }
    const char* opener = "xdg-open";
    char* argv[] = {const_cast<char*>(opener), target.data(), nullptr};
    SpawnSetup setup;
    pid_t pid;
    if (::posix_spawnp(&pid, opener, setup.Actions(), nullptr, argv, environ) != 0) {
        return kNoOpener;
    }
    int status = 0;
    if (!WaitForOpener(pid, kOpenerAnswerMs, status)) {
        // Still running: it has started what it was asked to. Nothing may be left unreaped.
        CreateThread([pid] {
            int ignored;
            while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
            }
        });
        return kStarted;
    }
    // The spawn reports an opener that cannot be run (posix_spawnp fails when its exec does), so
    // an opener whose end left no status to read has started.
    if (status == kNotCollectable) return kStarted;
    if (status == -1) return kFailed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return kStarted;
    // An exec that fails in the child shows as its exit code 127.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return kNoOpener;
    return kFailed;
}

}  // namespace platform
