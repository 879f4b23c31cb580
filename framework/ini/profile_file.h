// Profile (INI) files: sections of "key=value" lines, read and written by section and key.
//
// Section and key names match without regard to case, as the programs' INI files always have;
// order and unknown lines are kept when a file is rewritten. A missing file reads as empty. Each
// write replaces the file whole (a temporary file renamed over it), so a reader never sees half a
// file. The parsing is pure: ParseProfile and FormatProfile take and give text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

struct ProfileEntry {
    std::string key;
    std::string value;
};

struct ProfileSection {
    std::string name;
    std::vector<ProfileEntry> entries;
};

struct Profile {
    std::vector<ProfileSection> sections;

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Sets the value (nothing: removes the key). An emptied section stays.
    void Set(std::string_view section, std::string_view key, std::optional<std::string_view> value);
};

[[nodiscard]] Profile ParseProfile(std::string_view text);
[[nodiscard]] std::string FormatProfile(const Profile& profile);

// File forms over a path.
Profile ReadProfile(const std::string& path);
bool WriteProfile(const std::string& path, const Profile& profile);

}  // namespace framework
