#include "mail/mailbox/message_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/message_limits.h"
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

// The part of a message file's bytes that holds lines: all up to a Ctrl-Z.
std::string_view MessageFileText(std::string_view bytes) {
    return bytes.substr(0, bytes.find(kCtrlZ));
}

// The line that begins at `at` (at < bytes.size()): puts it in `line` and returns where the next
// one begins, after the CR that ends it and an LF right after that CR.
size_t NextMessageFileLine(std::string_view bytes, size_t at, std::string_view* line) {
    const size_t cr = bytes.find('\r', at);
    if (cr == std::string_view::npos) {
        *line = bytes.substr(at);
        return bytes.size();
    }
    *line = bytes.substr(at, cr - at);
    return cr + 1 < bytes.size() && bytes[cr + 1] == '\n' ? cr + 2 : cr + 1;
}

// Reads a message file into `lines`: 0, or the import functions' -1 (empty path), -2 (cannot be
// opened, not a plain file, larger than kMessageCeiling, or a read failed) or -3 (no line). The
// file is read in pieces straight into the room after the store's last line, and each line is
// moved down over the line ends before it where it was read, so the bytes are read once into the
// block where the lines stay and memory never holds more than the lines and one piece. With
// `header_only` the lines end before the first empty line (and the rest is not read).
// `part_starts`, when given, gets every line that begins with "--".
int32_t ReadImportLines(const std::string& path, bool header_only, LineStore& lines,
                        LineNumbers* part_starts) {
    constexpr size_t kPiece = 256 * 1024;
    if (path.empty()) return -1;
    platform::ExclusiveFile file;
    if (!file.Open(path, platform::OpenMode::Read)) return -2;
    const int64_t size = file.Size();
    if (size < 0 || static_cast<uint64_t>(size) > kMessageCeiling) return -2;
    // One block for the whole file, and a byte more to see its end.
    const size_t expected = static_cast<size_t>(size) + 1;
    (void)lines.TailSpace(header_only ? std::min(expected, kPiece) : expected);

    size_t total = 0;       // bytes read
    size_t pending = 0;     // bytes at the room's start not cut into lines yet (no CR among them)
    bool skip_lf = false;   // the last line ended with a CR that was the last byte read
    bool has_text = false;  // a byte before any Ctrl-Z
    bool done = false;
    // Stores the line [from, from + length) of the room as the next line at its start + written.
    size_t written = 0;
    char* room = nullptr;
    const auto emit = [&](size_t from, size_t length) {
        if (header_only && length == 0) return false;
        if (from != written) std::memmove(room + written, room + from, length);
        if (!lines.CommitTail(length)) return false;  // the header lines' capacity, or 2^31 - 1
        if (part_starts && length >= 2 && room[written] == '-' && room[written + 1] == '-')
            part_starts->Append(lines.Count());
        written += length;
        return true;
    };
    while (!done) {
        // The file's size was a snapshot: after its last byte one more is asked for to see the
        // end, and a file that grew since is read on in whole pieces.
        const size_t want = total < expected ? std::min(kPiece, expected - total) : kPiece;
        room = lines.TailSpace(pending + want, pending);
        written = 0;
        const long got = file.Read(room + pending, want);
        if (got < 0) return -2;
        total += static_cast<size_t>(got);
        if (total > kMessageCeiling) return -2;
        bool last = got == 0;
        size_t end = pending + static_cast<size_t>(got);
        if (const void* z = std::memchr(room + pending, kCtrlZ, end - pending)) {
            end = static_cast<size_t>(static_cast<const char*>(z) - room);
            last = true;
        }
        has_text = has_text || end > 0;
        size_t from = 0;  // where the line being cut begins
        if (skip_lf && end > 0) {
            skip_lf = false;
            if (room[0] == '\n') from = 1;
        }
        size_t scan = std::max(from, pending);
        while (!done) {
            const void* cr = std::memchr(room + scan, '\r', end - scan);
            if (!cr) break;
            const size_t at = static_cast<size_t>(static_cast<const char*>(cr) - room);
            done = !emit(from, at - from);
            from = at + 1;
            if (from < end) {
                if (room[from] == '\n') ++from;
            } else if (!last) {
                skip_lf = true;
            }
            scan = from;
        }
        if (done) break;
        if (last) {
            if (from < end) (void)emit(from, end - from);  // a last line without a line end
            break;
        }
        // The start of the next line goes to the room's new start (the end of the lines).
        if (from != written) std::memmove(room + written, room + from, end - from);
        pending = end - from;
    }
    if (!has_text) return -3;
    lines.ShrinkToFit();
    if (part_starts) part_starts->ShrinkToFit();
    return 0;
}

// The header lines of a message whose lines are `message_lines`: those before the first empty
// line, at most kHeaderLineCapacity.
LineStore HeaderLinesOf(const LineStore& message_lines) {
    LineStore header_lines(kHeaderLineCapacity);
    for (const std::string_view line : message_lines) {
        if (line.empty() || !header_lines.Append(line)) break;
    }
    header_lines.ShrinkToFit();
    return header_lines;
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
    bytes = MessageFileText(bytes);
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < bytes.size();) {
        std::string_view line;
        at = NextMessageFileLine(bytes, at, &line);
        lines.push_back(line);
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
    LineStore header_lines(kHeaderLineCapacity);
    if (const int32_t result = ReadImportLines(path, true, header_lines, nullptr); result != 0)
        return result;
    message.header_lines = std::move(header_lines);
    return 0;
}

int32_t ImportMessage(const std::string& path, LoadedMessage& message) {
    LineStore lines;
    LineNumbers part_starts;
    if (const int32_t result = ReadImportLines(path, false, lines, &part_starts); result != 0)
        return result;
    message.ClearMessage();
    message.header_lines = HeaderLinesOf(lines);
    message.message_lines = std::move(lines);
    message.part_starts = std::move(part_starts);
    return 0;
}

}  // namespace kestrom
