#include "platform/locked_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

LockedCopy CopyFileLocked(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::string* why) {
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
    while (true) {
        const ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return cut_short(source, errno);
        }
        if (!WriteAll(out.Get(), std::string_view(buffer, static_cast<size_t>(got)))) {
            return cut_short(target, errno);
        }
    }
    return LockedCopy::Copied;
}

}  // namespace platform
