#include "mail/mailbox/attachments.h"

#include <sys/stat.h>

#include "mail/mailbox/base64_decoder.h"
#include "mail/mailbox/body_text.h"
#include "mail/mailbox/mime_rules.h"
#include "platform/exclusive_file.h"

namespace kestrom {
namespace {

constexpr std::string_view kNameParameter = " name=";
constexpr size_t kBase64LineLimit = 259;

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

// Writes the file whole; false when it cannot be opened without sharing or written in full. A
// symbolic link of that name in the folder is not followed: it could point anywhere.
bool WriteAttachment(const std::string& path, std::string_view bytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return false;
    platform::ExclusiveFile file;
    if (!file.Open(path, platform::OpenMode::CreateAlways)) return false;
    return file.Write(bytes);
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
    CollectAttachments(lines, part_starts, only_name, [&](const AttachmentBody& body) {
        if (body.name.empty() || body.bytes.empty()) return;
        const std::string file_name = SafeAttachmentFileName(body.name);
        if (file_name.empty()) return;
        if (WriteAttachment(folder + "/" + file_name, body.bytes) && written < INT32_MAX) ++written;
    });
    return written;
}

}  // namespace kestrom
