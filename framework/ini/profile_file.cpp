/*
 * Parses INI-style text into sections of key and value entries, lets Profile::Get and Profile::Set
 * look up and change entries by case-insensitive name, and formats the sections back into text.
 * ReadProfile and WriteProfile run this parsing and formatting over a file path. Comment lines,
 * lines without '=' and entries before the first section header are dropped on parsing.
 */
#include "framework/ini/profile_file.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.h"

namespace framework {

namespace {

// Casting to unsigned char keeps bytes above 127 from reaching tolower as negative values.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Dropping a trailing '\r' lets files with CRLF line ends parse the same as LF files.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

// Every section with the name is searched in file order, so when a section name repeats, the first
// matching key wins.
std::optional<std::string> Profile::Get(std::string_view section, std::string_view key) const {
    for (const ProfileSection& s : sections) {
        if (!SameName(s.name, section)) continue;
        for (const ProfileEntry& e : s.entries) {
            if (SameName(e.key, key)) return e.value;
        }
    }
    return std::nullopt;
}

void Profile::Set(std::string_view section, std::string_view key,
                  std::optional<std::string_view> value) {
    ProfileSection* target = nullptr;
    for (ProfileSection& s : sections) {
        if (SameName(s.name, section)) {
            target = &s;
            break;
        }
    }
    // Removing a key from a section that does not exist adds nothing.
    if (!target) {
        if (!value) return;
        sections.push_back(ProfileSection{std::string(section), {}});
        target = &sections.back();
    }
    // Only the first matching key is changed; the loop returns right after erase, so the
    // invalidated iterator is never used.
    for (auto it = target->entries.begin(); it != target->entries.end(); ++it) {
        if (!SameName(it->key, key)) continue;
        if (value)
            it->value = std::string(*value);
        else
            target->entries.erase(it);
        return;
    }
    if (value) target->entries.push_back(ProfileEntry{std::string(key), std::string(*value)});
}

// For example, "[ Main ]\r\nX = 1" gives section "Main" holding X with value "1".
Profile ParseProfile(std::string_view text) {
    Profile profile;
    ProfileSection* current = nullptr;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // A last line without '\n' ends the text.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // A '[' line without ']' is skipped, and entries after it still go to the previous
            // section.
            if (close == std::string_view::npos) continue;
            profile.sections.push_back(
                ProfileSection{std::string(Trim(line.substr(1, close - 1))), {}});
            // The pointer is set again after each push_back, so a reallocation of the vector never
            // leaves it stale.
            current = &profile.sections.back();
            continue;
        }
        const size_t equals = line.find('=');
        if (!current || equals == std::string_view::npos) continue;
        current->entries.push_back(ProfileEntry{std::string(Trim(line.substr(0, equals))),
                                                std::string(Trim(line.substr(equals + 1)))});
    }
    return profile;
}

std::string FormatProfile(const Profile& profile) {
    std::string out;
    for (const ProfileSection& section : profile.sections) {
        // Lines are always written with CRLF ends.
        out += "[" + section.name + "]\r\n";
        for (const ProfileEntry& entry : section.entries)
            out += entry.key + "=" + entry.value + "\r\n";
    }
    return out;
}

Profile ReadProfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that is missing or cannot be opened gives an empty profile.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return ParseProfile(text.str());
}

bool WriteProfile(const std::string& path, const Profile& profile) {
    if (path.empty()) return false;  // no config folder to keep it in
    return platform::WriteFileAtomically(path, FormatProfile(profile), 0644).Ok();
}

}  // namespace framework
