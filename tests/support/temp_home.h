// Temporary folders and homes for tests.
//
// TempFolder: a fresh folder under $TMPDIR (or /tmp), removed with everything in it when the
// object is destroyed.
//
// TempHome: a TempFolder laid out as a user's home: Home() is "<folder>/home", ConfigHome() is
// "<folder>/home/.config" (both created). Everything this system keeps per user lives under the
// config home: the registry store ("registry/HKEY_CURRENT_USER/..."), the INI files.
//   - Environment() gives the "NAME=value" overrides (HOME, XDG_CONFIG_HOME) to pass to a child
//     process (see child_process.h), so a program under test reads and writes only this home.
//   - EnvironmentOverride points this process at the home (or sets any variables) until it is
//     destroyed, then restores the earlier values; use it to read or prepare what a child stored,
//     for example with platform::registry. Not thread-safe: make one while no other thread reads
//     the environment.
//
// Example:
//   test_support::TempHome home;
//   auto run = test_support::RunChild({probe, "KSGETCODEPAGE"}, {.environment =
//   home.Environment()}); test_support::EnvironmentOverride here(home.Environment()); auto key =
//   platform::registry::OpenKey(platform::registry::Root::CurrentUser, "SOFTWARE\\...");
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Path() + "/" + name.
    std::string Join(std::string_view name) const;

private:
    std::string path_;
};

class TempHome {
public:
    TempHome();

    const std::string& Root() const { return folder_.Path(); }
    const std::string& Home() const { return home_; }
    const std::string& ConfigHome() const { return config_home_; }
    // {"HOME=<home>", "XDG_CONFIG_HOME=<config home>"}
    std::vector<std::string> Environment() const;

private:
    TempFolder folder_;
    std::string home_;
    std::string config_home_;
};

class EnvironmentOverride {
public:
    // Each entry is "NAME=value"; "NAME" alone (no "=") unsets the variable.
    explicit EnvironmentOverride(const std::vector<std::string>& entries);
    ~EnvironmentOverride();
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Writes `content` to `path` (created or emptied); true when all of it was written.
bool WriteFile(const std::string& path, std::string_view content);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
// The names of the entries in `folder` (files and folders alike, "." and ".." left out), sorted;
// none when the folder cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace test_support
