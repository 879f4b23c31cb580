// KSVALIDATEMAILADDR and KSEXTRACTMAILADDR: the address pattern for callers.
#include "mail/kestrom.h"
#include "mail/text/address_pattern.h"
#include "mail/text_results.h"

namespace {

// The extracted address: its first 259 characters.
kestrom::ResultText<260> extracted_address;

}  // namespace

KS_EXPORT int32_t KSVALIDATEMAILADDR(const char* text) {
    return kestrom::HoldsMailAddress(kestrom::TextArg(text)) ? 1 : 0;
}

KS_EXPORT const char* KSEXTRACTMAILADDR(const char* text) {
    const std::string_view value = kestrom::TextArg(text);
    const auto found = kestrom::FindMailAddress(value);
    return extracted_address.Set(found ? value.substr(found->begin, found->length)
                                       : std::string_view());
}
