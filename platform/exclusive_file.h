// Files opened without sharing: open() plus flock(LOCK_EX | LOCK_NB). Another opener that holds the
// lock makes the open fail with Held, which callers treat like a missing file.
//
// Only plain files are opened: a folder fails with Missing, anything else that is not a plain
// file (a FIFO, a device such as /dev/zero, a socket) with NotAFile. The open itself never
// blocks, not even on a FIFO that has no writer.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"

namespace platform {

enum class OpenMode {
    Read,          // existing file, read only
    ReadWrite,     // existing file
    OpenAlways,    // read and write, created when missing, content kept
    CreateAlways,  // read and write, created or emptied
};

enum class OpenError { None, Missing, Held, Denied, NotAFile, Other };

class ExclusiveFile {
public:
    ExclusiveFile() = default;

    // Opens and locks the file. On failure returns false and Error() tells why.
    bool Open(const std::string& path, OpenMode mode);
    // The same, but a file held by another opener is tried again until it is free or `limit` has
    // passed; then Error() is Held. Every other failure returns at once.
    bool OpenWhenFree(const std::string& path, OpenMode mode, std::chrono::milliseconds limit);
    bool IsOpen() const { return fd_.Valid(); }
    OpenError Error() const { return error_; }
    void Close();

    // Reads up to n bytes; returns the count read, 0 at the end, -1 on error.
    long Read(void* buffer, size_t n);
    // Writes all n bytes; false on error.
    bool Write(const void* data, size_t n);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    bool SeekEnd();
    int64_t Size() const;
    // Reads the rest of the file.
    bool ReadAll(std::string& out);
    int Descriptor() const { return fd_.Get(); }

private:
    FileDescriptor fd_;  // closing it releases the lock
    OpenError error_ = OpenError::None;
};

}  // namespace platform
