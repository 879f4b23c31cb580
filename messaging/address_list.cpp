#include "messaging/address_list.h"

#include <cstring>

#include "messaging/header_text.h"
#include "platform/codepage.h"

namespace messaging {
namespace {

bool EnvelopeSafe(const char* address) {
    if (address == nullptr || *address == '\0') return false;
    for (const char* p = address; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // Non-ASCII addresses would need SMTPUTF8 and 8-bit headers; neither is used here.
        if (c <= 0x20 || c >= 0x7f || c == '<' || c == '>') return false;
    }
    // A local part and a domain: a bare word such as the "Smith" of "Smith, John <john@x.example>"
    // is a name, and a server would take it for a mailbox of its own or refuse the whole mail.
    const char* at = std::strrchr(address, '@');
    return at != nullptr && at != address && at[1] != '\0';
}

// Appends the mailboxes of `list`; false when one is unusable or the list holds a group (group
// syntax cannot survive the split at ";", so "name:" is taken as a mistake, not an empty group).
bool CollectMailboxes(InternetAddressList* list, std::vector<std::string>& out) {
    int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (!INTERNET_ADDRESS_IS_MAILBOX(address)) return false;
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        if (!EnvelopeSafe(addr)) return false;
        out.emplace_back(addr);
    }
    return true;
}

}  // namespace

ParsedAddresses ParseAddressText(std::string_view ansi_text) {
    EnsureGMimeReady();
    ParsedAddresses result;
    result.list.reset(internet_address_list_new());
    std::string utf8 = platform::AnsiToUtf8String(FoldLineBreaks(ansi_text));
    for (const std::string& item : SplitAddressItems(utf8)) {
        GPtr<InternetAddressList> parsed(internet_address_list_parse(nullptr, item.c_str()));
        std::size_t before = result.mailboxes.size();
        if (!parsed || !CollectMailboxes(parsed.get(), result.mailboxes) ||
            result.mailboxes.size() == before) {
            result.status = Status::Failure("Invalid e-mail address: " + item);
            result.mailboxes.clear();
            return result;
        }
        internet_address_list_append(result.list.get(), parsed.get());
    }
    return result;
}

}  // namespace messaging
