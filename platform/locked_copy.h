// Copying a file over another in place while holding the target locked.
//
// CopyFileLocked copies `source` over `target`, which keeps its identity (a reader that has it
// open reads the new content). The copy takes an exclusive lock (flock) on the target first and is
// refused when another holds a lock on it: a reader that holds the target locked for sharing
// keeps what it reads. A copy that fails once the target was emptied (a read error, a full disk)
// removes the target, so that no part of the source is taken for the whole. Only regular files
// are copied: a source or target that is anything else (a FIFO, a device, a folder) fails at
// once, without waiting and without reading it.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

enum class LockedCopy {
    Copied,
    TargetInUse,  // another holds a lock on the target: nothing was changed
    Failed,       // *why says why, naming the file concerned
};

LockedCopy CopyFileLocked(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::string* why);

}  // namespace platform
