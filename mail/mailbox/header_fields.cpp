#include "mail/mailbox/header_fields.h"

#include "mail/mailbox/base64_decoder.h"

namespace kestrom {
namespace {

constexpr size_t kEncodedTextLimit = 259;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithLowered(std::string_view line, std::string_view lower_prefix) {
    if (line.size() < lower_prefix.size()) return false;
    for (size_t i = 0; i < lower_prefix.size(); ++i) {
        if (LowerAscii(line[i]) != lower_prefix[i]) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Step 6: every "=" with the (up to) two characters after it becomes one character.
std::string UndoEscapes(const std::string& decoded) {
    size_t equals = decoded.find('=');
    if (equals == std::string::npos) return decoded;
    std::string result(decoded, 0, equals);
    while (equals != std::string::npos) {
        const size_t next = decoded.find('=', equals + 1);
        const std::string_view piece = std::string_view(decoded).substr(
            equals + 1, next == std::string::npos ? std::string::npos : next - equals - 1);
        int code = 0;
        const int high = piece.empty() ? -1 : HexDigit(piece[0]);
        if (high >= 0) {
            code = high;
            const int low = piece.size() > 1 ? HexDigit(piece[1]) : -1;
            if (low >= 0) code = code * 16 + low;
        }
        result.push_back(static_cast<char>(code));
        if (piece.size() > 2) result.append(piece.substr(2));
        equals = next;
    }
    return result;
}

}  // namespace

std::optional<std::string_view> FindHeaderValue(const LineStore& lines, std::string_view prefix) {
    for (const std::string_view line : lines) {
        if (StartsWithLowered(line, prefix)) return line.substr(prefix.size());
    }
    return std::nullopt;
}

std::string DecodeHeaderValue(std::string_view value) {
    if (value.substr(0, 2) != "=?") return std::string(value);
    const size_t charset_end = value.find('?', 2);
    if (charset_end == std::string_view::npos) return std::string(value);
    const size_t letter_end = value.find('?', charset_end + 1);
    if (letter_end == std::string_view::npos) return std::string(value);
    const std::string_view letter = value.substr(charset_end + 1, letter_end - charset_end - 1);
    const std::string_view rest = value.substr(letter_end + 1);

    const size_t close = rest.find("?=");
    const std::string_view text = rest.substr(0, close).substr(0, kEncodedTextLimit);
    std::string decoded;
    if (letter == "Q" || letter == "q") {
        decoded.assign(text);
        for (char& c : decoded) {
            if (c == '_') c = ' ';
        }
    } else {
        decoded = Base64Decode(text);
    }
    if (close != std::string_view::npos) {
        const std::string_view after = rest.substr(close + 2);
        decoded.append(after.substr(0, after.find("?=")));
    }
    return UndoEscapes(decoded);
}

}  // namespace kestrom
