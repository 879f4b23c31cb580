// A backup of a keyed table file: one committed state of it, copied while other programs may be
// writing it.
//
// BackupTableFile copies `source` as `target` inside one read transaction of the source, so the
// copy never holds part of a transaction: while it lasts no writer can commit, and a table file
// in journal mode DELETE (as the tables keep theirs) then holds exactly its last committed state,
// which is copied as it lies on disk, byte for byte, and flushed to the disk before it takes the
// target's name. (A file another program turned to WAL mode is copied through SQLite's backup
// interface instead, which takes in what the WAL holds.) A journal left by a writer that died is
// rolled back first. A writer that is committing holds the file for a moment: the read
// transaction waits for it until `wait` is over. The copy is made under a hidden name beside the
// target and renamed over it, so a copy that fails (the source missing or unreadable, the disk
// full) leaves the previous target as it was, and nothing of the failed copy stays. What the
// backups of killed programs left beside the target (tables/stale_files.h) is removed first.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace tables {

// False when the copy could not be made; *why then says why.
bool BackupTableFile(const std::filesystem::path& source, const std::filesystem::path& target,
                     std::chrono::milliseconds wait, std::string* why);

}  // namespace tables
