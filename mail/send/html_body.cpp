#include "mail/send/html_body.h"

#include <algorithm>
#include <cctype>

namespace kestrom {

namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The size attribute `name` ("height=" or "width=") as written in the token: from the attribute
// to the next blank included (or the token's end), then one blank. Empty when the token lacks it.
std::string SizeAttribute(std::string_view token, std::string_view name) {
    const size_t at = Lower(token).find(name);
    if (at == std::string::npos) return {};
    const size_t blank = token.find(' ', at);
    const size_t end = blank == std::string_view::npos ? token.size() : blank + 1;
    return std::string(token.substr(at, end - at)) + " ";
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

size_t ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return 0;
    size_t count = 0;
    size_t at = text.find(from);
    if (at == std::string::npos) return 0;
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    while (at != std::string::npos) {
        out.append(text, copied, at - copied);
        out.append(to);
        copied = at + from.size();
        ++count;
        at = text.find(from, copied);
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
    return count;
}

bool IsHtmlBody(std::string_view body) {
    return body.find("</") != std::string_view::npos || StartsWith(body, kEmbedDirective);
}

std::vector<std::string> SplitAttachmentList(std::string_view attachments) {
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        const size_t sep = attachments.find_first_of(",;", start);
        const size_t end = sep == std::string_view::npos ? attachments.size() : sep;
        items.emplace_back(TrimBlanks(attachments.substr(start, end - start)));
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    return items;
}

bool ApplyEmbedDirective(std::string& body, std::string& attachments, const FileSearch& search) {
    if (attachments.empty() || body.find(kEmbedDirective) == std::string::npos) return false;

    if (Upper(body).find("<HTML>") == std::string::npos) {
        body = "<html>" + std::string(kCrLf) + body + std::string(kCrLf) + "</html>";
    }

    const size_t start = body.find(kEmbedDirective);
    const size_t closing = body.find('_', start + 1);
    const size_t end = closing == std::string::npos ? body.size() : closing + 1;
    const std::string token = body.substr(start, end - start);

    const std::string size_text = SizeAttribute(token, "height=") + SizeAttribute(token, "width=");
    std::string paragraphs;
    for (const std::string& item : SplitAttachmentList(attachments)) {
        for (const std::string& path : search(item)) {
            paragraphs += "<p><img " + size_text + "src=\"" + path + "\"></p>";
        }
    }

    ReplaceAll(body, token, paragraphs);
    attachments.clear();
    return true;
}

std::string PictureSourceToPath(std::string_view source, std::string_view base_folder) {
    std::string path(source);
    if (StartsWith(path, "file:///")) path.erase(0, 7);  // keep the root "/" of the file URL
    std::replace(path.begin(), path.end(), '\\', '/');
    ReplaceAll(path, "%20", " ");
    if (path.empty() || path.front() != '/') path = std::string(base_folder) + path;
    return path;
}

std::string PictureReferenceName(std::string_view source) {
    const size_t at = StartsWith(source, "http:") ? source.rfind(':') : source.rfind('/');
    return std::string(at == std::string_view::npos ? source : source.substr(at + 1));
}

namespace {

// The parts of one "<img ...>" tag that the scan works with.
struct PictureTag {
    size_t start = 0;      // where "<img" stands in the body
    size_t close = 0;      // where the tag's ">" stands in the body
    std::string tag;       // the tag as written
    std::string copy;      // the tag with its attribute spellings made uniform
    size_t src = 0;        // where "src=" stands in the copy
};

enum class TagLook { EndScan, AlreadyCid, Link };

TagLook LookAtNextTag(std::string& body, size_t from, PictureTag& out) {
    ReplaceAll(body, "<IMG", "<img");
    ReplaceAll(body, "<Img", "<img");
    out.start = body.find("<img", from);
    if (out.start == std::string::npos) return TagLook::EndScan;
    out.close = body.find('>', out.start);
    if (out.close == std::string::npos) return TagLook::EndScan;
    out.tag = body.substr(out.start, out.close - out.start + 1);

    out.copy = out.tag;
    ReplaceAll(out.copy, "SRC=", "src=");
    ReplaceAll(out.copy, "Src=", "src=");
    ReplaceAll(out.copy, "CID:", "cid:");
    ReplaceAll(out.copy, "Cid:", "cid:");
    ReplaceAll(out.copy, "=3D", "=");
    ReplaceAll(out.copy, "=\r\n", "");

    out.src = out.copy.find("src=");
    if (out.src == std::string::npos) return TagLook::EndScan;
    if (out.copy.compare(out.src + 5, 4, "cid:") == 0) return TagLook::AlreadyCid;
    return TagLook::Link;
}

}  // namespace

EmbedResult EmbedLinkedPictures(std::string& body, std::string_view base_folder,
                                const PictureHooks& hooks) {
    size_t scan = 0;
    PictureTag tag;
    while (true) {
        const TagLook look = LookAtNextTag(body, scan, tag);
        if (look == TagLook::EndScan) return EmbedResult::Done;
        if (look == TagLook::AlreadyCid) {
            scan = tag.close;
            continue;
        }

        // The byte after "src=" is taken as the opening quote, whatever it is.
        const size_t source_start = std::min(tag.src + 5, tag.copy.size());
        const size_t quote = tag.copy.find('"', source_start);
        if (quote == std::string::npos) return EmbedResult::Done;
        std::string source = tag.copy.substr(source_start, quote - source_start);
        const std::string tail = tag.copy.substr(quote + 1);

        if (!StartsWith(source, "http:")) {
            source = PictureSourceToPath(source, base_folder);
            if (!hooks.file_exists(source)) {
                hooks.report("Could not find " + source);
                scan = tag.close;
                continue;
            }
        }

        const std::string reference = PictureReferenceName(source);
        switch (hooks.add(source, reference)) {
            case AddPictureResult::Added: break;
            case AddPictureResult::PartRefused:
            case AddPictureResult::ContentIdRefused: return EmbedResult::FailMail;
        }

        const std::string new_tag =
            tag.copy.substr(0, tag.src + 4) + "\"cid:" + reference + "\"" + tail;
        // Rewrite the part before this tag first, so the scan position can be found after it.
        std::string before = body.substr(0, tag.start);
        std::string after = body.substr(tag.start);
        ReplaceAll(before, tag.tag, new_tag);
        ReplaceAll(after, tag.tag, new_tag);
        scan = before.size() + new_tag.size();
        body = std::move(before) + after;
    }
}

}  // namespace kestrom
