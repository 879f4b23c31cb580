/*
 * Test helpers for table files: a scratch folder that is the working folder while it lives, and a
 * child process driven through pipes on its standard input and output. On that child sits a
 * sqlite3 command-line session that holds a lock on a table file, and beside it is a read-only
 * integrity check through the SQLite library. SqliteLockHolder writes commands to the child and
 * reads its output line by line until a marker line appears. Release then commits and waits for
 * the child to end.
 */
#include "tests/support/tables_scratch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace tables_test {

// Members start in declaration order, so previous_ is captured before folder_ creates the
// temporary folder and the working folder moves into it.
ScratchFolder::ScratchFolder()
    : previous_(std::filesystem::current_path()), folder_("tables-test"), path_(folder_.Path()) {
    std::filesystem::current_path(path_);
}

// The error_code keeps a failing restore from throwing. folder_ is destroyed after this body, so
// the folder is removed only once it is no longer the working folder.
ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int in_pipe[2];
    int out_pipe[2];
    // O_CLOEXEC keeps these pipe ends out of the spawned program. The dup2 actions give it copies
    // as descriptors 0 and 1, and those copies do not carry the flag.
    if (pipe2(in_pipe, O_CLOEXEC) != 0) return;
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // posix_spawnp searches PATH for args[0]. On failure pid_ is -1, so Started() is false, while
    // the pipe ends are still kept below and closed later.
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends. Reading out_ then sees end of output once the child
    // exits, and closing in_ gives the child end of input.
    close(in_pipe[0]);
    close(out_pipe[1]);
    in_ = in_pipe[1];
    out_ = out_pipe[0];
}

ChildProcess::~ChildProcess() {
    // Closing the input first lets a child that reads until end of input finish. One that has not
    // ended within 5 s is killed and reaped.
    CloseInput();
    if (pid_ > 0 && Wait(5000) == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
}

void ChildProcess::Write(const std::string& text) {
    size_t done = 0;
    // Loops over partial writes. It stops on an error, and does nothing after CloseInput.
    while (in_ >= 0 && done < text.size()) {
        const ssize_t n = write(in_, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

// Bytes read past the newline stay in pending_ for the next call. The whole call shares one
// deadline, so each poll waits only for the time left. An empty output line reads the same as a
// time-out.
std::string ChildProcess::ReadLine(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || out_ < 0) return {};
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) return {};
        char buf[512];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) return {};
        pending_.append(buf, static_cast<size_t>(n));
    }
}

void ChildProcess::CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

// Polls every 5 ms. An exit by signal is reported as 128 plus the signal, e.g. 137 for SIGKILL.
// Clearing pid_ stops the destructor and Kill from acting on a reaped process.
int ChildProcess::Wait(int timeout_ms) {
    if (pid_ <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

SqliteLockHolder::SqliteLockHolder(const std::filesystem::path& file, const std::string& begin)
    : child_({"sqlite3", file.string()}) {
    if (!child_.Started()) return;
    // ".timeout 5000" lets sqlite3 wait up to 5 s for a lock held by another connection. The
    // "held" marker is printed only after any output of `begin`.
    child_.Write(".timeout 5000\n" + begin + "\n.print held\n");
    // A read in `begin` prints its rows first.
    for (std::string line = child_.ReadLine(10000); !line.empty(); line = child_.ReadLine(10000)) {
        if (line == "held") {
            held_ = true;
            break;
        }
    }
}

void SqliteLockHolder::Release() {
    if (!child_.Started()) return;
    // COMMIT ends the transaction begun in the constructor, dropping its lock, before the tool
    // quits and is waited for.
    child_.Write("COMMIT;\n.quit\n");
    child_.CloseInput();
    child_.Wait(5000);
    held_ = false;
}

std::string IntegrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed on this path
    // too.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    sqlite3_busy_timeout(db, 5000);
    std::string result;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

}  // namespace tables_test
