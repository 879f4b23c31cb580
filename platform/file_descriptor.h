// An owned file descriptor, and whole reads and writes on a descriptor.
//
// FileDescriptor owns one descriptor and closes it exactly once: when it goes, when Reset or
// Close is called, or never when Release hands it on. Moving it moves the ownership. Close
// reports whether close() succeeded, for writers that must know their data reached the file.
//
// ReadToEnd and WriteAll go on after EINTR and after short reads and writes; they fail only on a
// real error, leaving errno as the failing call set it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;

    [[nodiscard]] bool Valid() const { return fd_ >= 0; }
    [[nodiscard]] int Get() const { return fd_; }
    // Gives up ownership without closing; the caller closes what it gets.
    [[nodiscard]] int Release() noexcept;
    // Closes the descriptor held (if any) and takes `fd`.
    void Reset(int fd = -1) noexcept;
    // Closes now; false when close() failed (errno tells why). Nothing held: true.
    bool Close() noexcept;

private:
    int fd_ = -1;
};

// Opens `path` with open(2)'s flags and mode, retried after EINTR; O_CLOEXEC is always added.
[[nodiscard]] FileDescriptor OpenFile(const std::string& path, int flags, unsigned mode = 0);

// Appends the rest of the file to `out`; false on a read error.
[[nodiscard]] bool ReadToEnd(int fd, std::string& out);

// Writes every byte of `data`; false on a write error.
[[nodiscard]] bool WriteAll(int fd, std::string_view data);

}  // namespace platform
