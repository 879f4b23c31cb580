/*
 * Text helpers for header values: folding line breaks, capping runs of blanks, normalising line
 * ends, splitting address lists, checking header names, comparing ASCII without case and escaping
 * Content-IDs. Utf8EncodedWords uses a local base64 encoder to cut UTF-8 text into RFC 2047 words
 * at character boundaries. Every function is a pure transform of its argument.
 */
#include "messaging/header_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace messaging {

std::string FoldLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_break = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            // A run of breaks yields one blank, so "a\r\n\r\nb" becomes "a b".
            if (!in_break) out += ' ';
            in_break = true;
        } else {
            out += c;
            in_break = false;
        }
    }
    return out;
}

std::string LimitBlankRuns(std::string_view text, std::size_t longest) {
    std::string out;
    out.reserve(text.size());
    std::size_t run = 0;
    for (char c : text) {
        // The counter resets on any other character; with longest 2, "a    b" keeps two blanks and
        // becomes "a  b".
        run = (c == ' ' || c == '\t') ? run + 1 : 0;
        if (run <= longest) out += c;
    }
    return out;
}

namespace {

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes form 24 bits, read as four 6-bit digits, and a short last group is padded
        // with "=", so "M" gives "TQ==".
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[group >> 18];
        out += kDigits[(group >> 12) & 0x3F];
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 0x3F] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 0x3F] : '=';
    }
    return out;
}

}  // namespace

std::string Utf8EncodedWords(std::string_view utf8) {
    // "=?utf-8?B?" and "?=" leave 63 characters of base64 in 75: 45 bytes of text.
    constexpr std::size_t kBytesPerWord = 45;
    std::string out;
    while (!utf8.empty()) {
        std::size_t take = std::min(kBytesPerWord, utf8.size());
        // Back off to the start of a character (never past the whole word: a stray continuation
        // byte is then cut where it stands).
        std::size_t cut = take;
        auto continues = [&](std::size_t at) {
            return (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80;
        };
        while (cut > 0 && cut < utf8.size() && continues(cut)) --cut;
        // The cut reaches 0 only when bytes 1 up to the limit are all continuation bytes; then the
        // full 45 bytes are taken, so the loop still advances.
        if (cut > 0) take = cut;
        // Every word after the first begins on a folded line, an LF followed by a blank.
        if (!out.empty()) out += "\n ";
        out += "=?utf-8?B?" + Base64(utf8.substr(0, take)) + "?=";
        utf8.remove_prefix(take);
    }
    return out;
}

std::string NormalizeLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += '\n';
            // A CR followed by an LF consumes both, so "a\r\nb\rc" becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

std::string Trimmed(std::string_view item) {
    std::size_t begin = item.find_first_not_of(" \t");
    // An item made only of blanks and tabs trims to empty, and the split then drops it.
    if (begin == std::string_view::npos) return {};
    std::size_t end = item.find_last_not_of(" \t");
    return std::string(item.substr(begin, end - begin + 1));
}

}  // namespace

std::vector<std::string> SplitAddressItems(std::string_view text) {
    std::vector<std::string> items;
    bool quoted = false;
    int comment_depth = 0;
    bool angle = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Escapes count only inside quotes or comments; the skipped character may be a quote or a
        // parenthesis that would otherwise close them.
        if ((quoted || comment_depth > 0) && c == '\\') {
            ++i;  // the escaped character cannot end anything
            continue;
        }
        if (quoted) {
            if (c == '"') quoted = false;
        } else if (comment_depth > 0) {
            // Comments nest, so "(a (b) c)" stays one comment until the depth returns to zero.
            if (c == '(') ++comment_depth;
            if (c == ')') --comment_depth;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            comment_depth = 1;
        } else if (c == '<') {
            // Commas and semicolons inside angle brackets do not split, but quotes and comments
            // are still tracked there.
            angle = true;
        } else if (c == '>') {
            angle = false;
        } else if (!angle && (c == ';' || c == ',')) {
            std::string item = Trimmed(text.substr(start, i - start));
            if (!item.empty()) items.push_back(std::move(item));
            start = i + 1;
        }
    }
    // When the text ends in a separator, start equals the size, so the last piece is empty and is
    // dropped.
    std::string last = Trimmed(text.substr(start < text.size() ? start : text.size()));
    if (!last.empty()) items.push_back(std::move(last));
    return items;
}

bool IsHeaderName(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        // Bytes are read as unsigned, so any byte of 0x80 or above is refused, along with
        // controls, the blank and ":".
        if (c <= 0x20 || c >= 0x7f || c == ':') return false;
    }
    return true;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Texts of different lengths fail before either one is lowered.
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::string EncodeContentId(std::string_view utf8) {
    std::string out;
    for (unsigned char c : utf8) {
        if (c < 0x20 || c >= 0x7f) {
            char hex[4];
            // Each byte outside printable ASCII becomes three characters, which hex holds with its
            // terminating zero, so the UTF-8 "é" (C3 A9) becomes "%C3%A9".
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace messaging
