#include "mail/mailbox/attachments.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "mail/mailbox/base64_decoder.h"
#include "mail/mailbox/body_text.h"
#include "mail/mailbox/first_line_finder.h"
#include "mail/mailbox/mime_rules.h"
#include "platform/atomic_file.h"
#include "platform/file_descriptor.h"

namespace kestrom {
namespace {

constexpr std::string_view kNameParameter = " name=";
constexpr size_t kBase64LineLimit = 259;
// The piece of a decoded body handed on at a time (written to its file).
constexpr size_t kDecodePiece = 64 * 1024;
constexpr std::string_view kBase64Encoding = "content-transfer-encoding: base64";
// A new file: readable by all, as the user's other files (less the umask).
constexpr unsigned kNewFileMode = 0644;

// The name scan's answer for one part: its name line, no name, or the end of the message (which
// ends the whole scan).
constexpr int32_t kNoName = 0;
constexpr int32_t kEndOfMessage = -1;

bool HoldsName(std::string_view line) {
    return line.find(kNameParameter) != std::string_view::npos;
}

std::string_view NameIn(std::string_view line) {
    std::string_view name = line.substr(line.find(kNameParameter) + kNameParameter.size());
    while (!name.empty() && name.front() == '"') name.remove_prefix(1);
    while (!name.empty() && name.back() == '"') name.remove_suffix(1);
    return name;
}

// One step of the name scan reading line k: its answer, or the line it reads next.
struct NameStep {
    bool done = false;
    int32_t answer = kNoName;
    int64_t next = 0;
};

NameStep NameScanStep(const LineStore& lines, int64_t k) {
    const int64_t count = lines.Count();
    if (k > count) return {true, kEndOfMessage, 0};
    const std::string_view line = lines.Line(static_cast<int32_t>(k));
    if (line.empty()) return {true, kNoName, 0};
    if (!StartsWithAnyCase(line, "content-type:")) return {false, 0, k + 1};
    if (HoldsName(line)) return {true, static_cast<int32_t>(k), 0};
    if (k + 1 > count) return {true, kEndOfMessage, 0};
    const std::string_view next = lines.Line(static_cast<int32_t>(k + 1));
    if (next.empty()) return {true, kNoName, 0};
    if (HoldsName(next)) return {true, static_cast<int32_t>(k + 1), 0};
    return {false, 0, k + 2};
}

// The name scan's answer for every part, in part-start order. Each part's scan reads its own
// lines, but the scan of a part that opens inside another part's header block soon stands on a
// line that scan stands on, and from there both read the same lines to the same answer. So the
// scans run side by side from line to line, and two that meet go on as one: with the part starts
// ascending, no more than two run at a time and every line is read a few times at most, however
// many parts open in one header block.
std::vector<int32_t> NameLinesOfParts(const LineStore& lines, const LineNumbers& part_starts) {
    const uint32_t parts = static_cast<uint32_t>(part_starts.Count());
    std::vector<int32_t> answers(parts, kNoName);
    // The part whose scan this part's scan went on in; the part itself while its own runs.
    std::vector<uint32_t> went_on_in(parts);
    struct Scan {
        int64_t at;     // the line it reads next
        uint32_t part;  // whose scan it is (its index)
    };
    std::vector<Scan> running;  // at distinct lines
    const auto advance_before = [&](int64_t line) {
        while (true) {
            const auto lowest =
                std::min_element(running.begin(), running.end(),
                                 [](const Scan& a, const Scan& b) { return a.at < b.at; });
            if (lowest == running.end() || lowest->at >= line) return;
            const NameStep step = NameScanStep(lines, lowest->at);
            if (step.done) {
                answers[lowest->part] = step.answer;
                running.erase(lowest);
                continue;
            }
            lowest->at = step.next;
            const auto met = std::find_if(running.begin(), running.end(), [&](const Scan& s) {
                return &s != &*lowest && s.at == step.next;
            });
            if (met != running.end()) {
                went_on_in[lowest->part] = met->part;
                running.erase(lowest);
            }
        }
    };
    for (uint32_t i = 0; i < parts; ++i) {
        const int64_t first = int64_t{part_starts.Number(static_cast<int32_t>(i) + 1)} + 1;
        advance_before(first);
        went_on_in[i] = i;
        const auto met = std::find_if(running.begin(), running.end(),
                                      [first](const Scan& s) { return s.at == first; });
        if (met != running.end()) {
            went_on_in[i] = met->part;
        } else {
            running.push_back({first, i});
        }
    }
    advance_before(INT64_MAX);
    for (uint32_t i = 0; i < parts; ++i) {
        uint32_t last = i;
        while (went_on_in[last] != last) last = went_on_in[last];
        answers[i] = answers[last];
        // Every part on the way now leads straight to the scan that gave the answer.
        for (uint32_t k = i; went_on_in[k] != last;) k = std::exchange(went_on_in[k], last);
    }
    return answers;
}

// Where the bodies of the selected parts end. Parts that open inside another part's header block
// share its body, so the end found for one body start and delimiter answers every part with the
// same ones.
class BodyEnds {
public:
    explicit BodyEnds(const LineStore& lines) : lines_(lines) {}

