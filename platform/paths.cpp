#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace platform {

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string FolderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string FileNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string joined(folder);
    if (joined.back() != '/') joined += '/';
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    joined += name;
    return joined;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

static bool MatchLiterally(std::string_view pattern, std::string_view name) {
    // Iterative matcher with one back-tracking point for the last "*" seen.
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (MatchLiterally(pattern, name)) return true;
    // A trailing ".*" also matches a name without an extension, so "*.*" means every file.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos) {
        return MatchLiterally(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

static std::vector<std::string> Find(std::string_view pattern, bool dot_files) {
    std::vector<std::string> found;
    const std::string name_pattern = FileNameOf(pattern);
    if (!HasWildcards(name_pattern)) {
        if (FileExists(std::string(pattern))) found.emplace_back(pattern);
        return found;
    }
    const std::string folder = FolderOf(pattern);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name == "." || name == ".." || (!dot_files && name.front() == '.')) continue;
        if (!WildcardMatch(name_pattern, name)) continue;
        std::string full = folder.empty() ? std::string(name) : JoinPath(folder, name);
        if (FileExists(full)) found.push_back(std::move(full));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> FindFiles(std::string_view pattern) { return Find(pattern, false); }

std::vector<std::string> FindFilesIncludingDotFiles(std::string_view pattern) {
    return Find(pattern, true);
}

std::string ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::string ConfigFolder() {
    std::string folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        folder = JoinPath(home && *home ? home : "/tmp", ".config");
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::string ProfilePath(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return std::string(name);
    return JoinPath(ConfigFolder(), name);
}

}  // namespace platform
