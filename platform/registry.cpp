#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/file_descriptor.h"
#include "platform/paths.h"

namespace platform::registry {

// A value file: the header "REG <type>\n", then the data exactly as it was set.
namespace {

constexpr std::string_view kHeader = "REG ";
constexpr const char* kLockName = ".lock";

std::string RootFolder(Root root) {
    return JoinPath(StoreFolder(),
                    root == Root::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE");
}

// Key names are case-insensitive in the registry; the store keeps them as given and the callers
// always spell their keys one way. "\" separates the levels.
std::string KeyFolder(Root root, std::string_view path) {
    std::string folder = RootFolder(root);
    std::string part;
    auto flush = [&] {
        if (!part.empty() && part != "." && part != "..") folder = JoinPath(folder, part);
        part.clear();
    };
    for (char c : path) {
        if (c == '\\' || c == '/') {
            flush();
        } else {
            part += c;
        }
    }
    flush();
    return folder;
}

// A value is read only from a plain file, and never waits: a FIFO, a device or a socket that
// bears a value's name (or its lock file's) holds no value, so its open must not block for a
// writer nor its read for data.
bool ReadWhole(const std::string& path, std::string& out) {
    const FileDescriptor fd = OpenFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ReadToEnd(fd.Get(), out);
}

// Opens the key's lock file and waits for its lock; nothing when the file cannot be made.
FileDescriptor TakeKeyLock(const std::string& folder, int operation) {
    FileDescriptor fd = OpenFile(JoinPath(folder, kLockName), O_RDWR | O_CREAT | O_NONBLOCK, 0600);
    if (fd.Valid()) {
        while (::flock(fd.Get(), operation) != 0 && errno == EINTR) {
        }
    }
    return fd;
}

// Holds the key's lock file for the length of one change, so that two writers of one key (in any
// process) take turns; nothing when the key object holds the lock for a group already.
class KeyLock {
public:
    KeyLock(const std::string& folder, bool held) {
        if (!held) fd_ = TakeKeyLock(folder, LOCK_EX);
    }

private:
    FileDescriptor fd_;  // closing it releases the lock
};

}  // namespace

std::string StoreFolder() {
    const std::string config = ConfigFolder();
    return config.empty() ? std::string() : JoinPath(config, "registry");
}

KeyPtr CreateKey(Root root, std::string_view path) {
    if (StoreFolder().empty()) return nullptr;
    const std::string folder = KeyFolder(root, path);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!FolderExists(folder)) return nullptr;
    ::chmod(StoreFolder().c_str(), 0700);
    return std::make_unique<Key>(folder);
}

KeyPtr OpenKey(Root root, std::string_view path) {
    if (StoreFolder().empty()) return nullptr;
    const std::string folder = KeyFolder(root, path);
    if (!FolderExists(folder)) return nullptr;
    return std::make_unique<Key>(folder);
}

Key::~Key() {
    Unlock();
}

bool Key::Lock(KeyLockKind kind) {
    Unlock();
    const bool exclusive = kind == KeyLockKind::Exclusive;
    group_lock_ = TakeKeyLock(folder_, exclusive ? LOCK_EX : LOCK_SH);
    group_exclusive_ = exclusive && group_lock_.Valid();
    return group_lock_.Valid();
}

void Key::Unlock() {
    group_lock_.Reset();  // closing it lets the lock go
    group_exclusive_ = false;
}

std::string Key::ValuePath(std::string_view name) const {
    // Value names may hold any character but "\0"; "/" and a leading "." are escaped so that a
    // name is always one plain file in the key's folder. The default value is "@".
    std::string file;
    if (name.empty()) return JoinPath(folder_, "@");
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '%' || c == '@' || (i == 0 && c == '.')) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            file += hex;
        } else {
            file += static_cast<char>(c);
        }
    }
    return JoinPath(folder_, file);
}

long Key::QueryValue(std::string_view name, uint32_t* type, char* data, uint32_t* size) const {
    std::string content;
    if (!ReadWhole(ValuePath(name), content)) return ERROR_FILE_NOT_FOUND;
    const auto newline = content.find('\n');
    if (content.compare(0, kHeader.size(), kHeader) != 0 || newline == std::string::npos) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (type)
        *type = static_cast<uint32_t>(std::strtoul(content.c_str() + kHeader.size(), nullptr, 10));
    const size_t length = content.size() - newline - 1;
    if (!size) return data ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    const uint32_t capacity = *size;
    *size = static_cast<uint32_t>(length);
    if (!data) return ERROR_SUCCESS;
    if (length > capacity) return ERROR_MORE_DATA;
    std::memcpy(data, content.data() + newline + 1, length);
    return ERROR_SUCCESS;
}

long Key::SetValue(std::string_view name, uint32_t type, const char* data, uint32_t size) {
    if (!FolderExists(folder_)) return ERROR_FILE_NOT_FOUND;
    KeyLock lock(folder_, group_exclusive_);
    const std::string target = ValuePath(name);
    std::string content = std::string(kHeader) + std::to_string(type) + "\n";
    if (data && size) content.append(data, size);
    return WriteFileAtomically(target, content, 0600).Ok() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

long Key::DeleteValue(std::string_view name) {
    KeyLock lock(folder_, group_exclusive_);
    if (::unlink(ValuePath(name).c_str()) != 0) {
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

}  // namespace platform::registry
