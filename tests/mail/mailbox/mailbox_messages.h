// Helpers of the loaded-message tests: a message made from lines the way a whole-message load from
// the server makes it (boundaries and their part starts) or the way a message file import does
// (every line beginning with "--" a part start).
#pragma once

#include <signal.h>
#include <sys/resource.h>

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

// What the loaded message's lists hold in memory.
inline size_t LoadedBytes(const kestrom::LoadedMessage& message) {
    return message.header_lines.AllocatedBytes() + message.message_lines.AllocatedBytes() +
           message.boundaries.AllocatedBytes() + message.part_starts.AllocatedBytes();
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
