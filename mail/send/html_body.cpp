#include "mail/send/html_body.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "messaging/header_text.h"

namespace kestrom {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Tag and attribute names are ASCII, so they are compared ignoring ASCII letter case only. The C
// library's case mapping follows the program's locale (Qt sets it from the environment), where a
// byte above 127 can map to an ASCII letter and an ASCII letter to a byte above 127 (in a Turkish
// code page "I" lowers to a dotless i): the same body would be read differently from one user's
// settings to another's.
using messaging::AsciiLower;

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The size attribute `name` ("height=" or "width=") as written in the token: from the attribute
// to the next blank included (or the token's end), then one blank. Empty when the token lacks it.
std::string SizeAttribute(std::string_view token, std::string_view name) {
    const size_t at = AsciiLower(token).find(name);
    if (at == std::string::npos) return {};
    const size_t blank = token.find(' ', at);
    const size_t end = blank == std::string_view::npos ? token.size() : blank + 1;
    return std::string(token.substr(at, end - at)) + " ";
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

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

    if (AsciiLower(body).find("<html>") == std::string::npos) {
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

// The body as the scan rewrites it. A tag runs from "<img" to the next ">" with no other ">"
// inside, so no occurrence of a tag reaches across a ">". The body is kept cut after ">"s: every
// stretch holding "<img" is a piece of its own and can change; the text between such stretches
// holds no "<img", cannot be touched by a rewrite and is kept in pieces that never change. (A
// rewritten piece can come to hold more ">"s, from a reference name that has one; its tags are
// then looked at one after the other like any others.) Each "<img" of a changeable piece is
// indexed by a hash of its text up to the next ">", so replacing every occurrence of a tag costs
// the pieces that hold it instead of a pass over the whole body.
class ScanBody {
public:
    explicit ScanBody(std::string_view body) {
        size_t from = 0;
        std::string_view fixed;
        while (from < body.size()) {
            const size_t close = body.find('>', from);
            const size_t end = close == std::string_view::npos ? body.size() : close + 1;
            const std::string_view stretch = body.substr(from, end - from);
            // The text after the last ">" never holds a tag: it has no ">" to end one.
            if (close != std::string_view::npos && stretch.find("<img") != std::string_view::npos) {
                AddFixed(fixed);
                fixed = {};
                pieces_.push_back(Piece{std::string(stretch), true, 0});
                Index(pieces_.size() - 1);
            } else {
                fixed = body.substr(from - fixed.size(), end - from + fixed.size());
            }
            from = end;
        }
        AddFixed(fixed);
    }

    size_t Count() const { return pieces_.size(); }
    bool Changeable(size_t piece) const { return pieces_[piece].changeable; }
    const std::string& Text(size_t piece) const { return pieces_[piece].text; }

    // Replaces every occurrence of `tag`, which stands at `offset` in `piece`, by `new_tag`, and
    // returns where `new_tag` ends in that piece. Replaced text is not looked at again.
    size_t ReplaceEverywhere(size_t piece, size_t offset, const std::string& tag,
                             const std::string& new_tag) {
        const uint64_t key = Hash(tag);
        std::vector<Entry> entries;
        if (const auto found = index_.find(key); found != index_.end()) {
            entries = std::move(found->second);
            index_.erase(found);
        }

        // The piece being scanned is rewritten in two parts, so the scan position can be found.
        Piece& scanned = pieces_[piece];
        std::string before = scanned.text.substr(0, offset);
        std::string after = scanned.text.substr(offset);
        ReplaceAll(before, tag, new_tag);
        ReplaceAll(after, tag, new_tag);
        const size_t end = before.size() + new_tag.size();
        scanned.text = std::move(before) + after;
        Reindex(piece);

        std::vector<Entry> kept;
        for (const Entry& entry : entries) {
            Piece& holder = pieces_[entry.piece];
            if (holder.version != entry.version) continue;  // rewritten since it was indexed
            if (holder.text.compare(entry.offset, tag.size(), tag) != 0) {
                kept.push_back(entry);  // another text with the same hash
                continue;
            }
            ReplaceAll(holder.text, tag, new_tag);
            Reindex(entry.piece);
        }
        for (const Entry& entry : kept) {
            if (pieces_[entry.piece].version == entry.version) index_[key].push_back(entry);
        }
        return end;
    }

    std::string Joined() const {
        size_t size = 0;
        for (const Piece& piece : pieces_) size += piece.text.size();
        std::string out;
        out.reserve(size);
        for (const Piece& piece : pieces_) out += piece.text;
        return out;
    }

private:
    struct Piece {
        std::string text;
        bool changeable;
        uint32_t version;
    };
    struct Entry {
        size_t piece;
        size_t offset;
        uint32_t version;
    };

    static constexpr uint64_t kHashFactor = 0x100000001b3ull;

    // The hash of a text that ends at its only ">", folded from its end; Index gets the same
    // value for every "<img" of a piece in one backward pass.
    static uint64_t Hash(std::string_view text) {
        uint64_t hash = 0;
        for (size_t i = text.size(); i-- > 0;)
            hash = hash * kHashFactor + static_cast<unsigned char>(text[i]);
        return hash;
    }

    void AddFixed(std::string_view text) {
        if (!text.empty()) pieces_.push_back(Piece{std::string(text), false, 0});
    }

    void Index(size_t piece) {
        const Piece& p = pieces_[piece];
        uint64_t hash = 0;
        for (size_t i = p.text.size(); i-- > 0;) {
            const unsigned char c = static_cast<unsigned char>(p.text[i]);
            hash = c == '>' ? c : hash * kHashFactor + c;
            if (p.text.compare(i, 4, "<img") == 0)
                index_[hash].push_back(Entry{piece, i, p.version});
        }
    }

    void Reindex(size_t piece) {
        ++pieces_[piece].version;
        Index(piece);
    }

    std::vector<Piece> pieces_;
    std::unordered_map<uint64_t, std::vector<Entry>> index_;
};

// The parts of one "<img ...>" tag that the scan works with.
struct PictureTag {
    size_t start = 0;  // where "<img" stands in its piece
    size_t close = 0;  // where the tag's ">" stands in its piece
    std::string tag;   // the tag as written
    std::string copy;  // the tag with its attribute spellings made uniform
    size_t src = 0;    // where "src=" stands in the copy
};

enum class TagLook { EndScan, AlreadyCid, Link };

void NormaliseTagNames(std::string& text) {
    ReplaceAll(text, "<IMG", "<img");
    ReplaceAll(text, "<Img", "<img");
}

// Looks at the first tag of `piece` at or after `from`. Returns false when there is none there.
bool FindTag(const std::string& piece, size_t from, PictureTag& out) {
    out.start = piece.find("<img", from);
    if (out.start == std::string::npos) return false;
    out.close = piece.find('>', out.start);  // a changeable piece ends with ">"
    out.tag = piece.substr(out.start, out.close - out.start + 1);
    return true;
}

TagLook LookAtTag(PictureTag& out) {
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

// What handling one tag leads to.
enum class TagOutcome { Skipped, Rewritten, EndScan, FailMail };

TagOutcome HandleTag(PictureTag& tag, std::string_view base_folder, const PictureHooks& hooks,
                     std::string& new_tag) {
    switch (LookAtTag(tag)) {
    case TagLook::EndScan:
        return TagOutcome::EndScan;
    case TagLook::AlreadyCid:
        return TagOutcome::Skipped;
    case TagLook::Link:
        break;
    }

    // The byte after "src=" is taken as the opening quote, whatever it is.
    const size_t source_start = std::min(tag.src + 5, tag.copy.size());
    const size_t quote = tag.copy.find('"', source_start);
    if (quote == std::string::npos) return TagOutcome::EndScan;
    std::string source = tag.copy.substr(source_start, quote - source_start);

    if (!StartsWith(source, "http:")) {
        source = PictureSourceToPath(source, base_folder);
        if (!hooks.file_exists(source)) {
            hooks.report("Could not find " + source);
            return TagOutcome::Skipped;
        }
    }

    const std::string reference = PictureReferenceName(source);
    switch (hooks.add(source, reference)) {
    case AddPictureResult::Added:
        break;
    case AddPictureResult::PartRefused:
    case AddPictureResult::ContentIdRefused:
        return TagOutcome::FailMail;
    }

    new_tag =
        tag.copy.substr(0, tag.src + 4) + "\"cid:" + reference + "\"" + tag.copy.substr(quote + 1);
    // The new tag can spell "<IMG" once "=" CR LF is gone; it gets the same treatment as the body.
    NormaliseTagNames(new_tag);
    return TagOutcome::Rewritten;
}

}  // namespace

EmbedResult EmbedLinkedPictures(std::string& body, std::string_view base_folder,
                                const PictureHooks& hooks) {
    NormaliseTagNames(body);
    ScanBody pieces(body);
    PictureTag tag;
    std::string new_tag;
    size_t piece = 0;
    size_t from = 0;
    while (piece < pieces.Count()) {
        if (!pieces.Changeable(piece) || !FindTag(pieces.Text(piece), from, tag)) {
            ++piece;
            from = 0;
            continue;
        }
        switch (HandleTag(tag, base_folder, hooks, new_tag)) {
        case TagOutcome::Skipped:
            from = tag.close;
            break;
        case TagOutcome::Rewritten:
            from = pieces.ReplaceEverywhere(piece, tag.start, tag.tag, new_tag);
            break;
        case TagOutcome::EndScan:
            body = pieces.Joined();
            return EmbedResult::Done;
        case TagOutcome::FailMail:
            body = pieces.Joined();
            return EmbedResult::FailMail;
        }
    }
    body = pieces.Joined();
    return EmbedResult::Done;
}

}  // namespace kestrom
