// Fuzz target for the address scanner and the two exports built on it. The input is the text a
// caller hands in; the exports see it up to its first zero byte, as a C caller's text ends there.
// Every answer must match a plain reading of the pattern (the leftmost start from which local-part
// characters, an at sign and domain characters follow, taken as long as possible), and the
// extracted address must be a piece of the input of at most 259 characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "mail/kestrom.h"
#include "mail/text/address_pattern.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "address fuzz: %s\n", what);
    std::abort();
}

bool IsLocal(char c) {
    return std::strchr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/+-", c) &&
           c;
}

bool IsDomain(char c) {
    return std::strchr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-", c) && c;
}

// The match tried from every start in turn; slow and plain on purpose.
std::optional<std::string_view> ReferenceMatch(std::string_view text) {
    for (std::size_t start = 0; start < text.size(); ++start) {
        std::size_t at = start;
        while (at < text.size() && IsLocal(text[at])) ++at;
        if (at == start || at + 1 >= text.size() || text[at] != '@' || !IsDomain(text[at + 1]))
            continue;
        std::size_t end = at + 1;
        while (end < text.size() && IsDomain(text[end])) ++end;
        return text.substr(start, end - start);
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(bytes), size);

    // The scanner on the whole input, zero bytes included.
    const auto expected = ReferenceMatch(input);
    const auto found = kestrom::FindMailAddress(input);
    if (found.has_value() != expected.has_value())
        Fail("scanner and reference disagree on a match");
    if (found) {
        if (found->begin > input.size() || found->length > input.size() - found->begin)
            Fail("span outside the input");
        if (std::string_view(input).substr(found->begin, found->length) != *expected)
            Fail("scanner and reference found different addresses");
    }

    // The exports on the C text.
    const char* text = input.c_str();
    const std::string_view c_text(text);
    const auto c_expected = ReferenceMatch(c_text);
    if (KSVALIDATEMAILADDR(text) != (c_expected ? 1 : 0)) Fail("KSVALIDATEMAILADDR disagrees");
    const char* extracted = KSEXTRACTMAILADDR(text);
    if (extracted == nullptr) Fail("KSEXTRACTMAILADDR returned null");
    const std::string_view address(extracted);
    if (address.size() > 259) Fail("extracted address longer than 259 characters");
    if (c_text.find(address) == std::string_view::npos) Fail("extracted address not in the input");
    const std::string_view want = c_expected ? c_expected->substr(0, 259) : std::string_view();
    if (address != want) Fail("KSEXTRACTMAILADDR returned another address");

    if (KSVALIDATEMAILADDR(nullptr) != 0 || std::strcmp(KSEXTRACTMAILADDR(nullptr), "") != 0)
        Fail("a null text is not taken as empty");
    return 0;
}
