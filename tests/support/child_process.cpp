/*
 * Runs helper programs for tests with posix_spawn in two ways. RunChild runs one to its end with
 * piped input and captured output; StartChild starts one in the background with its output going
 * to a log file. Both build the child's environment from this process's own, with the caller's
 * changes applied, and turn string vectors into the null-ended pointer arrays that posix_spawn
 * takes. RunChild feeds stdin and drains stdout and stderr in one poll loop until both close or
 * the deadline passes, then reaps the child; StartChild leaves reaping to its caller.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <sstream>

extern char** environ;

namespace test_support {
namespace {

struct Pipe {
    int fd[2] = {-1, -1};
    // O_CLOEXEC keeps these pipes out of the child, except for the ends that the file actions dup2
    // onto its descriptors 0, 1 and 2, since dup2 clears the flag on the copy.
    bool Open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    void CloseEnd(int end) {
        if (fd[end] >= 0) ::close(fd[end]);
        fd[end] = -1;
    }
    ~Pipe() {
        CloseEnd(0);
        CloseEnd(1);
    }
};

// Entries are keyed by the text before the first '='. A change with '=' replaces or adds that
// name, and a bare name removes it: {"DISPLAY"} drops DISPLAY, while {"A=1"} sets A. The result is
// ordered by name.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
    std::map<std::string, std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        entries[entry.substr(0, entry.find('='))] = entry;
    }
    for (const std::string& change : changes) {
        const size_t equals = change.find('=');
        if (equals == std::string::npos) {
            entries.erase(change);
        } else {
            entries[change.substr(0, equals)] = change;
        }
    }
    std::vector<std::string> merged;
    for (auto& [name, entry] : entries) merged.push_back(entry);
    return merged;
}

// The pointers point into texts, so texts must outlive them and must not be resized. The final
// null ends the array as posix_spawn expects.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts argv[0] with argv, `actions` and the environment `env` (null-ended); -1 when it could
// not be started.
pid_t Spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t& actions,
            char* const* env) {
    // This is a copy because Pointers needs mutable strings and argv is const.
    std::vector<std::string> args = argv;
    std::vector<char*> arg_pointers = Pointers(args);
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, arg_pointers.data(), env) != 0) {
        return -1;
    }
    return pid;
}

}  // namespace

std::string ChildResult::Report() const {
    return "exit " + std::to_string(exit_code) + " signal " + std::to_string(signal) +
           (timed_out ? " (timed out, killed)" : "") + "\n" + out + err;
}

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    ChildResult result;
    // An empty argv or a failed pipe returns a result with started still false.
    if (argv.empty()) return result;
    Pipe in, out, err;
    if (!in.Open() || !out.Open() || !err.Open()) return result;

    std::vector<std::string> env = MergedEnvironment(options.environment);
    std::vector<char*> env_pointers = Pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    if (!options.working_folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.working_folder.c_str());
    }
    const pid_t pid = Spawn(argv, actions, env_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0) return result;
    result.started = true;
    // The parent closes the child's ends. Otherwise this process would still hold a write end of
    // stdout and stderr, and reads would never see end of file after the child exits.
    in.CloseEnd(0);
    out.CloseEnd(1);
    err.CloseEnd(1);

    ::signal(SIGPIPE, SIG_IGN);
    size_t input_written = 0;
    // With no input, stdin is closed at once, so a child that reads it sees end of file
    // immediately.
    if (options.input.empty()) in.CloseEnd(1);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // After a timeout the child is killed and the loop left; the waitpid below then reaps it,
        // and result.signal becomes SIGKILL.
        if (left <= 0) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // Ends that are already closed are -1, and poll ignores negative descriptors, so the same
        // three-entry array works at every stage.
        pollfd fds[3] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}, {in.fd[1], POLLOUT, 0}};
        if (::poll(fds, 3, static_cast<int>(left)) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR also lead to a read, so end of file or an error is seen and that
            // end is closed.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                (i == 0 ? out : err).CloseEnd(0);
            }
        }
        // Input is written as far as the pipe accepts it, and input_written moves past a partial
        // write. The end is closed once all input is sent or a write fails.
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t wrote = ::write(in.fd[1], options.input.data() + input_written,
                                          options.input.size() - input_written);
            if (wrote > 0) input_written += static_cast<size_t>(wrote);
            if (wrote < 0 || input_written == options.input.size()) in.CloseEnd(1);
        }
    }
    // This closes stdin if the loop ended early by timeout or a poll failure.
    in.CloseEnd(1);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only one of exit_code and signal is set, depending on how the child ended.
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

// The child is not waited for; the caller must end and reap it. stdout opens log_path, truncated,
// and stderr is duplicated onto it, so both share one log; stdin is this process's own.
pid_t StartChild(const std::vector<std::string>& argv, const std::string& log_path,
                 const std::vector<std::string>& environment) {
    if (argv.empty()) return -1;
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> env_pointers = Pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const pid_t pid = Spawn(argv, actions, env_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Each line is split at its first '=', so "A=b=c" maps A to "b=c". Lines without '=' are ignored,
// and a later duplicate name overwrites an earlier one.
std::map<std::string, std::string> NamedValues(const std::string& out) {
    std::map<std::string, std::string> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

}  // namespace test_support
