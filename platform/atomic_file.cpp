#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/paths.h"

namespace platform {
namespace {

using Step = AtomicWriteOutcome::Step;

std::atomic<unsigned> temporary_count{0};

// A new temporary file in `folder`; a name left behind by an ended process is passed over.
FileDescriptor CreateTemporary(const std::string& folder, unsigned mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = JoinPath(folder, ".tmp-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(temporary_count.fetch_add(1)));
        FileDescriptor fd = OpenFile(name, O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd.Valid() || errno != EEXIST) return fd;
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

}  // namespace

AtomicWriteOutcome WriteFileAtomically(const std::string& path, std::string_view data,
                                       unsigned mode, ExistingFile existing) {
    AtomicWriteOutcome outcome;
    auto fail = [&outcome](Step step, int error) {
        outcome.failed = step;
        outcome.error = error;
        return outcome;
    };
    std::string temporary;
    FileDescriptor fd = CreateTemporary(FolderOf(path), mode, temporary);
    if (!fd.Valid()) return fail(Step::Create, errno);

    const bool written = WriteAll(fd.Get(), data) && FsyncRetried(fd.Get()) == 0;
    int error = errno;
    const bool closed = fd.Close();
    if (!written || !closed) {
        if (written) error = errno;
        ::unlink(temporary.c_str());
        return fail(Step::Write, error);
    }

    const int placed = existing == ExistingFile::Keep ? ::link(temporary.c_str(), path.c_str())
                                                      : ::rename(temporary.c_str(), path.c_str());
    error = errno;
    if (existing == ExistingFile::Keep || placed != 0) ::unlink(temporary.c_str());
    if (placed != 0) return fail(Step::Place, error);
    return outcome;
}

}  // namespace platform
