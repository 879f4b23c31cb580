/*
 * Two byte rules on ASCII only. LowerAscii folds just A to Z and leaves every other byte as it is.
 * HexDigit gives -1 for any byte that is no hexadecimal digit, so a caller can tell a digit from
 * the rest.
 */
#include "mail/mailbox/mime_rules.h"

namespace kestrom {
namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool StartsWithAnyCase(std::string_view line, std::string_view lower_prefix) {
    if (line.size() < lower_prefix.size()) return false;
    for (size_t i = 0; i < lower_prefix.size(); ++i) {
        if (LowerAscii(line[i]) != lower_prefix[i]) return false;
    }
    return true;
}

std::string UndoEqualsEscapes(std::string_view text) {
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) return std::string(text);
    std::string result(text.substr(0, equals));
    // Each "=" turns at most three bytes into one, so the result is never longer than the text.
    result.reserve(text.size());
    while (equals != std::string_view::npos) {
        const size_t next = text.find('=', equals + 1);
        const std::string_view piece =
            text.substr(equals + 1, next == std::string_view::npos ? std::string_view::npos
                                                                   : next - equals - 1);
        int code = 0;
        const int high = piece.empty() ? -1 : HexDigit(piece[0]);
        if (high >= 0) {
            code = high;
            const int low = piece.size() > 1 ? HexDigit(piece[1]) : -1;
            // Example "A=41B": the piece after "=" is "41B", the code becomes 4*16+1 = 65, which
            // gives "A", and "B" is appended, so the result is "AAB".
            if (low >= 0) code = code * 16 + low;
        }
        result.push_back(static_cast<char>(code));
        if (piece.size() > 2) result.append(piece.substr(2));
        equals = next;
    }
    return result;
}

}  // namespace kestrom
