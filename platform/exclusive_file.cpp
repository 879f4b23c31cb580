#include "platform/exclusive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

ExclusiveFile::~ExclusiveFile() { Close(); }

ExclusiveFile::ExclusiveFile(ExclusiveFile&& other) noexcept : fd_(other.fd_), error_(other.error_) {
    other.fd_ = -1;
}

ExclusiveFile& ExclusiveFile::operator=(ExclusiveFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        error_ = other.error_;
        other.fd_ = -1;
    }
    return *this;
}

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
        case OpenMode::Read: flags |= O_RDONLY; break;
        case OpenMode::ReadWrite: flags |= O_RDWR; break;
        case OpenMode::OpenAlways: flags |= O_RDWR | O_CREAT; break;
        case OpenMode::CreateAlways: flags |= O_RDWR | O_CREAT; break;
    }
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        error_ = ErrorFromErrno(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        error_ = OpenError::Other;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        error_ = S_ISDIR(st.st_mode) ? OpenError::Missing : OpenError::NotAFile;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        error_ = err == EWOULDBLOCK ? OpenError::Held : ErrorFromErrno(err);
        return false;
    }
    // Emptied only once the lock is ours, so a file held by another is never truncated.
    if (mode == OpenMode::CreateAlways && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        error_ = OpenError::Other;
        return false;
    }
    fd_ = fd;
    error_ = OpenError::None;
    return true;
}

void ExclusiveFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the flock
        fd_ = -1;
    }
}

long ExclusiveFile::Read(void* buffer, size_t n) {
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, n);
        if (got < 0 && errno == EINTR) continue;
        return static_cast<long>(got);
    }
}

bool ExclusiveFile::Write(const void* data, size_t n) {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t put = ::write(fd_, p, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

bool ExclusiveFile::SeekEnd() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_END) >= 0; }
bool ExclusiveFile::SeekStart() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) >= 0; }

int64_t ExclusiveFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool ExclusiveFile::ReadAll(std::string& out) {
    char buffer[65536];
    for (;;) {
        const long got = Read(buffer, sizeof buffer);
        if (got < 0) return false;
        if (got == 0) return true;
        out.append(buffer, static_cast<size_t>(got));
    }
}

FileHolder::FileHolder(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileHolder::~FileHolder() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
