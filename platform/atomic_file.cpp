/*
 * Writes a file all or nothing. A new temporary file beside the target is filled by a caller's
 * function, flushed with fsync and closed. It is then renamed over the target, or hard-linked in
 * when an existing file must be kept. WriteFileAtomically and WriteFileAtomicallyAt both run
 * WriteThrough and differ only in how the folder is reached. ReplaceFileWhole first vets and
 * flock-locks any existing file, then uses the At form with that file's permission bits. Every
 * failure is reported as the step and its errno.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/paths.h"

namespace platform {
namespace {

using Step = AtomicWriteOutcome::Step;

// Shared by all threads; fetch_add gives each temporary name in this process its own number, so
// concurrent writers never pick the same name.
std::atomic<unsigned> temporary_count{0};

// A new temporary file in `folder` (relative to `folder_fd`; empty: the folder itself); a name
// left behind by an ended process is passed over.
FileDescriptor CreateTemporary(int folder_fd, const std::string& folder, unsigned mode,
                               std::string& name) {
    // O_EXCL refuses any existing name, so a clash, such as a file left by an ended process with
    // the same pid, moves on to the next count. Any other error returns at once, and 100 clashes
    // in a row give an invalid descriptor.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string file = ".tmp-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(temporary_count.fetch_add(1));
        name = folder.empty() ? file : JoinPath(folder, file);
        int fd;
        do {
            fd = ::openat(folder_fd, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) return FileDescriptor(fd);
    }
    return FileDescriptor();
}

int FsyncRetried(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

// The writer behind both forms: the temporary file in `temporary_folder`, the target `target`,
// both relative to `folder_fd`.
AtomicWriteOutcome WriteThrough(int folder_fd, const std::string& temporary_folder,
                                const std::string& target, const FileFiller& fill, unsigned mode,
                                ExistingFile existing) {
    AtomicWriteOutcome outcome;
    auto fail = [&outcome](Step step, int error) {
        outcome.failed = step;
        outcome.error = error;
        return outcome;
    };
    std::string temporary;
    FileDescriptor fd = CreateTemporary(folder_fd, temporary_folder, mode, temporary);
    if (!fd.Valid()) return fail(Step::Create, errno);

    // fsync runs before the close and the placing, so the placed file's data is on disk. errno is
    // taken at once, since closing may change it.
    const bool written = fill(fd.Get()) && FsyncRetried(fd.Get()) == 0;
    int error = errno;
    const bool closed = fd.Close();
    if (!written || !closed) {
        // When filling and syncing succeeded, the error to report is the one from closing.
        if (written) error = errno;
        ::unlinkat(folder_fd, temporary.c_str(), 0);
        return fail(Step::Write, error);
    }

    // linkat fails with EEXIST when the target exists, so checking and placing are one step. After
    // a link the temporary name must still go, while a successful rename has already moved it.
    const int placed = existing == ExistingFile::Keep
                           ? ::linkat(folder_fd, temporary.c_str(), folder_fd, target.c_str(), 0)
                           : ::renameat(folder_fd, temporary.c_str(), folder_fd, target.c_str());
    // Saved before unlinkat can overwrite it.
    error = errno;
    if (existing == ExistingFile::Keep || placed != 0) ::unlinkat(folder_fd, temporary.c_str(), 0);
    if (placed != 0) return fail(Step::Place, error);
    return outcome;
}

}  // namespace

AtomicWriteOutcome WriteFileAtomically(const std::string& path, std::string_view data,
                                       unsigned mode, ExistingFile existing) {
    // AT_FDCWD resolves a relative path, and the temporary's folder from FolderOf, against the
    // working folder.
    return WriteThrough(
        AT_FDCWD, FolderOf(path), path, [data](int fd) { return WriteAll(fd, data); }, mode,
        existing);
}

AtomicWriteOutcome WriteFileAtomicallyAt(int folder_fd, const std::string& name,
                                         const FileFiller& fill, unsigned mode,
                                         ExistingFile existing) {
    return WriteThrough(folder_fd, std::string(), name, fill, mode, existing);
}

ReplaceResult ReplaceFileWhole(int folder_fd, const std::string& name, const FileFiller& fill,
                               unsigned mode) {
    // Only a name directly in the folder is accepted; an empty name or one such as "a/b" is
    // NotAFile.
    if (name.empty() || name.find('/') != std::string::npos) return ReplaceResult::NotAFile;
    // The file there now, if any: never through a link, never blocking on a FIFO.
    int existing_fd;
    do {
        // O_NOFOLLOW makes a symbolic link fail with ELOOP, reported below as NotAFile; O_NONBLOCK
        // keeps a FIFO from blocking the open.
        existing_fd = ::openat(folder_fd, name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (existing_fd < 0 && errno == EINTR);
    const FileDescriptor existing(existing_fd);
    if (!existing.Valid()) {
        // ENOENT means there is no file yet, and the new one gets the caller's mode.
        if (errno != ENOENT)
            return errno == ELOOP ? ReplaceResult::NotAFile : ReplaceResult::Failed;
    } else {
        struct stat st {};
        if (::fstat(existing.Get(), &st) != 0) return ReplaceResult::Failed;
        if (!S_ISREG(st.st_mode)) return ReplaceResult::NotAFile;
        int locked;
        do {
            locked = ::flock(existing.Get(), LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        // With LOCK_NB a lock held elsewhere gives EWOULDBLOCK, reported as Held, instead of
        // waiting. The descriptor stays open until return, so the lock lasts through the write.
        if (locked != 0) return errno == EWOULDBLOCK ? ReplaceResult::Held : ReplaceResult::Failed;
        // All permission bits, setuid, setgid and sticky included, carry over to the replacement.
        mode = st.st_mode & 07777;
    }
    return WriteFileAtomicallyAt(folder_fd, name, fill, mode).Ok() ? ReplaceResult::Written
                                                                   : ReplaceResult::Failed;
}

}  // namespace platform
