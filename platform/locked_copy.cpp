#include "platform/locked_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/codepage.h"
#include "platform/file_descriptor.h"

namespace platform {

namespace {

std::string Failed(const std::filesystem::path& file, int err) {
    return file.filename().string() + ": " + std::strerror(err);
}

// Only a regular file is copied: a FIFO, a device (a link to /dev/zero) or a folder is not a file
// of lines, and reading one could wait or go on for ever.
bool IsRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Reads the next piece of `fd` into `buffer`: its size, 0 at the end, -1 on an error (errno).
ssize_t ReadPiece(int fd, char* buffer, size_t size) {
    while (true) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// Whether the file is well-formed UTF-8 holding at least one byte outside ASCII, read from its
// start; nullopt on a read error (errno). A sequence split between two pieces is carried over.
std::optional<bool> IsUtf8BeyondAscii(int fd) {
    char buffer[65536];
    std::string carried;
    bool beyond_ascii = false;
    while (true) {
        const ssize_t got = ReadPiece(fd, buffer, sizeof buffer);
        if (got < 0) return std::nullopt;
        if (got == 0) return carried.empty() && beyond_ascii;
        carried.append(buffer, static_cast<size_t>(got));
        const size_t whole = Utf8WellFormedPrefix(carried);
        // No well-formed sequence is longer than four bytes: more left over is no cut sequence.
        if (carried.size() - whole >= 4) return false;
        beyond_ascii = beyond_ascii ||
                       std::any_of(carried.begin(), carried.end(), [](char c) { return c & 0x80; });
        carried.erase(0, whole);
    }
}

}  // namespace

LockedCopy CopyFileLocked(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::string* why, CopyText text) {
    // Opened without waiting: the open of a FIFO would wait for a writer (or a reader) for ever.
    const FileDescriptor in = OpenFile(source.string(), O_RDONLY | O_NONBLOCK);
    if (!in.Valid()) {
        *why = Failed(source, errno);
        return LockedCopy::Failed;
    }
    if (!IsRegularFile(in.Get())) {
        *why = source.filename().string() + " cannot be read: it is not a regular file";
        return LockedCopy::Failed;
    }
    const FileDescriptor out = OpenFile(target.string(), O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
    if (!out.Valid()) {
        *why = Failed(target, errno);
        return LockedCopy::Failed;
    }
    if (!IsRegularFile(out.Get())) {
        *why = target.filename().string() + " cannot be written: it is not a regular file";
        return LockedCopy::Failed;
    }
    if (::flock(out.Get(), LOCK_EX | LOCK_NB) != 0) {
        return LockedCopy::TargetInUse;
    }
    bool to_ansi = false;
    if (text == CopyText::AnsiFromUtf8) {
        const std::optional<bool> utf8 = IsUtf8BeyondAscii(in.Get());
        if (!utf8 || ::lseek(in.Get(), 0, SEEK_SET) != 0) {
            *why = Failed(source, errno);
            return LockedCopy::Failed;
        }
        to_ansi = *utf8;
    }
    if (::ftruncate(out.Get(), 0) != 0) {
        *why = Failed(target, errno);
        return LockedCopy::Failed;
    }
    // A copy cut short (a full disk) leaves no part of the source behind: the target goes while
    // it is still locked, so no reader takes the part for the whole.
    auto cut_short = [&](const std::filesystem::path& file, int err) {
        *why = Failed(file, err);
        ::unlink(target.c_str());
        return LockedCopy::Failed;
    };
    char buffer[65536];
    std::string carried;  // UTF-8 to convert, up to a sequence cut at the end of a piece
    bool first = true;
    while (true) {
        const ssize_t got = ReadPiece(in.Get(), buffer, sizeof buffer);
        if (got < 0) return cut_short(source, errno);
        const std::string_view piece(buffer, static_cast<size_t>(got));
        if (to_ansi) {
            carried.append(piece);
            if (first && carried.starts_with(kUtf8Mark)) carried.erase(0, kUtf8Mark.size());
            first = false;
            // Only a sequence cut at the end of the piece waits for the next one; anything else
            // that is not well-formed (the file changed since it was read) is converted as it is.
            size_t whole = Utf8WellFormedPrefix(carried);
            if (got == 0 || carried.size() - whole >= 4) whole = carried.size();
            const std::string ansi = Utf8ToAnsiString(std::string_view(carried).substr(0, whole));
            carried.erase(0, whole);
            if (!WriteAll(out.Get(), ansi)) return cut_short(target, errno);
        } else if (!WriteAll(out.Get(), piece)) {
            return cut_short(target, errno);
        }
        if (got == 0) break;
    }
    return LockedCopy::Copied;
}

}  // namespace platform
