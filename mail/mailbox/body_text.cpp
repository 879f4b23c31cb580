#include "mail/mailbox/body_text.h"

#include <cstdint>

#include "mail/mailbox/first_line_finder.h"
#include "mail/mailbox/mime_rules.h"
#include "mail/text/replace_all.h"
#include "mail/text/text_conversion.h"

namespace kestrom {
namespace {

constexpr std::string_view kBase64Encoding = "content-transfer-encoding: base64";

std::string_view KindPrefix(BodyKind kind) {
    return kind == BodyKind::PlainText ? "content-type: text/plain" : "content-type: text/html";
}

// The result text: decoded lines appended, each up to its first zero byte, the whole at most
// kBodyTextLimit characters.
class BodyResult {
public:
    bool Full() const { return text_.size() >= kBodyTextLimit; }
    void Append(std::string_view decoded) {
        const size_t zero = decoded.find('\0');
        if (zero != std::string_view::npos) decoded = decoded.substr(0, zero);
        const size_t room = kBodyTextLimit - text_.size();
        text_.append(decoded.substr(0, room));
    }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// Decodes lines first..last into the result, stopping once it is full (later lines add nothing).
void AppendLines(const LineStore& lines, int32_t first, int32_t last, bool utf8_mark,
                 BodyResult& result) {
    for (int32_t k = first; k <= last && !result.Full(); ++k) {
        result.Append(DecodeMimeText(lines.Line(k), utf8_mark));
    }
}

// The text of the first part of the kind that reaches its body, or nothing when none does.
std::string BodyOfParts(const LineStore& lines, const LineNumbers& part_starts, BodyKind kind) {
    const std::string_view prefix = KindPrefix(kind);
    const int32_t count = lines.Count();
    // A header block ends at its first empty line or at a line that declares base64; parts that
    // open inside another part's header block end where it ends, so each line is read once.
    FirstLineFinder block_ends(
        lines,
        [](std::string_view line) {
            return line.empty() || StartsWithAnyCase(line, kBase64Encoding);
        },
        [](std::string_view) { return false; });
    for (const int32_t start : part_starts) {
        if (start >= count) continue;  // no first header line
        const std::string_view first_header = lines.Line(start + 1);
        if (!StartsWithAnyCase(first_header, prefix)) continue;
        const bool utf8_mark = first_header.find("UTF-8") != std::string_view::npos;
        // A header block that declares base64 or runs to the end passes the part over.
        const int64_t end = block_ends.From(int64_t{start} + 2).end;
        if (end > count || !lines.Line(static_cast<int32_t>(end)).empty()) continue;
        const int32_t k = static_cast<int32_t>(end);

        const std::string_view delimiter = lines.Line(start);
        int32_t last = k + 1;
        while (last <= count && lines.Line(last).substr(0, delimiter.size()) != delimiter) ++last;
        BodyResult result;
        AppendLines(lines, k + 1, last - 1, utf8_mark, result);
        return result.Take();
    }
    return {};
}

std::string BodyOfWholeMessage(const LineStore& lines, BodyKind kind) {
    const std::string_view prefix = KindPrefix(kind);
    const int32_t count = lines.Count();
    int32_t k = 1;
    while (k <= count && !StartsWithAnyCase(lines.Line(k), prefix)) ++k;
    if (k > count) return {};
    ++k;
    while (k <= count && !lines.Line(k).empty()) ++k;
    BodyResult result;
    AppendLines(lines, k + 1, count, false, result);
    return result.Take();
}

}  // namespace

std::string DecodeMimeText(std::string_view line, bool utf8_mark) {
    std::string text = utf8_mark ? Utf8ToAnsi(line) : std::string(line);
    ReplaceAll(text, "&nbsp", " ");
    ReplaceAll(text, "&amp", "&");
    if (!text.empty() && text.back() == '=') {
        text.pop_back();
    } else {
        text += "\r\n";
    }
    return UndoEqualsEscapes(text);
}

bool HasBodyText(const LineStore& lines, const LineNumbers& part_starts, BodyKind kind) {
    const std::string_view prefix = KindPrefix(kind);
    if (part_starts.Empty()) {
        for (const std::string_view line : lines) {
            if (StartsWithAnyCase(line, prefix)) return true;
        }
        return false;
    }
    for (const int32_t start : part_starts) {
        if (start < lines.Count() && StartsWithAnyCase(lines.Line(start + 1), prefix)) return true;
    }
    return false;
}

std::string BodyText(const LineStore& lines, const LineNumbers& part_starts, BodyKind kind) {
    return part_starts.Empty() ? BodyOfWholeMessage(lines, kind)
                               : BodyOfParts(lines, part_starts, kind);
}

}  // namespace kestrom
