/*
 * Implements the text rules with hand-written ASCII tests, which, unlike std::isdigit and
 * std::toupper, do not depend on the locale. Status numbers and ports are summed digit by digit in
 * 64-bit integers, so a long number cannot overflow before it is clamped or rejected.
 */
#include "mail/mailbox/pop3_protocol.h"

#include <climits>

namespace kestrom {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool IsPop3Error(std::string_view line) {
    if (line.size() < 4) return false;
    return line[0] == '-' && UpperAscii(line[1]) == 'E' && UpperAscii(line[2]) == 'R' &&
           UpperAscii(line[3]) == 'R';
}

Pop3Status ClassifyPop3Status(std::string_view line) {
    if (IsPop3Error(line)) return Pop3Status::Error;
    return line.substr(0, 3) == "+OK" ? Pop3Status::Accepted : Pop3Status::NotAccepted;
}

// Example: for "+OK 12 3.6" with word 3, two blanks are skipped and text is "3.6". Its digits give
// 3, and the first fraction digit is 6, so 4 is returned.
int32_t Pop3StatusNumber(std::string_view line, int word) {
    if (word < 1) return 0;
    size_t begin = 0;
    for (int i = 1; i < word; ++i) {
        const size_t blank = line.find(' ', begin);
        if (blank == std::string_view::npos) return 0;
        begin = blank + 1;
    }
    const std::string_view text = line.substr(begin, line.find(' ', begin) - begin);
    if (text.empty() || !IsDigit(text[0])) return 0;
    int64_t whole = 0;
    size_t at = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        // Once the sum passes INT32_MAX it stops growing, so it stays well inside int64_t until
        // the clamp at the end.
        if (whole <= INT32_MAX) whole = whole * 10 + (text[at] - '0');
    }
    // Only the first fraction digit decides: "2.49" gives 2 and "2.5" gives 3, while a "." with
    // nothing after it is ignored.
    if (at + 1 < text.size() && text[at] == '.' && IsDigit(text[at + 1]) && text[at + 1] >= '5') {
        ++whole;
    }
    return whole > INT32_MAX ? INT32_MAX : static_cast<int32_t>(whole);
}

std::string Pop3Command(std::string_view word, int32_t number, std::string_view tail) {
    std::string command(word);
    if (number >= 0) command.push_back(' ');
    command += std::to_string(number);
    command += tail;
    return command;
}

Pop3ServerAddress ParsePop3Server(std::string_view server) {
    Pop3ServerAddress address;
    const size_t colon = server.find(':');
    address.host = std::string(server.substr(0, colon));
    if (colon == std::string_view::npos) return address;
    std::string_view port_text = server.substr(colon + 1);
    port_text = port_text.substr(0, port_text.find(':'));
    int64_t port = 0;
    for (size_t at = 0; at < port_text.size() && IsDigit(port_text[at]); ++at) {
        port = port * 10 + (port_text[at] - '0');
        // Digits stop at the first non-digit, so "host:110x" gives 110, while "host:70000" keeps
        // the host and gives port -1.
        if (port > 65535) return {address.host, -1};
    }
    address.port = static_cast<int32_t>(port);
    return address;
}

}  // namespace kestrom