    // The first line from `first` on that begins with the delimiter line or, for base64, is
    // empty; past the last line when none does.
    int64_t From(int64_t first, std::string_view delimiter, bool base64) {
        if (first != first_) {
            first_ = first;
            ends_.clear();
        }
        const auto [known, added] = ends_.try_emplace({delimiter, base64}, 0);
        if (added) {
            int64_t k = first;
            for (; k <= lines_.Count(); ++k) {
                const std::string_view line = lines_.Line(static_cast<int32_t>(k));
                // Most body lines differ from the delimiter in their first byte already.
                const bool delimits = line.size() >= delimiter.size() &&
                                      (delimiter.empty() || line[0] == delimiter[0]) &&
                                      line.starts_with(delimiter);
                if (delimits || (base64 && line.empty())) break;
            }
            known->second = k;
        }
        return known->second;
    }

private:
    const LineStore& lines_;
    int64_t first_ = 0;
    std::map<std::pair<std::string_view, bool>, int64_t> ends_;
};

// Whether the body's lines decode to at least one byte (a part with none writes no file).
bool HasBytes(const LineStore& lines, const AttachmentPart& part) {
    for (int32_t k = part.body_first; k < part.body_end; ++k) {
        const std::string_view line = lines.Line(k);
        if (part.base64 ? Base64DecodedSize(line.substr(0, kBase64LineLimit)) > 0
                        : !DecodeMimeText(line, false).empty())
            return true;
    }
    return false;
}

bool SameBody(const AttachmentPart& a, const AttachmentPart& b) {
    return a.body_first == b.body_first && a.body_end == b.body_end && a.base64 == b.base64;
}

// Writes the part's decoded body as the file, whole, into the open folder, all or nothing; false
// when it is a link or another non-plain file, held by another program, or cannot be written in
// full (the old file then stays as it was).
bool WriteAttachment(int folder_fd, const std::string& file_name, const LineStore& lines,
                     const AttachmentPart& part) {
    const auto fill = [&](int fd) {
        return DecodeAttachment(
            lines, part, [fd](std::string_view piece) { return platform::WriteAll(fd, piece); });
    };
    return platform::ReplaceFileWhole(folder_fd, file_name, fill, kNewFileMode) ==
           platform::ReplaceResult::Written;
}

// The POP3 folder, opened once for the whole save: every file is reached through it, so no
// folder or link swapped in meanwhile can send a file elsewhere. Nothing for an empty setting
// (there is no folder to save into) or a folder that cannot be opened.
platform::FileDescriptor OpenSaveFolder(const std::string& folder) {
    if (folder.empty()) return platform::FileDescriptor();
    return platform::OpenFile(folder, O_RDONLY | O_DIRECTORY);
}

}  // namespace

std::vector<std::string> AttachmentNames(const LineStore& lines, const LineNumbers& part_starts) {
    std::vector<std::string> names;
    for (const int32_t answer : NameLinesOfParts(lines, part_starts)) {
        if (answer == kEndOfMessage) break;
        if (answer != kNoName) names.emplace_back(NameIn(lines.Line(answer)));
    }
    return names;
}

std::string SafeAttachmentFileName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return {};
    std::string safe(name);
    for (char& c : safe) {
        if (c == '/' || c == '\\') c = '_';
    }
    for (char& c : safe) {
        if (c != '.') break;
        c = '_';
    }
    return safe;
}

