#include "mail/mailbox/message_file.h"

#include <utility>

#include "mail/state/loaded_message.h"
#include "platform/exclusive_file.h"

namespace kestrom {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kWriteChunk = 1 << 20;

// The file's bytes, read whole while it is held without sharing; nothing when it cannot be.
std::optional<std::string> ReadMessageFile(const std::string& path) {
    platform::ExclusiveFile file;
    if (!file.Open(path, platform::OpenMode::Read)) return std::nullopt;
    std::string bytes;
    if (!file.ReadAll(bytes)) return std::nullopt;
    return bytes;
}

// A message file read for an import: its bytes and its lines, views into them (so it is filled
// where it stands and never copied).
struct ImportFile {
    std::string bytes;
    std::vector<std::string_view> lines;
};

// Reads `path` for an import: 0, or the import functions' -1 (empty path), -2 (cannot be opened)
// or -3 (no line).
int32_t ReadImportFile(const std::string& path, ImportFile& file) {
    if (path.empty()) return -1;
    std::optional<std::string> bytes = ReadMessageFile(path);
    if (!bytes) return -2;
    file.bytes = std::move(*bytes);
    file.lines = MessageFileLines(file.bytes);
    return file.lines.empty() ? -3 : 0;
}

void StoreHeaderLines(const std::vector<std::string_view>& lines, LineStore& header_lines) {
    header_lines.Clear();
    for (const std::string_view line : lines) {
        if (line.empty()) break;
        header_lines.Append(line);  // beyond its capacity the rest is left out
    }
}

}  // namespace

std::vector<std::string_view> MessageFileLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find(kCtrlZ));
    size_t count = 0;
    for (const char c : bytes) count += c == '\r';
    std::vector<std::string_view> lines;
    lines.reserve(count + 1);
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t cr = bytes.find('\r', start);
        if (cr == std::string_view::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, cr - start));
        start = cr + 1;
        if (start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

int32_t ExportMessage(const LineStore& message_lines, const std::string& path) {
    if (path.empty() || message_lines.Empty()) return -1;
    platform::ExclusiveFile file;
    if (!file.Open(path, platform::OpenMode::CreateAlways)) return -2;
    std::string chunk;
    chunk.reserve(kWriteChunk);
    for (const std::string_view line : message_lines) {
        chunk.append(line);
        chunk.append("\r\n");
        if (chunk.size() >= kWriteChunk) {
            if (!file.Write(chunk)) return -2;
            chunk.clear();
        }
    }
    return file.Write(chunk) ? 0 : -2;
}

int32_t ImportMessageHeader(const std::string& path, LoadedMessage& message) {
    ImportFile file;
    if (const int32_t result = ReadImportFile(path, file); result != 0) return result;
    StoreHeaderLines(file.lines, message.header_lines);
    return 0;
}

int32_t ImportMessage(const std::string& path, LoadedMessage& message) {
    ImportFile file;
    if (const int32_t result = ReadImportFile(path, file); result != 0) return result;
    const std::vector<std::string_view>& lines = file.lines;
    message.ClearMessage();
    StoreHeaderLines(lines, message.header_lines);
    message.message_lines.ReserveLines(static_cast<int32_t>(lines.size()));
    for (const std::string_view line : lines) {
        if (!message.message_lines.Append(line)) break;  // 2147483647 lines
        if (line.substr(0, 2) == "--") message.part_starts.Append(message.message_lines.Count());
    }
    return 0;
}

}  // namespace kestrom
