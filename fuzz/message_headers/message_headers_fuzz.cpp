// Fuzz target for the header texts of a message: a message is composed from fuzzed subject,
// addresses, attachment file name, picture reference name and header field, and its bytes are
// read back.
//
// Input: one flags byte, then texts separated by zero bytes (the library hands C texts over, so
// no text holds one): subject, From, Reply-To, To, CC, BCC, attachment file name, picture
// reference name, header field name, header field value. Flags: 1 HTML body, 2 read receipt,
// 4 importance, 8 attachment, 16 picture, 32 header field.
//
// Whatever the setters accept must compose, and the bytes must be 7-bit with CR LF line ends and
// no line over 998 bytes, and the top-level header names must be exactly those the message asks
// for: each once, none added by a text, never a Bcc.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "messaging/address_list.h"
#include "messaging/gmime_support.h"
#include "messaging/header_text.h"
#include "messaging/message.h"
#include "messaging/message_fields.h"
#include "messaging/mime_composer.h"
#include "platform/codepage.h"

namespace {

using messaging::Message;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "message headers fuzz: %s [%.*s]\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

// A private folder for one run's attachment and picture files (their contents are read when
// they are added), removed when the run ends.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fuzz-headers-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // A file of that name (made one the file system can hold), or an empty path.
    std::string MakeFile(std::string name) const {
        for (char& c : name)
            if (c == '/') c = '_';
        if (name.size() > 255) name.resize(255);
        if (name.empty() || name == "." || name == "..") return {};
        const std::string path = (path_ / name).string();
        std::ofstream(path, std::ios::binary) << "content";
        return path;
    }

private:
    std::filesystem::path path_;
};

std::vector<std::string> SplitAtZeros(std::string_view data) {
    std::vector<std::string> parts;
    while (true) {
        const std::size_t zero = data.find('\0');
        parts.emplace_back(data.substr(0, zero));
        if (zero == std::string_view::npos) break;
        data.remove_prefix(zero + 1);
    }
    parts.resize(10);
    return parts;
}

bool HasAddress(std::string_view text) {
    const messaging::ParsedAddresses parsed = messaging::ParseAddressText(text);
    return parsed.status.ok() && !parsed.mailboxes.empty();
}

// Header fields that the MIME library writes as address lists: without an address in the value
// they are left out.
bool IsAddressHeader(std::string_view name) {
    for (const char* known : {"sender", "disposition-notification-to", "resent-from", "resent-to",
                              "resent-cc", "resent-bcc", "resent-reply-to", "resent-sender"})
        if (messaging::EqualsIgnoreCase(name, known)) return true;
    return false;
}

bool NamesAnAddress(std::string_view ansi_value) {
    const std::string utf8 = platform::AnsiToUtf8String(messaging::FoldLineBreaks(ansi_value));
    messaging::GPtr<InternetAddressList> list(internet_address_list_parse(nullptr, utf8.c_str()));
    return list && internet_address_list_length(list.get()) > 0;
}

// Texts that the MIME library cannot fit into lines of 998 bytes, for which composition fails
// with that reason: an address item (name and address) of hundreds of characters, which can hold
// an address or a run of blanks and punctuation that folding keeps whole (real ones are short,
// and SMTP takes no path over 256 bytes), and a picture name whose Content-ID is nearly a line
// long (it must stay one word to match its "cid:" link).
bool HasUnwritableAddress(std::string_view text) {
    for (const std::string& item : messaging::SplitAddressItems(messaging::FoldLineBreaks(text)))
        if (item.size() > 300) return true;
    return false;
}

bool HasUnwritableContentId(std::string_view reference) {
    const std::string id = "<" + std::string(reference) + ">";
    return messaging::EncodeContentId(platform::AnsiToUtf8String(messaging::FoldLineBreaks(id)))
               .size() > 900;
}

bool HasEightBitByte(std::string_view text) {
    for (const unsigned char c : text)
        if (c >= 0x80) return true;
    return false;
}

