/*
 * Finds a header field by testing each stored line's start without regard to letter case, and
 * decodes one encoded word of a value into bytes. The word's text is either unescaped as Q text or
 * decoded as base64, then the text after the word's close is appended, and UndoEqualsEscapes runs
 * last over the whole result.
 */
#include "mail/mailbox/header_fields.h"

#include "mail/mailbox/base64_decoder.h"
#include "mail/mailbox/mime_rules.h"

namespace kestrom {
namespace {

// Caps the encoded text: a word of 1000 characters decodes only its first 259, so base64 gives at
// most 192 bytes.
constexpr size_t kEncodedTextLimit = 259;

}  // namespace

std::optional<std::string_view> FindHeaderValue(const LineStore& lines, std::string_view prefix) {
    for (const std::string_view line : lines) {
        if (StartsWithAnyCase(line, prefix)) return line.substr(prefix.size());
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
    // Without a close, all of the rest was text, so nothing is appended.
    if (close != std::string_view::npos) {
        const std::string_view after = rest.substr(close + 2);
        decoded.append(after.substr(0, after.find("?=")));
    }
    return UndoEqualsEscapes(decoded);
}

}  // namespace kestrom
