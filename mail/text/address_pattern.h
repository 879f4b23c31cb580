// The library's one address pattern: one or more local-part characters (ASCII letters, digits and
// "._/+-"), an at sign, one or more domain characters (ASCII letters, digits and ".-"), anywhere
// in the text, letter case ignored.
//
// FindMailAddress returns the first address: the first at sign that has a local-part character
// right before it and a domain character right after it, with the longest run of local-part
// characters before it and the longest run of domain characters after it. This is the leftmost,
// then longest, match of the pattern. Nothing else is checked: not the dots, not the lengths, not
// whether the text holds more than one address. Pure; keeps no state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrom {

struct AddressSpan {
    size_t begin = 0;   // offset of the local part's first character
    size_t length = 0;  // local part, at sign and domain
};

[[nodiscard]] std::optional<AddressSpan> FindMailAddress(std::string_view text);

[[nodiscard]] inline bool HoldsMailAddress(std::string_view text) {
    return FindMailAddress(text).has_value();
}

// Why a mail is not sent for its addresses, as the send functions and the mail-list sender report
// it: "Invalid FROM Address: <sender>" and "Invalid TO Address: <recipient>". Empty when the text
// is empty (the default sender, or no To) or holds an address.
[[nodiscard]] std::string SenderRejection(std::string_view sender);
[[nodiscard]] std::string RecipientRejection(std::string_view recipient);

}  // namespace kestrom
