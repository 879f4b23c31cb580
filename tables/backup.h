// A backup of a keyed table file: one committed state of it, copied while other programs may be
// writing it.
//
// BackupTableFile copies `source` as `target` through SQLite's backup interface, all pages inside
// one read transaction of the source, so the copy never holds part of a transaction. A writer that
// is committing holds the file for a moment: the copy is tried again until `wait` is over. The
// copy is made under a hidden name beside the target and renamed over it, so a copy that fails
// (the source missing or unreadable, the disk full) leaves the previous target as it was, and
// nothing of the failed copy stays. What the backups of killed programs left beside the target
// (tables/stale_files.h) is removed first.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace tables {

// False when the copy could not be made; *why then says why.
bool BackupTableFile(const std::filesystem::path& source, const std::filesystem::path& target,
                     std::chrono::milliseconds wait, std::string* why);

}  // namespace tables
