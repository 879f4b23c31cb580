/*
 * Implements the owning descriptor's move and close rules, plus open, read and write loops that
 * start again after EINTR.
 */
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // The self check keeps a self-move from closing the very descriptor it would then hold;
    // otherwise the old one is closed and other's is taken.
    if (this != &other) Reset(other.Release());
    return *this;
}

int FileDescriptor::Release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileDescriptor::Reset(int fd) noexcept {
    // close() is not retried after EINTR: on Linux the descriptor is released all the same, and
    // closing it again could close one that another thread has just opened.
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
}

bool FileDescriptor::Close() noexcept {
    if (fd_ < 0) return true;
    // Released before closing, so the object holds nothing even when close() fails.
    const int fd = Release();
    return ::close(fd) == 0;
}

FileDescriptor OpenFile(const std::string& path, int flags, unsigned mode) {
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EINTR) return FileDescriptor(fd);
    }
}

bool ReadToEnd(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A read of zero is the end of the file; every earlier piece has already been appended to
        // out.
        if (got == 0) return true;
        out.append(buffer, static_cast<size_t>(got));
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t put = ::write(fd, data.data(), data.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write drops only the bytes written, and the loop writes the rest.
        data.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

}  // namespace platform