void SelectAttachments(const LineStore& lines, const LineNumbers& part_starts,
                       const std::optional<std::string_view>& only_name,
                       const std::function<void(const AttachmentPart&)>& take) {
    const int64_t count = lines.Count();
    // The rest of a header block: up to its first empty line, base64 when a line after the name
    // line declares it.
    FirstLineFinder header_ends(
        lines, [](std::string_view line) { return line.empty(); },
        [](std::string_view line) { return StartsWithAnyCase(line, kBase64Encoding); });
    BodyEnds body_ends(lines);
    const std::vector<int32_t> answers = NameLinesOfParts(lines, part_starts);
    for (size_t i = 0; i < answers.size(); ++i) {
        if (answers[i] == kEndOfMessage) return;
        if (answers[i] == kNoName) continue;
        const std::string_view name = NameIn(lines.Line(answers[i]));
        if (only_name && name != *only_name) continue;
        const auto header = header_ends.From(int64_t{answers[i]} + 1);
        if (header.end > count) return;
        const bool base64 = header.last_marked != 0;
        const int64_t body_first = header.end + 1;
        const std::string_view delimiter =
            lines.Line(part_starts.Number(static_cast<int32_t>(i) + 1));
        const int64_t body_end = body_ends.From(body_first, delimiter, base64);
        if (body_end > count) return;
        take(AttachmentPart{name, static_cast<int32_t>(body_first), static_cast<int32_t>(body_end),
                            base64});
    }
}

bool DecodeAttachment(const LineStore& lines, const AttachmentPart& part,
                      const std::function<bool(std::string_view)>& take) {
    // Every line is decoded straight into the piece buffer, which is handed on when the next
    // line might not fit: one pass, no text made per line for base64, and no buffer the size of
    // the whole body.
    const std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(kDecodePiece);
    size_t used = 0;
    const auto hand_on = [&] {
        const bool taken = used == 0 || take(std::string_view(piece.get(), used));
        used = 0;
        return taken;
    };
    for (int32_t k = part.body_first; k < part.body_end; ++k) {
        const std::string_view line = lines.Line(k);
        if (part.base64) {
            const std::string_view text = line.substr(0, kBase64LineLimit);
            if (kDecodePiece - used < Base64MostBytes(text.size()) && !hand_on()) return false;
            used += Base64DecodeInto(text, piece.get() + used);
            continue;
        }
        const std::string decoded = DecodeMimeText(line, false);
        if (kDecodePiece - used < decoded.size()) {
            if (!hand_on()) return false;
            if (decoded.size() > kDecodePiece) {
                if (!take(decoded)) return false;
                continue;
            }
        }
        std::memcpy(piece.get() + used, decoded.data(), decoded.size());
        used += decoded.size();
    }
    return hand_on();
}

std::string AttachmentBytes(const LineStore& lines, const AttachmentPart& part) {
    std::string bytes;
    DecodeAttachment(lines, part, [&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
    });
    return bytes;
}

int32_t SaveAttachments(const LineStore& lines, const LineNumbers& part_starts,
                        const std::string& folder,
                        const std::optional<std::string_view>& only_name) {
    const platform::FileDescriptor folder_fd = OpenSaveFolder(folder);
    if (!folder_fd.Valid()) return 0;
    // Parts of one file name replace one another in turn, so the file ends up holding the last of
    // them: it is written once, with that one, and counts for every part of the name that has
    // bytes to save.
    struct FileToWrite {
        AttachmentPart last;
        int64_t parts = 0;
    };
    std::map<std::string, FileToWrite> files;
    std::optional<AttachmentPart> checked;  // the body last checked for bytes
    bool checked_has_bytes = false;
    SelectAttachments(lines, part_starts, only_name, [&](const AttachmentPart& part) {
        std::string file_name = SafeAttachmentFileName(part.name);
        if (file_name.empty()) return;
        if (!checked || !SameBody(*checked, part)) {
            checked = part;
            checked_has_bytes = HasBytes(lines, part);
        }
        if (!checked_has_bytes) return;
        FileToWrite& file = files[std::move(file_name)];
        file.last = part;
        ++file.parts;
    });
    int64_t written = 0;
    for (const auto& [file_name, file] : files) {
        if (WriteAttachment(folder_fd.Get(), file_name, lines, file.last)) written += file.parts;
    }
    return static_cast<int32_t>(std::min<int64_t>(written, INT32_MAX));
}

}  // namespace kestrom
