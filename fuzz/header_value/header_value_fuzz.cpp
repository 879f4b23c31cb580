// Fuzz target for the header fields of the loaded message. The input is taken as header lines
// (cut at LF) for the five getters' prefixes, and whole as one value for the decoder.
//
// Checked: a value that does not begin with "=?" comes back unchanged; a decoded value is never
// longer than the value; a value that is one encoded word of base64 text made from the input
// decodes to the input when the input holds no "="; the field found is the rest of the first
// line that begins with the prefix in any case.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mail/mailbox/header_fields.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "header value fuzz: %s\n", what);
    std::abort();
}

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Encode(std::string_view bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t bits = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (n > 1) bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (n > 2) bits |= static_cast<unsigned char>(bytes[i + 2]);
        for (size_t k = 0; k < 4; ++k)
            text.push_back(k <= n ? kAlphabet[(bits >> (18 - 6 * k)) & 63] : '=');
    }
    return text;
}

bool StartsWithAnyCase(std::string_view line, std::string_view lower) {
    if (line.size() < lower.size()) return false;
    for (size_t i = 0; i < lower.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string decoded = kestrom::DecodeHeaderValue(input);
    if (input.substr(0, 2) != "=?" && decoded != input) Fail("a plain value was changed");
    if (decoded.size() > input.size()) Fail("the decoded value is longer than the value");

    // 192 bytes give 256 base64 characters, within the 259 that the decoder reads.
    const std::string_view bytes = input.substr(0, 192);
    if (bytes.find('=') == std::string_view::npos) {
        if (kestrom::DecodeHeaderValue("=?utf-8?B?" + Encode(bytes) + "?=") != bytes) {
            Fail("an encoded word does not decode to its bytes");
        }
    }

    kestrom::LineStore lines;
    for (size_t at = 0; at <= input.size();) {
        const size_t lf = input.find('\n', at);
        lines.Append(
            input.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at));
        if (lf == std::string_view::npos) break;
        at = lf + 1;
    }
    for (const std::string_view prefix :
         {"date:", "from:", "subject:", "return-path:", "message-id:"}) {
        std::optional<std::string_view> expected;
        for (const std::string_view line : lines) {
            if (StartsWithAnyCase(line, prefix)) {
                expected = line.substr(prefix.size());
                break;
            }
        }
        const auto found = kestrom::FindHeaderValue(lines, prefix);
        if (found.has_value() != expected.has_value() || (found && *found != *expected)) {
            Fail("the field found differs from the first line with the prefix");
        }
        if (found) (void)kestrom::DecodeHeaderValue(*found);
    }
    return 0;
}
