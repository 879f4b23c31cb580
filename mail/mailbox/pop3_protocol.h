// The POP3 client's rules over texts, without any connection: how a status line is judged, how
// the numbers of STAT and LIST are read, how commands are written, how the server text of the
// settings gives a host and a port, and how a reply line loses its stuffed dot. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrom {

// A line that begins with "-ERR" in any mix of case.
[[nodiscard]] bool IsPop3Error(std::string_view line);

// How a command's status line is judged: "-ERR" in any case is an error, "+OK" in exactly this
// case is accepted, anything else ("+ok", "", a greeting of another protocol) is not accepted.
enum class Pop3Status { Accepted, NotAccepted, Error };
[[nodiscard]] Pop3Status ClassifyPop3Status(std::string_view line);

// The number at the start of the status line's word `word` (1 is "+OK"), the words being cut at
// every single blank so two blanks in a row enclose an empty word. Read as a decimal with an
// optional fraction and rounded half away from zero; a word that is missing, empty or does not
// begin with a digit gives 0, and a number beyond the 32-bit range gives INT32_MAX.
[[nodiscard]] int32_t Pop3StatusNumber(std::string_view line, int word);

// A command with a message number: "DELE 7", "DELE 0", "DELE-1" (no blank before a minus sign).
// `tail` follows the number as it is (" 0" for TOP).
[[nodiscard]] std::string Pop3Command(std::string_view word, int32_t number,
                                      std::string_view tail = {});

// The server text of the settings split into host and port. The host is the text before the first
// ":" (all of it without one). The port text runs from after that ":" to the next ":" or the end;
// the decimal number at its start is the port when it is greater than 0. port is 0 when there is
// no such number (the "pop3" service's port is used then), and -1 when the number is greater
// than 65535, which no port can be.
struct Pop3ServerAddress {
    std::string host;
    int32_t port = 0;
};
[[nodiscard]] Pop3ServerAddress ParsePop3Server(std::string_view server);

// The reply terminator: a line that is exactly ".".
[[nodiscard]] inline bool IsPop3Terminator(std::string_view line) {
    return line == ".";
}
// A reply line as stored: a line that begins with ".." loses its first ".".
[[nodiscard]] inline std::string_view UnstuffPop3Line(std::string_view line) {
    return line.substr(0, 2) == ".." ? line.substr(1) : line;
}

}  // namespace kestrom
