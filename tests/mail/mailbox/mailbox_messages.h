// Helpers of the loaded-message tests: a message made from lines the way a whole-message load from
// the server makes it (boundaries and their part starts) or the way a message file import does
// (every line beginning with "--" a part start).
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include <optional>
#include <string>
#include <string_view>

#include "mail/mailbox/loaded_message.h"

namespace mailbox_test {

enum class Load { FromServer, FromFile };

// `text` holds the lines separated by LF.
inline void LoadLines(kestrom::LoadedMessage& message, std::string_view text, Load load) {
    message.Clear();
    if (text.empty()) return;
    size_t start = 0;
    while (true) {
        const size_t lf = text.find('\n', start);
        const std::string_view line =
            text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (load == Load::FromServer) {
            message.AppendMessageLine(line);
        } else {
            message.message_lines.Append(line);
            if (line.substr(0, 2) == "--")
                message.part_starts.Append(message.message_lines.Count());
        }
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
}

// A message of about `bytes` bytes whose body is lines of one shape, for what loading it costs.
struct LineShape {
    const char* name;
    std::string_view line;  // one body line with its line end
};
inline constexpr LineShape kLineShapes[] = {
    {"76-character lines",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/ABCDEFGHIJKL\r\n"},
    {"empty lines", "\r\n"},
    {"one-character lines", "x\r\n"},
    {"CR-only line ends", "\r"},
};
inline std::string MessageOfShape(const LineShape& shape, size_t bytes) {
    std::string message = "Subject: lines of one shape\r\n\r\n";
    message.reserve(bytes + shape.line.size());
    while (message.size() < bytes) message += shape.line;
    return message;
}
// What the loaded message's lists hold in memory.
inline size_t LoadedBytes(const kestrom::LoadedMessage& message) {
    return message.header_lines.AllocatedBytes() + message.message_lines.AllocatedBytes() +
           message.boundaries.AllocatedBytes() + message.part_starts.AllocatedBytes();
}

// The most memory (resident bytes) that `work` added while it ran, measured in a child process
// of its own so nothing the test did before counts: the child sets its peak back to what it holds
// when it starts, runs `work`, and reports how far its peak rose. Nothing when the measure could
// not be made (no /proc, or the child failed).
inline std::optional<size_t> PeakMemoryOf(const std::function<bool()>& work) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        const auto status_kib = [](const std::string& field) -> long {
            std::ifstream status("/proc/self/status");
            for (std::string line; std::getline(status, line);) {
                if (line.rfind(field + ":", 0) == 0)
                    return std::stol(line.substr(field.size() + 1));
            }
            return -1;
        };
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak is set back to what is held
        const long before = status_kib("VmRSS");
        const bool worked = work();
        const long peak = status_kib("VmHWM");
        const long risen = worked && before >= 0 && peak >= 0 ? peak - before : -1;
        const std::string text = std::to_string(risen);
        (void)!::write(pipe_ends[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char buffer[64];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || text.empty() || text[0] == '-')
        return std::nullopt;
    return static_cast<size_t>(std::stol(text)) * 1024;
}

// Files written by this process may grow to `bytes` at most while it lives (a full disk, for the
// writer): a write beyond fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        handler_ = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved_ {};
    sighandler_t handler_ = SIG_DFL;
};

}  // namespace mailbox_test
