#include "mail/mailbox/base64_decoder.h"

#include <array>
#include <cstdint>

namespace kestrom {
namespace {

constexpr int8_t kSkip = -1;  // CR, LF
constexpr int8_t kEnd = -2;   // anything outside the alphabet
constexpr int8_t kPad = 64;   // "="

constexpr std::array<int8_t, 256> MakeValues() {
    std::array<int8_t, 256> values{};
    for (auto& value : values) value = kEnd;
    for (int i = 0; i < 26; ++i) {
        values['A' + i] = static_cast<int8_t>(i);
        values['a' + i] = static_cast<int8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<int8_t>(52 + i);
    values['+'] = 62;
    values['/'] = 63;
    values['='] = kPad;
    values['\r'] = kSkip;
    values['\n'] = kSkip;
    return values;
}

constexpr std::array<int8_t, 256> kValues = MakeValues();

// Walks the text once. Without `out` it only counts; with it, it writes the bytes it counts.
size_t Decode(std::string_view text, char* out) {
    size_t written = 0;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    // Groups of four alphabet characters (no pad, no line end) are the common case: three bytes
    // each, taken four characters at a time. Anything else goes the character-by-character way.
    while (end - at >= 4) {
        const auto a = static_cast<uint8_t>(kValues[at[0]]);
        const auto b = static_cast<uint8_t>(kValues[at[1]]);
        const auto c = static_cast<uint8_t>(kValues[at[2]]);
        const auto d = static_cast<uint8_t>(kValues[at[3]]);
        if (((a | b | c | d) & 0xC0) != 0) break;  // a pad, a line end or the end of the text
        if (out) {
            const uint32_t bits =
                (uint32_t{a} << 18) | (uint32_t{b} << 12) | (uint32_t{c} << 6) | d;
            out[written] = static_cast<char>(bits >> 16);
            out[written + 1] = static_cast<char>((bits >> 8) & 0xFF);
            out[written + 2] = static_cast<char>(bits & 0xFF);
        }
        written += 3;
        at += 4;
    }
    int8_t group[4];
    int filled = 0;
    for (; at != end; ++at) {
        const int8_t value = kValues[*at];
        if (value == kSkip) continue;
        if (value == kEnd) break;
        group[filled++] = value;
        if (filled < 4) continue;
        filled = 0;
        if (group[0] == kPad || group[1] == kPad) break;
        const uint32_t bits = (static_cast<uint32_t>(group[0]) << 18) |
                              (static_cast<uint32_t>(group[1]) << 12) |
                              (static_cast<uint32_t>(group[2] == kPad ? 0 : group[2]) << 6) |
                              static_cast<uint32_t>(group[3] == kPad ? 0 : group[3]);
        const size_t bytes = group[2] == kPad ? 1 : group[3] == kPad ? 2 : 3;
        if (out) {
            out[written] = static_cast<char>(bits >> 16);
            if (bytes > 1) out[written + 1] = static_cast<char>((bits >> 8) & 0xFF);
            if (bytes > 2) out[written + 2] = static_cast<char>(bits & 0xFF);
        }
        written += bytes;
        if (bytes < 3) break;
    }
    return written;
}

}  // namespace

std::string Base64Decode(std::string_view text) {
    std::string decoded(Decode(text, nullptr), '\0');
    if (!decoded.empty()) Decode(text, decoded.data());
    return decoded;
}

size_t Base64DecodedSize(std::string_view text) {
    return Decode(text, nullptr);
}

size_t Base64DecodeInto(std::string_view text, char* out) {
    return Decode(text, out);
}

}  // namespace kestrom
