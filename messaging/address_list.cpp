#include "messaging/address_list.h"

#include <iconv.h>

#include <cstring>
#include <string_view>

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

// A character set name that can stand in an encoded word: a token of RFC 2047, printable ASCII
// without its especials (nor "*", which starts a language tag).
bool IsCharsetToken(std::string_view name) {
    constexpr std::string_view kEspecials = "()<>@,;:\\\"/[]?.=*";
    if (name.empty()) return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || kEspecials.find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

// Can the name be written in that character set, whole? iconv from UTF-8 tells.
bool CharsetCanEncode(const char* charset, const char* name) {
    iconv_t cd = ::iconv_open(charset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in(name);
    char* in_ptr = in.data();
    size_t in_left = in.size();
    std::string out(in.size() * 4 + 16, '\0');
    char* out_ptr = out.data();
    size_t out_left = out.size();
    const bool whole =
        ::iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1) &&
        ::iconv(cd, nullptr, nullptr, &out_ptr, &out_left) != static_cast<size_t>(-1) &&
        in_left == 0;
    ::iconv_close(cd);
    return whole;
}

// A display name keeps the character set of the encoded word it came from; one whose name is no
// usable character set (a broken "=?utf\xA6-8?q?...?=") would be written under that name with
// raw 8-bit bytes, and the composer refuses such a header. Such a name is written as UTF-8.
void UseAWorkingCharset(InternetAddress* address) {
    const char* charset = internet_address_get_charset(address);
    const char* name = internet_address_get_name(address);
    if (charset == nullptr || name == nullptr) return;
    if (IsCharsetToken(charset) && CharsetCanEncode(charset, name)) return;
    internet_address_set_charset(address, "utf-8");
}

// Appends the mailboxes of `list`; false when one is unusable or the list holds a group (group
// syntax cannot survive the split at ";", so "name:" is taken as a mistake, not an empty group).
bool CollectMailboxes(InternetAddressList* list, std::vector<std::string>& out) {
    int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (!INTERNET_ADDRESS_IS_MAILBOX(address)) return false;
        UseAWorkingCharset(address);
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
