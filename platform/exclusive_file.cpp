#include "platform/exclusive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace platform {

static OpenError ErrorFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
        return OpenError::Missing;
    case EACCES:
    case EPERM:
    case EROFS:
        return OpenError::Denied;
    case EWOULDBLOCK:
        return OpenError::Held;
    case ENXIO:  // a FIFO without a reader, a device that is not there
        return OpenError::NotAFile;
    default:
        return OpenError::Other;
    }
}

bool ExclusiveFile::Open(const std::string& path, OpenMode mode) {
    Close();
    // Non-blocking only for the open: a FIFO would wait in it for a writer.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (mode) {
    case OpenMode::Read:
        flags |= O_RDONLY;
        break;
    case OpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case OpenMode::OpenAlways:
        flags |= O_RDWR | O_CREAT;
        break;
    case OpenMode::CreateAlways:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    FileDescriptor fd = OpenFile(path, flags, 0644);
    if (!fd.Valid()) {
        error_ = ErrorFromErrno(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        error_ = OpenError::Other;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = S_ISDIR(st.st_mode) ? OpenError::Missing : OpenError::NotAFile;
        return false;
    }
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    int locked;
    do {
        locked = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        error_ = errno == EWOULDBLOCK ? OpenError::Held : ErrorFromErrno(errno);
        return false;
    }
    // Emptied only once the lock is ours, so a file held by another is never truncated.
    if (mode == OpenMode::CreateAlways && ::ftruncate(fd.Get(), 0) != 0) {
        error_ = OpenError::Other;
        return false;
    }
    fd_ = std::move(fd);
    error_ = OpenError::None;
    return true;
}

bool ExclusiveFile::OpenWhenFree(const std::string& path, OpenMode mode,
                                 std::chrono::milliseconds limit) {
    // Another opener holds such a file for one short write as a rule: a short pause between the
    // tries finds it free soon after it was let go.
    constexpr auto kPause = std::chrono::milliseconds(5);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Open(path, mode)) {
        if (error_ != OpenError::Held || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPause);
    }
    return true;
}

void ExclusiveFile::Close() {
    fd_.Reset();
}

long ExclusiveFile::Read(void* buffer, size_t n) {
    if (!fd_.Valid()) return -1;
    for (;;) {
        const ssize_t got = ::read(fd_.Get(), buffer, n);
        if (got < 0 && errno == EINTR) continue;
        return static_cast<long>(got);
    }
}

bool ExclusiveFile::Write(const void* data, size_t n) {
    return fd_.Valid() && WriteAll(fd_.Get(), std::string_view(static_cast<const char*>(data), n));
}

bool ExclusiveFile::SeekEnd() {
    return fd_.Valid() && ::lseek(fd_.Get(), 0, SEEK_END) >= 0;
}

int64_t ExclusiveFile::Size() const {
    struct stat st {};
    if (!fd_.Valid() || ::fstat(fd_.Get(), &st) != 0) return -1;
    return st.st_size;
}

bool ExclusiveFile::ReadAll(std::string& out) {
    return fd_.Valid() && ReadToEnd(fd_.Get(), out);
}

}  // namespace platform
