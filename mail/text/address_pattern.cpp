/*
 * Finds the first mail address in a text: it scans for an at sign with a valid character on each
 * side, then widens to the longest runs around it. The two rejection builders use that test to
 * word their errors.
 */
#include "mail/text/address_pattern.h"

namespace kestrom {
namespace {

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsLocalPartChar(char c) {
    return IsAsciiAlnum(c) || c == '.' || c == '_' || c == '/' || c == '+' || c == '-';
}

bool IsDomainChar(char c) {
    return IsAsciiAlnum(c) || c == '.' || c == '-';
}

}  // namespace

std::optional<AddressSpan> FindMailAddress(std::string_view text) {
    // The scan starts at 1 and stops before the last character, because an at sign needs a
    // neighbour on each side, so a text shorter than three characters finds nothing.
    for (size_t at = 1; at + 1 < text.size(); ++at) {
        if (text[at] != '@' || !IsLocalPartChar(text[at - 1]) || !IsDomainChar(text[at + 1])) {
            continue;
        }
        size_t begin = at;
        while (begin > 0 && IsLocalPartChar(text[begin - 1])) --begin;
        size_t end = at + 1;
        while (end < text.size() && IsDomainChar(text[end])) ++end;
        return AddressSpan{begin, end - begin};
    }
    return std::nullopt;
}

std::string SenderRejection(std::string_view sender) {
    if (sender.empty() || HoldsMailAddress(sender)) return std::string();
    return "Invalid FROM Address: " + std::string(sender);
}

std::string RecipientRejection(std::string_view recipient) {
    if (recipient.empty() || HoldsMailAddress(recipient)) return std::string();
    return "Invalid TO Address: " + std::string(recipient);
}

}  // namespace kestrom
