#include "mail/mailbox/attachments.h"

#include <fcntl.h>

#include "mail/mailbox/base64_decoder.h"
#include "mail/mailbox/body_text.h"
#include "mail/mailbox/mime_rules.h"
#include "platform/atomic_file.h"
#include "platform/file_descriptor.h"

namespace kestrom {
namespace {

constexpr std::string_view kNameParameter = " name=";
constexpr size_t kBase64LineLimit = 259;
// A new file: readable by all, as the user's other files (less the umask).
constexpr unsigned kNewFileMode = 0644;

enum class Found { Name, NoName, EndOfMessage };

struct NameLine {
    Found found = Found::NoName;
    int32_t line = 0;
    std::string_view name;
};

bool HoldsName(std::string_view line) {
    return line.find(kNameParameter) != std::string_view::npos;
}

std::string_view NameIn(std::string_view line) {
    std::string_view name = line.substr(line.find(kNameParameter) + kNameParameter.size());
    while (!name.empty() && name.front() == '"') name.remove_prefix(1);
    while (!name.empty() && name.back() == '"') name.remove_suffix(1);
    return name;
}

NameLine FindNameLine(const LineStore& lines, int32_t part_start) {
    const int32_t count = lines.Count();
    int32_t k = part_start + 1;
    while (true) {
        if (k > count) return {Found::EndOfMessage, 0, {}};
        const std::string_view line = lines.Line(k);
        if (line.empty()) return {Found::NoName, 0, {}};
        if (StartsWithAnyCase(line, "content-type:")) {
            if (HoldsName(line)) return {Found::Name, k, NameIn(line)};
            ++k;
            if (k > count) return {Found::EndOfMessage, 0, {}};
            const std::string_view next = lines.Line(k);
            if (next.empty()) return {Found::NoName, 0, {}};
            if (HoldsName(next)) return {Found::Name, k, NameIn(next)};
        }
        ++k;
    }
}

// The rest of the header block after the name line and the body; nothing when the message lines
// run out first (which ends the whole scan).
std::optional<std::string> CollectBody(const LineStore& lines, int32_t part_start,
                                       int32_t name_line) {
    const int32_t count = lines.Count();
    bool base64 = false;
    int32_t k = name_line + 1;
    for (; k <= count && !lines.Line(k).empty(); ++k) {
        if (StartsWithAnyCase(lines.Line(k), "content-transfer-encoding: base64")) base64 = true;
    }
    if (k > count) return std::nullopt;

    const std::string_view delimiter = lines.Line(part_start);
    const auto ends_body = [&](std::string_view line) {
        return line.substr(0, delimiter.size()) == delimiter || (base64 && line.empty());
    };
    std::string bytes;
    for (++k; k <= count; ++k) {
        const std::string_view line = lines.Line(k);
        if (ends_body(line)) return bytes;
        bytes +=
            base64 ? Base64Decode(line.substr(0, kBase64LineLimit)) : DecodeMimeText(line, false);
    }
    return std::nullopt;
}

// Writes the file whole into the open folder, all or nothing; false when it is a link or another
// non-plain file, held by another program, or cannot be written in full (the old file then stays
// as it was).
bool WriteAttachment(int folder_fd, const std::string& file_name, std::string_view bytes) {
    return platform::ReplaceFileWhole(
               folder_fd, file_name, [bytes](int fd) { return platform::WriteAll(fd, bytes); },
               kNewFileMode) == platform::ReplaceResult::Written;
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
    for (const int32_t start : part_starts) {
        const NameLine found = FindNameLine(lines, start);
        if (found.found == Found::EndOfMessage) break;
        if (found.found == Found::Name) names.emplace_back(found.name);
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

void CollectAttachments(const LineStore& lines, const LineNumbers& part_starts,
                        const std::optional<std::string_view>& only_name,
                        const std::function<void(const AttachmentBody&)>& take) {
    for (const int32_t start : part_starts) {
        const NameLine found = FindNameLine(lines, start);
        if (found.found == Found::EndOfMessage) return;
        if (found.found == Found::NoName) continue;
        if (only_name && found.name != *only_name) continue;
        std::optional<std::string> bytes = CollectBody(lines, start, found.line);
        if (!bytes) return;
        take(AttachmentBody{std::string(found.name), std::move(*bytes)});
    }
}

int32_t SaveAttachments(const LineStore& lines, const LineNumbers& part_starts,
                        const std::string& folder,
                        const std::optional<std::string_view>& only_name) {
    int32_t written = 0;
    const platform::FileDescriptor folder_fd = OpenSaveFolder(folder);
    if (!folder_fd.Valid()) return 0;
    CollectAttachments(lines, part_starts, only_name, [&](const AttachmentBody& body) {
        if (body.name.empty() || body.bytes.empty()) return;
        const std::string file_name = SafeAttachmentFileName(body.name);
        if (file_name.empty()) return;
        if (WriteAttachment(folder_fd.Get(), file_name, body.bytes) && written < INT32_MAX)
            ++written;
    });
    return written;
}

}  // namespace kestrom
