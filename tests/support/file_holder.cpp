/*
 * Opens or creates a file and holds an exclusive non-blocking flock on it while the object lives.
 */
#include "tests/support/file_holder.h"

#include <fcntl.h>
#include <sys/file.h>

namespace test_support {

FileHolder::FileHolder(const std::string& path)
    : fd_(platform::OpenFile(path, O_RDWR | O_CREAT, 0644)) {
    // If another holder already has the lock, the descriptor is released, so Holding() reports
    // false.
    if (fd_.Valid() && ::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) fd_.Reset();
}

}  // namespace test_support
