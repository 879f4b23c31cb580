// Files that a thread's table connection (tables/connection.h) leaves in a table folder when its
// program is killed: the private main file ".tables-<host>-<pid>-<n>.db", that file's journal,
// and the super-journals ("<main file>-mj<hex>") of commits across several table files that were
// cut short.
//
// RemoveStaleFiles removes those of the programs of this host that no longer run; files of a
// process that still runs (or of a process id that was given to another program since) are kept,
// and so are the files of other hosts, which share the folder over the network.
//
// A super-journal is what tells SQLite that the journals of a cut-short commit across files hold
// a rollback it must make: removed too early, those journals would be taken for finished commits
// and the table files left half written. So while a journal it lists could still be rolled back
// with it (a complete journal that names it), that journal's table file is read first, which
// makes SQLite roll the journal back; a super-journal that some journal still needs afterwards
// (its table locked by another program) stays for a later clean-up.
#pragma once

#include <filesystem>
#include <string>

namespace tables {

// The host name as it appears in the private main file's name.
std::string HostTag();

// Whether SQLite could still roll the journal back with the help of that super-journal: the
// journal is complete (its header, written last, is there) and names the super-journal.
bool JournalNeedsSuperJournal(const std::filesystem::path& journal,
                              const std::filesystem::path& super_journal);

// Removes what the ended programs of this host left in `folder`; never fails (what cannot be
// removed stays).
void RemoveStaleFiles(const std::filesystem::path& folder);

// A copy made under a hidden name beside its target and renamed over it at the end (a table
// backup) leaves that file, and its journal, when its program is killed midway. The hidden name
// of this process's copy number `n` of `target`: ".<name>-<host>-<pid>-<n>.new".
std::filesystem::path CopyBeside(const std::filesystem::path& target, unsigned n);

// Removes the hidden copies of `target`, with their journals, that ended programs of this host
// left (also those named ".<name>-<pid>-<n>.new", without the host, by earlier versions); never
// fails.
void RemoveStaleCopies(const std::filesystem::path& target);

}  // namespace tables