// The lower-case names of the top-level headers with their counts.
std::map<std::string, int> TopLevelHeaders(const std::string& bytes) {
    std::map<std::string, int> names;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) Fail("header block does not end");
        if (end == at) return names;
        if (bytes[at] != ' ' && bytes[at] != '\t') {
            const std::size_t colon = bytes.find(':', at);
            if (colon == std::string::npos || colon > end)
                Fail("header line without a name", bytes.substr(at, end - at));
            const std::string name = bytes.substr(at, colon - at);
            if (!messaging::IsHeaderName(name)) Fail("bad header name", name);
            ++names[messaging::AsciiLower(name)];
        } else if (at == 0) {
            Fail("message starts with a continuation line");
        }
        at = end + 2;
    }
    Fail("no body after the headers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = bytes[0];
    const std::vector<std::string> text =
        SplitAtZeros(std::string_view(reinterpret_cast<const char*>(bytes) + 1, size - 1));
    const std::string& subject = text[0];
    const std::string& field_name = text[8];
    const std::string& field_value = text[9];

    const ScratchFolder folder;
    Message message;
    std::map<std::string, int> expected{
        {"date", 1}, {"message-id", 1}, {"mime-version", 1}, {"content-type", 1}};
    using Setter = messaging::Status (Message::*)(std::string_view);
    const std::pair<Setter, const char*> address_setters[] = {{&Message::SetFrom, "from"},
                                                              {&Message::SetReplyTo, "reply-to"},
                                                              {&Message::SetTo, "to"},
                                                              {&Message::SetCC, "cc"},
                                                              {&Message::SetBCC, nullptr}};
    for (int i = 0; i < 5; ++i) {
        const auto& [setter, header] = address_setters[i];
        if ((message.*setter)(text[1 + i]).ok() && header && HasAddress(text[1 + i]))
            expected[header] = 1;
    }
    if (!message.SetSubject(subject).ok()) Fail("subject refused");
    if (!subject.empty()) expected["subject"] = 1;
    if (!((flags & 1) ? message.SetHTMLBody("<p>Hello</p>") : message.SetTextBody("Hello")).ok())
        Fail("body refused");
    if (flags & 4) {
        if (!message.GetFields().SetItem(messaging::kImportanceField, 2).ok())
            Fail("importance refused");
        ++expected["importance"];
    }
    bool notification_field = false;
    bool address_field = false, address_field_8bit = false;
    if (flags & 32) {
        // Names beyond a line's length cannot be written; real header names are short.
        const std::string name = field_name.substr(0, 76);
        if (message.GetFields()
                .SetItem(std::string(messaging::kMailHeaderPrefix) + name, field_value)
                .ok()) {
            if (!IsAddressHeader(name) || NamesAnAddress(field_value))
                ++expected[messaging::AsciiLower(name)];
            notification_field = messaging::EqualsIgnoreCase(name, "disposition-notification-to");
            address_field = IsAddressHeader(name);
            address_field_8bit = address_field && HasEightBitByte(field_value);
        }
    }
    if (!message.GetFields().Update().ok()) Fail("fields refused");
    if (flags & 2) {
        if (!message.SetMDNRequested(1).ok()) Fail("read receipt refused");
        const std::string& to = message.ReplyTo().empty() ? message.From() : message.ReplyTo();
        if (!notification_field && NamesAnAddress(to)) ++expected["disposition-notification-to"];
    }
    if (flags & 8) {
        const std::string path = folder.MakeFile(text[6]);
        if (!path.empty() && !message.AddAttachment(path).ok()) Fail("attachment refused", path);
    }
    if (flags & 16) {
        const std::string path = folder.MakeFile("picture.png");
        if (!message.AddRelatedBodyPart(path, text[7], messaging::kRefTypeId).status.ok())
            Fail("picture refused", text[7]);
    }

    std::string composed;
    const messaging::Status status = message.Compose(composed);
    if (!status.ok()) {
        bool unwritable = false;
        for (const std::string* address :
             {&message.From(), &message.ReplyTo(), &message.To(), &message.CC()})
            unwritable = unwritable || HasUnwritableAddress(*address);
        unwritable = unwritable || ((flags & 16) && HasUnwritableContentId(text[7]));
        // An address header field is written as given, and a non-ASCII address cannot be (the
        // address setters refuse one for that reason).
        if (address_field_8bit && status.description().find("7-bit") != std::string::npos) return 0;
        unwritable = unwritable || (address_field && HasUnwritableAddress(field_value));
        if (unwritable && status.description().find("longer than 998") != std::string::npos)
            return 0;
        Fail("composition failed", status.description());
    }
    if (const std::string fault = messaging::CheckMessageLines(composed); !fault.empty())
        Fail("badly framed message", fault);

    std::map<std::string, int> found = TopLevelHeaders(composed);
    found.erase("content-transfer-encoding");  // present or not, as the body's encoding needs
    if (found != expected) {
        std::string names;
        for (const auto& [name, count] : found) names += name + "=" + std::to_string(count) + " ";
        names += "/ expected ";
        for (const auto& [name, count] : expected)
            names += name + "=" + std::to_string(count) + " ";
        Fail("top-level headers differ", names);
    }
    return 0;
}
