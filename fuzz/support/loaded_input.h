// A fuzz input made into a loaded message the two ways the mail library makes one: as the server's
// lines of a whole-message load (cut at LF; boundaries and part starts found by the message's own
// rules), and as the lines of a message file (cut as MessageFileLines cuts them; every line that
// begins with "--" a part start).
#pragma once

#include <string_view>
#include <vector>

#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/message_file.h"

namespace fuzz_support {

// An empty input is one empty line.
inline void LoadAsServerLines(std::string_view input, kestrom::LoadedMessage& message) {
    for (size_t at = 0; at <= input.size();) {
        const size_t lf = input.find('\n', at);
        message.AppendMessageLine(
            input.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at));
        if (lf == std::string_view::npos) break;
        at = lf + 1;
    }
}

inline void LoadAsFileLines(const std::vector<std::string_view>& lines,
                            kestrom::LoadedMessage& message) {
    for (const std::string_view line : lines) {
        message.message_lines.Append(line);
        if (line.substr(0, 2) == "--") message.part_starts.Append(message.message_lines.Count());
    }
}

// Loads the input both ways, each into a message of its own, and hands each to `check`.
template <typename Check>
void CheckBothLoads(std::string_view input, Check check) {
    kestrom::LoadedMessage from_server;
    LoadAsServerLines(input, from_server);
    check(from_server);

    kestrom::LoadedMessage from_file;
    LoadAsFileLines(kestrom::MessageFileLines(input), from_file);
    check(from_file);
}

}  // namespace fuzz_support
