// File-backed registry store.
//
// A key is a folder under ${XDG_CONFIG_HOME:-$HOME/.config}/registry/<ROOT>/<key path>, where the
// key path's "\" separators become "/". Each value is one file in that folder holding a one-line
// type header and then the value's data byte for byte. Every write goes to a temporary file that is
// renamed over the value under an exclusive lock of the key, so a reader in any process sees either
// the old or the new data, never a mix. Files are created with mode 0600. Only a plain file holds a
// value: a FIFO, device, socket or folder of a value's name reads as a missing value, and reading
// never waits on it.
//
// The calls mirror the Win32 functions the callers were written against; results are the Win32
// error codes (ERROR_SUCCESS = 0).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"

namespace platform::registry {

enum class Root { CurrentUser, LocalMachine };

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_MORE_DATA = 234;

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

class Key;
using KeyPtr = std::unique_ptr<Key>;

// The folder that holds the store's roots (for tests and tools). Empty when there is no config
// folder (paths.h): then no key can be opened or created, every read finds nothing and every
// write is refused.
std::string StoreFolder();

// Opens the key, creating it and its parents when missing (RegCreateKeyExA). Null on failure.
KeyPtr CreateKey(Root root, std::string_view path);
// Opens an existing key (RegOpenKeyExA). Null when it does not exist.
KeyPtr OpenKey(Root root, std::string_view path);

// Several values of one key read or written as one unit: Lock(Exclusive) before a group of
// changes, Lock(Shared) before a group of reads, so a reader in another process sees the whole of
// one group of changes or none of it, never a blend of two. While a key object holds the lock
// its own SetValue and DeleteValue do not take it again; other key objects of the same key, in
// this process or another, wait for it. Unlock, or the key's end, lets it go. A key object that
// holds the shared lock only reads: a change through it would wait for its own lock.
enum class KeyLockKind { Shared, Exclusive };

class Key {
public:
    explicit Key(std::string folder) : folder_(std::move(folder)) {}
    ~Key();
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // Waits for the key's lock. False when the lock file cannot be made (the calls then go on
    // without it, one value at a time).
    bool Lock(KeyLockKind kind);
    void Unlock();

    // RegQueryValueExA: copies the data into `data` when it fits into *size bytes and sets *size to
    // the data's length. With `data` null only the length is reported. Data longer than *size gives
    // ERROR_MORE_DATA and leaves `data` unspecified. `type` may be null.
    long QueryValue(std::string_view name, uint32_t* type, char* data, uint32_t* size) const;
    // RegSetValueExA: stores the bytes exactly as given (a REG_SZ caller includes its zero).
    long SetValue(std::string_view name, uint32_t type, const char* data, uint32_t size);
    // RegDeleteValueA.
    long DeleteValue(std::string_view name);

    const std::string& Folder() const { return folder_; }

private:
    std::string ValuePath(std::string_view name) const;
    std::string folder_;
    FileDescriptor group_lock_;  // the lock file while Lock holds it
    bool group_exclusive_ = false;
};

}  // namespace platform::registry
