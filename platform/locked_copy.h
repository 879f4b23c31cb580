// Copying a file over another in place while holding the target locked.
//
// CopyFileLocked copies `source` over `target`, which keeps its identity (a reader that has it
// open reads the new content). The copy takes an exclusive lock (flock) on the target first and is
// refused when another holds a lock on it: a reader that holds the target locked for sharing
// keeps what it reads. A copy that fails once the target was emptied (a read error, a full disk)
// removes the target, so that no part of the source is taken for the whole. Only regular files
// are copied: a source or target that is anything else (a FIFO, a device, a folder) fails at
// once, without waiting and without reading it.
//
// CopyText::AnsiFromUtf8 copies a text file that is well-formed UTF-8 and not plain ASCII as its
// text in the ANSI code page (codepage.h: a character the code page lacks becomes "?"), without
// a leading byte-order mark; any other file (plain ASCII, text in a code page) is copied byte
// for byte. The source is read twice then: once to tell which it is, once to copy it.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

enum class LockedCopy {
    Copied,
    TargetInUse,  // another holds a lock on the target: nothing was changed
    Failed,       // *why says why, naming the file concerned
};

enum class CopyText { Bytes, AnsiFromUtf8 };

LockedCopy CopyFileLocked(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::string* why, CopyText text = CopyText::Bytes);

}  // namespace platform
