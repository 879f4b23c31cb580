/*
 * Temporary folders that delete themselves, a temporary home with a config folder inside, scoped
 * environment changes undone in reverse order, and small helpers for whole files and folder
 * listings. TempHome is built on a TempFolder. Its Environment() entries have the same
 * "NAME=value" form that EnvironmentOverride takes.
 */
#include "temp_home.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

// mkdtemp replaces the six X's in place and creates the folder, e.g. "/tmp/home-Ab3xYz". An empty
// TMPDIR counts as unset, and failure throws.
TempFolder::TempFolder(std::string_view prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/" + std::string(prefix) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Folders a test made unreadable must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The chmod runs before the iterator moves on, so the iterator can then enter a folder a
        // test had made unreadable. Iterator errors go into ec, so the destructor does not throw.
        if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::Join(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

TempHome::TempHome() : folder_("home") {
    home_ = folder_.Join("home");
    config_home_ = home_ + "/.config";
    // create_directories makes both home_ and its .config folder.
    std::filesystem::create_directories(config_home_);
}

std::vector<std::string> TempHome::Environment() const {
    return {"HOME=" + home_, "XDG_CONFIG_HOME=" + config_home_};
}

EnvironmentOverride::EnvironmentOverride(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        const size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        const char* old = std::getenv(name.c_str());
        // The earlier value is saved before the change; a variable that was unset is saved as
        // nullopt.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (equals == std::string::npos) {
            ::unsetenv(name.c_str());
        } else {
            ::setenv(name.c_str(), entry.c_str() + equals + 1, 1);
        }
    }
}

EnvironmentOverride::~EnvironmentOverride() {
    // Restoring in reverse handles repeated names. For {"A=1","A=2"} with A unset before, A is
    // first set back to 1 and then unset.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
}

bool WriteFile(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(out);
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    // readdir gives no fixed order, so the names are sorted. A folder that cannot be opened gives
    // an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace test_support
