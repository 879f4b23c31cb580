#include "mail/mailbox/message_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "mail/mailbox/loaded_message.h"
#include "platform/atomic_file.h"
#include "platform/exclusive_file.h"
#include "platform/file_descriptor.h"
#include "platform/paths.h"

namespace kestrom {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kWriteChunk = 1 << 20;
// A new message file: readable by all, as the user's other files (less the umask).
constexpr unsigned kNewFileMode = 0644;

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

// Where an export writes: the path itself, or where a symbolic link of that name points (the
// caller named the link, so the file behind it is replaced, as an open of the path would write
// it); nothing for a link that points nowhere.
std::optional<std::string> ExportTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::string target(resolved);
    std::free(resolved);
    return target;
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
    const std::optional<std::string> target = ExportTarget(path);
    if (!target) return -2;
    const std::string folder = platform::FolderOf(*target);
    const platform::FileDescriptor folder_fd =
        platform::OpenFile(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
    if (!folder_fd.Valid()) return -2;
    const auto write_lines = [&message_lines](int fd) {
        std::string chunk;
        chunk.reserve(kWriteChunk);
        for (const std::string_view line : message_lines) {
            chunk.append(line);
            chunk.append("\r\n");
            if (chunk.size() >= kWriteChunk) {
                if (!platform::WriteAll(fd, chunk)) return false;
                chunk.clear();
            }
        }
        return platform::WriteAll(fd, chunk);
    };
    const platform::ReplaceResult result = platform::ReplaceFileWhole(
        folder_fd.Get(), platform::FileNameOf(*target), write_lines, kNewFileMode);
    return result == platform::ReplaceResult::Written ? 0 : -2;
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
    message.message_lines.Reserve(static_cast<int32_t>(lines.size()), file.bytes.size());
    for (const std::string_view line : lines) {
        if (!message.message_lines.Append(line)) break;  // 2147483647 lines
        if (line.substr(0, 2) == "--") message.part_starts.Append(message.message_lines.Count());
    }
    message.message_lines.ShrinkToFit();
    return 0;
}

}  // namespace kestrom
