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
#pragma once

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

[[nodiscard]] AtomicWriteOutcome WriteFileAtomically(const std::string& path, std::string_view data,
                                                     unsigned mode,
                                                     ExistingFile existing = ExistingFile::Replace);

}  // namespace platform
