// Reading and preparing the mail library's stored settings in a temporary home, the way another
// program would see them in the registry store.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/registry.h"
#include "tests/support/temp_home.h"

namespace settings_view {

inline constexpr const char* kKeyPath = "SOFTWARE\\Ombrisoft\\Kestrom";

struct StoredValue {
    uint32_t type = 0;
    std::string data;  // byte for byte, a REG_SZ's zero included
    bool operator==(const StoredValue&) const = default;
};

inline std::string KeyFolder(const test_support::TempHome& home) {
    return home.ConfigHome() + "/registry/HKEY_CURRENT_USER/SOFTWARE/Ombrisoft/Kestrom";
}

// Every value of the key, by name; empty when the key does not exist.
inline std::map<std::string, StoredValue> StoredValues(const test_support::TempHome& home) {
    std::map<std::string, StoredValue> values;
    test_support::EnvironmentOverride here(home.Environment());
    const auto key = platform::registry::OpenKey(platform::registry::Root::CurrentUser, kKeyPath);
    if (!key) return values;
    DIR* folder = ::opendir(key->Folder().c_str());
    if (!folder) return values;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;  // the store's own lock and temporary files
        StoredValue value;
        uint32_t size = 0;
        key->QueryValue(name, &value.type, nullptr, &size);
        value.data.resize(size);
        key->QueryValue(name, &value.type, value.data.data(), &size);
        values[name] = value;
    }
    ::closedir(folder);
    return values;
}

inline StoredValue Sz(const std::string& text) {
    return {platform::registry::REG_SZ, text + std::string(1, '\0')};
}

// Stores raw data under a value name, as another program might have.
inline void StoreRaw(const test_support::TempHome& home, const std::string& name,
                     const std::string& data, uint32_t type = platform::registry::REG_SZ) {
    test_support::EnvironmentOverride here(home.Environment());
    const auto key = platform::registry::CreateKey(platform::registry::Root::CurrentUser, kKeyPath);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->SetValue(name, type, data.data(), static_cast<uint32_t>(data.size())),
              platform::registry::ERROR_SUCCESS);
}

inline void StoreText(const test_support::TempHome& home, const std::string& name,
                      const std::string& text) {
    StoreRaw(home, name, text + std::string(1, '\0'));
}

}  // namespace settings_view
