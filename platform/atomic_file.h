// Writing a whole file all or nothing: the data goes to a temporary file beside the target, is
// flushed to disk and then put in place in one step, so a reader (or a crash) sees the old file
// or the new one, never a part.
//
// Contract of WriteFileAtomically:
//   - The temporary file is a hidden file (".tmp-<process>-<count>") in the target's folder,
//     created new (never one that exists) with `mode` (less the umask); it never outlives the
//     call, whatever fails.
//   - ExistingFile::Replace renames it over the target; ExistingFile::Keep links it in only when
//     no file of that name exists (the check and the placing are one step), so an existing file is
//     never touched and the outcome names EEXIST.
//   - Every call is retried after EINTR, every short write continued.
//   - The outcome names the step that failed and its errno.
//   - WriteFileAtomicallyAt does the same for `name` in the folder open as `folder_fd`: the
//     temporary file and the target are reached through that descriptor only, so a folder (or a
//     link) swapped in on the way by another program cannot send the data anywhere else. `fill`
//     writes the data into the temporary file's descriptor and returns false (errno set) when it
//     cannot; the data never has to be held whole in memory.
//
// ReplaceFileWhole writes `name` in an open folder as a file opened without sharing would be
// written (exclusive_file.h), but all or nothing:
//   - a name that is a symbolic link, a folder or any other non-plain file is left alone
//     (NotAFile): nothing is written through a link;
//   - an existing plain file held by another opener (flock) is left alone (Held); otherwise its
//     lock is held until the new file is in place, and the new file keeps its permission bits;
//   - a new file gets `mode` (less the umask);
//   - a failure on the way (a full disk, a file size limit) leaves the old file as it was (Failed).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class ExistingFile { Replace, Keep };

struct AtomicWriteOutcome {
    enum class Step { None, Create, Write, Place };
    Step failed = Step::None;  // None: the file is in place
    int error = 0;             // errno of the failed step

    [[nodiscard]] bool Ok() const { return failed == Step::None; }
};

// Writes the file's data into the descriptor given; false (errno set) on failure.
using FileFiller = std::function<bool(int fd)>;

[[nodiscard]] AtomicWriteOutcome WriteFileAtomically(const std::string& path, std::string_view data,
                                                     unsigned mode,
                                                     ExistingFile existing = ExistingFile::Replace);

[[nodiscard]] AtomicWriteOutcome WriteFileAtomicallyAt(
    int folder_fd, const std::string& name, const FileFiller& fill, unsigned mode,
    ExistingFile existing = ExistingFile::Replace);

enum class ReplaceResult { Written, Held, NotAFile, Failed };

[[nodiscard]] ReplaceResult ReplaceFileWhole(int folder_fd, const std::string& name,
                                             const FileFiller& fill, unsigned mode);

}  // namespace platform
