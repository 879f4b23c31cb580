// A small disk for the tests of a full disk: a tmpfs of a given size mounted over a folder (which
// needs root; Mounted() tells whether it worked, and a test skips when not), entered as the
// working folder while it lives. Fill() takes all but `free_bytes` of its room.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace import_test {

class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, uint64_t bytes) : folder_(folder) {
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        // The working folder was the folder under the mount: enter the mount itself.
        if (mounted_) std::filesystem::current_path(folder);
    }
    ~SmallDisk() {
        if (!mounted_) return;
        ::umount2(folder_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::current_path(folder_, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }

    // Room left, in bytes.
    uint64_t Free() const {
        struct statvfs s {};
        if (::statvfs(folder_.c_str(), &s) != 0) return 0;
        return uint64_t{s.f_bavail} * s.f_frsize;
    }

    // Writes a filler file that leaves about `free_bytes` of room; false when it could not.
    bool Fill(uint64_t free_bytes) {
        const uint64_t now = Free();
        if (now < free_bytes) return false;
        const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        const std::string block(4096, 'f');
        uint64_t left = now - free_bytes;
        bool ok = true;
        while (ok && left >= block.size()) {
            ok = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
            left -= block.size();
        }
        return ::close(fd) == 0 && ok;
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

}  // namespace import_test
