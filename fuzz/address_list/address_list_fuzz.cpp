// Fuzz target for the address texts of a message (From, To, CC, ...). The input is an ANSI
// address text as a caller sets it.
//
// The split must cut the text into its items and gaps exactly: every item trimmed and non-empty,
// the text between items only blanks, tabs and separators, and an item split again gives itself.
// The parse must either fail with its message and no mailboxes, or give envelope mailboxes, each
// a local part, "@" and a domain, that an SMTP command line can carry, and a header list whose
// encoded form has no line break and no 8-bit byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "messaging/address_list.h"
#include "messaging/gmime_support.h"
#include "messaging/header_text.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "address list fuzz: %s [%.*s]\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

bool IsGap(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';';
}

void CheckSplit(std::string_view text) {
    const std::vector<std::string> items = messaging::SplitAddressItems(text);
    std::size_t pos = 0;
    for (const std::string& item : items) {
        if (item.empty()) Fail("empty item");
        if (item.front() == ' ' || item.front() == '\t' || item.back() == ' ' ||
            item.back() == '\t')
            Fail("item not trimmed", item);
        const std::size_t at = text.find(item, pos);
        if (at == std::string_view::npos) Fail("item not found in order", item);
        for (std::size_t i = pos; i < at; ++i)
            if (!IsGap(text[i])) Fail("text lost between items", text.substr(pos, at - pos));
        pos = at + item.size();
        const std::vector<std::string> again = messaging::SplitAddressItems(item);
        if (again.size() != 1 || again.front() != item) Fail("an item splits again", item);
    }
    for (std::size_t i = pos; i < text.size(); ++i)
        if (!IsGap(text[i])) Fail("text lost after the last item", text.substr(pos));
}

void CheckParse(std::string_view text) {
    const messaging::ParsedAddresses parsed = messaging::ParseAddressText(text);
    if (!parsed.status) {
        if (!parsed.mailboxes.empty()) Fail("mailboxes left after a failure");
        if (parsed.status.description().rfind("Invalid e-mail address: ", 0) != 0)
            Fail("failure without its message", parsed.status.description());
        return;
    }
    if (!parsed.list) Fail("no list on success");
    const int count = internet_address_list_length(parsed.list.get());
    if (count < 0 || static_cast<std::size_t>(count) != parsed.mailboxes.size())
        Fail("header list and envelope differ in size");
    const std::size_t items = messaging::SplitAddressItems(messaging::FoldLineBreaks(text)).size();
    if (parsed.mailboxes.size() < items) Fail("an item gave no mailbox");
    for (const std::string& mailbox : parsed.mailboxes) {
        if (mailbox.empty()) Fail("empty mailbox");
        for (const unsigned char c : mailbox)
            if (c <= 0x20 || c >= 0x7f || c == '<' || c == '>')
                Fail("mailbox unfit for SMTP", mailbox);
        const std::size_t at = mailbox.rfind('@');
        if (at == std::string::npos || at == 0 || at + 1 == mailbox.size())
            Fail("mailbox without a local part, @ and domain", mailbox);
    }
    char* encoded = internet_address_list_to_string(parsed.list.get(), nullptr, TRUE);
    const std::string header = encoded ? encoded : "";
    g_free(encoded);
    for (const unsigned char c : header)
        if (c == '\r' || c == '\n' || c == 0 || c >= 0x80)
            Fail("encoded list unfit for a header", header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    CheckSplit(text);
    // The library hands C texts in: no zero bytes.
    CheckParse(text.substr(0, text.find('\0')));
    return 0;
}
