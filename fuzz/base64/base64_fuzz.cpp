// Fuzz target for the base64 decoder. The input is decoded as a text, and is also encoded (with
// line breaks and a chosen ending) and decoded back.
//
// Checked: decoding the input gives what a plain reading gives (take the characters in order,
// CR and LF skipped, stop at a character outside the alphabet, four at a time, a group with "="
// third or fourth gives one or two bytes and ends, "=" first or second ends, an unfinished group
// gives nothing); encoded bytes come back unchanged whatever the line breaks; a text followed by
// a blank and more gives what the text alone gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mailbox/base64_decoder.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "base64 fuzz: %s\n", what);
    std::abort();
}

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Reference(std::string_view text) {
    std::vector<int> values;
    for (const char c : text) {
        if (c == '\r' || c == '\n') continue;
        if (c == '=') {
            values.push_back(-1);
            continue;
        }
        const size_t value = kAlphabet.find(c);
        if (c == '\0' || value == std::string_view::npos) break;
        values.push_back(static_cast<int>(value));
    }
    std::string out;
    for (size_t g = 0; g + 4 <= values.size(); g += 4) {
        const int a = values[g], b = values[g + 1], c = values[g + 2], d = values[g + 3];
        if (a < 0 || b < 0) break;
        out.push_back(static_cast<char>((a << 2) | (b >> 4)));
        if (c < 0) break;
        out.push_back(static_cast<char>(((b & 15) << 4) | (c >> 2)));
        if (d < 0) break;
        out.push_back(static_cast<char>(((c & 3) << 6) | d));
    }
    return out;
}

std::string Encode(std::string_view bytes, size_t line_length, std::string_view line_end) {
    std::string text;
    size_t on_line = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t bits = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (n > 1) bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (n > 2) bits |= static_cast<unsigned char>(bytes[i + 2]);
        for (size_t k = 0; k < 4; ++k) {
            text.push_back(k <= n ? kAlphabet[(bits >> (18 - 6 * k)) & 63] : '=');
            if (++on_line == line_length) {
                text += line_end;
                on_line = 0;
            }
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string decoded = kestrom::Base64Decode(input);
    if (decoded != Reference(input)) Fail("decoding differs from the plain reading");
    if (decoded.size() > input.size() / 4 * 3) Fail("more bytes than four characters give");

    const size_t line_length = size > 0 ? (data[0] % 80) + 1 : 76;
    const std::string_view line_end = size > 1 && (data[1] & 1) ? "\n" : "\r\n";
    const std::string encoded = Encode(input, line_length, line_end);
    if (kestrom::Base64Decode(encoded) != input) Fail("encoded bytes do not come back");
    if (kestrom::Base64Decode(encoded + " " + encoded) != input) Fail("a blank does not end it");
    return 0;
}
