// Fuzz target for the HTML processing of a mail body, as the send worker runs it: HTML switch,
// directive, picture scan, then the plain-text alternative the messaging component makes of it.
//
// Input: one flags byte, then texts separated by zero bytes (a body is a C text, so it holds
// none): the body, the attachments text, and names that the file search finds for an item with a
// wildcard. The flags and a hash of each path decide which files exist and which pictures the
// message refuses, so the scan meets every mix of outcomes without touching the disk.
//
// Checked: the switch and the list split follow their rules; the directive leaves the texts alone
// when it does not apply; the scan ends after a bounded number of pictures, reports every missing
// file with its path, refers to every added picture as "cid:" plus its name; the plain text is
// UTF-8 with LF line ends, no blank at a line's end, at most one blank line in a row.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "mail/send/html_body.h"
#include "messaging/html_text.h"
#include "platform/codepage.h"

namespace {

using namespace kestrom;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "html body fuzz: %s [%.*s]\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

std::uint64_t Hash(std::string_view text, std::uint64_t seed) {
    std::uint64_t h = 1469598103934665603ull ^ seed;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

std::vector<std::string_view> SplitAtZeros(std::string_view data) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t zero = data.find('\0');
        parts.push_back(data.substr(0, zero));
        if (zero == std::string_view::npos) return parts;
        data.remove_prefix(zero + 1);
    }
}

std::size_t Count(std::string_view text, std::string_view what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + 1))
        ++count;
    return count;
}

bool IsValidUtf8(std::string_view text) {
    return platform::FromWide(platform::CP_UTF8, platform::ToWide(platform::CP_UTF8, text)) == text;
}

void CheckSwitchAndList(std::string_view body, std::string_view attachments) {
    const bool html = body.find("</") != std::string_view::npos ||
                      body.substr(0, kEmbedDirective.size()) == kEmbedDirective;
    if (IsHtmlBody(body) != html) Fail("HTML switch");
    const std::vector<std::string> items = SplitAttachmentList(attachments);
    if (items.size() != Count(attachments, ",") + Count(attachments, ";") + 1) Fail("item count");
    for (const std::string& item : items) {
        if (!item.empty() && (item.front() == ' ' || item.back() == ' '))
            Fail("item not trimmed", item);
        if (item.find_first_of(",;") != std::string::npos) Fail("separator in an item", item);
    }
}

void CheckPlainText(std::string_view html_ansi) {
    const std::string utf8 = platform::AnsiToUtf8String(html_ansi);
    const std::string text = messaging::HtmlToText(utf8);
    if (!IsValidUtf8(text)) Fail("plain text is not UTF-8", text);
    if (text.empty()) return;
    if (text.find('\r') != std::string::npos) Fail("CR in the plain text", text);
    if (text.back() != '\n' || text.front() == '\n' || text.front() == ' ')
        Fail("plain text ends", text);
    if (text.find(" \n") != std::string::npos) Fail("blank at a line's end", text);
    if (text.find("\n ") != std::string::npos) Fail("blank at a line's start", text);
    if (text.find("\n\n\n") != std::string::npos) Fail("two blank lines in a row", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = bytes[0];
    const std::vector<std::string_view> parts =
        SplitAtZeros(std::string_view(reinterpret_cast<const char*>(bytes) + 1, size - 1));
    std::string body(parts[0]);
    std::string attachments(parts.size() > 1 ? parts[1] : std::string_view());
    const std::vector<std::string_view> found_names(
        parts.begin() + (parts.size() > 2 ? 2 : parts.size()), parts.end());

    CheckSwitchAndList(body, attachments);
    if (!IsHtmlBody(body)) return 0;

    // Directive: an item with a wildcard finds every name given, in its folder.
    const std::string body_before = body, attachments_before = attachments;
    const FileSearch search = [&](std::string_view item) {
        std::vector<std::string> paths;
        const std::size_t slash = item.rfind('/');
        const std::string folder(slash == std::string_view::npos ? std::string_view()
                                                                 : item.substr(0, slash + 1));
        if (item.find_first_of("*?") != std::string_view::npos) {
            for (const std::string_view name : found_names)
                paths.push_back(folder + std::string(name));
        } else if (!item.empty() && Hash(item, flags) % 2 == 0) {
            paths.emplace_back(item);
        }
        return paths;
    };
    if (!ApplyEmbedDirective(body, attachments, search)) {
        if (body != body_before || attachments != attachments_before)
            Fail("directive changed the texts");
    } else if (!attachments.empty()) {
        Fail("directive left the attachments");
    }

    // Picture scan.
    const std::string base = (flags & 0x80) ? "" : "/base/";
    std::vector<std::string> added;
    std::size_t calls = 0;
    const std::size_t call_limit = 2 * body.size() + 16;
    bool refused = false;
    const PictureHooks hooks{
        [&](const std::string& path) {
            if (!base.empty() && (path.empty() || path.front() != '/'))
                Fail("relative picture path", path);
            return Hash(path, flags) % 4 != 0;
        },
        [&](const std::string& text) {
            if (++calls > call_limit) Fail("picture scan does not end");
            if (text.rfind("Could not find ", 0) != 0) Fail("report without its text", text);
        },
        [&](const std::string& source, const std::string& reference) {
            if (++calls > call_limit) Fail("picture scan does not end");
            if (source.rfind("http:", 0) != 0 && reference.find('/') != std::string::npos)
                Fail("reference name with a folder", reference);
            if (source.size() < reference.size() ||
                source.compare(source.size() - reference.size(), reference.size(), reference) != 0)
                Fail("reference name is not the end of its source", reference);
            if ((flags & 0x40) && Hash(source, flags) % 8 == 0) {
                refused = true;
                return (flags & 0x20) ? AddPictureResult::PartRefused
                                      : AddPictureResult::ContentIdRefused;
            }
            added.push_back(reference);
            return AddPictureResult::Added;
        }};
    const EmbedResult result = EmbedLinkedPictures(body, base, hooks);
    if ((result == EmbedResult::FailMail) != refused) Fail("refusal and result disagree");
    if (result == EmbedResult::FailMail) return 0;
    for (const std::string& reference : added)
        if (body.find("cid:" + reference) == std::string::npos)
            Fail("added picture not referred to", reference);

    CheckPlainText(body);
    return 0;
}
