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

// For the four places of a group: each alphabet character's value already shifted to its place,
// and kNotPlain for any other character (pad, line end, anything outside the alphabet), so that
// one OR of four look-ups gives a group's 24 bits or says it needs the careful way.
constexpr uint32_t kNotPlain = 0x80000000u;

constexpr std::array<std::array<uint32_t, 256>, 4> MakeShifted() {
    std::array<std::array<uint32_t, 256>, 4> shifted{};
    for (int place = 0; place < 4; ++place) {
        for (int c = 0; c < 256; ++c) {
            const int8_t value = kValues[static_cast<size_t>(c)];
            shifted[static_cast<size_t>(place)][static_cast<size_t>(c)] =
                value >= 0 && value < 64 ? static_cast<uint32_t>(value) << (18 - 6 * place)
                                         : kNotPlain;
        }
    }
    return shifted;
}

constexpr std::array<std::array<uint32_t, 256>, 4> kShifted = MakeShifted();

// Walks the text once. Without `out` it only counts; with it, it writes the bytes it counts.
template <bool kWrite>
size_t Decode(std::string_view text, char* out) {
    size_t written = 0;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    // Groups of four alphabet characters (no pad, no line end) are the common case: three bytes
    // each, taken four characters at a time. Anything else goes the character-by-character way.
    while (end - at >= 4) {
        const uint32_t bits =
            kShifted[0][at[0]] | kShifted[1][at[1]] | kShifted[2][at[2]] | kShifted[3][at[3]];
        if ((bits & kNotPlain) != 0) break;  // a pad, a line end or the end of the text
        if constexpr (kWrite) {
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
        if constexpr (kWrite) {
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
    std::string decoded(Decode<false>(text, nullptr), '\0');
    if (!decoded.empty()) Decode<true>(text, decoded.data());
    return decoded;
}

size_t Base64DecodedSize(std::string_view text) {
    return Decode<false>(text, nullptr);
}

size_t Base64DecodeInto(std::string_view text, char* out) {
    return Decode<true>(text, out);
}

}  // namespace kestrom
