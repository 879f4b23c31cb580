/*
 * Works on plain "/"-separated path strings and matches names against "*" and "?" wildcards. Find
 * splits a pattern into folder and name, lists the folder, filters the names through WildcardMatch
 * and keeps only regular files, sorted. ConfigFolder builds on HomeFolder, which falls back to the
 * account entry that AccountHomeFolder caches. ProfilePath joins a bare name onto ConfigFolder.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace platform {

bool IsAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string FolderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // A slash at position zero is the root, so "/etc" gives "/" rather than empty.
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
    // Leading slashes of the name were dropped above, so "a/" and "/b" give "a/b".
    joined += name;
    return joined;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // Only a regular file counts; stat follows symbolic links, so a link to a file counts too.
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
            // On a mismatch after a "*", the star takes one more character and matching resumes
            // after it: "a*c" against "abbc" tries the star taking "b", then "bb", before "c"
            // matches.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars match an empty rest, so "ab*" matches "ab".
    return p == pattern.size();
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (MatchLiterally(pattern, name)) return true;
    // A trailing ".*" also matches a name without an extension, so "*.*" means every file.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos) {
        // Example: "*.*" against "README" is tried again as "*", which matches.
        return MatchLiterally(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

static std::vector<std::string> Find(std::string_view pattern, bool dot_files) {
    std::vector<std::string> found;
    const std::string name_pattern = FileNameOf(pattern);
    if (!HasWildcards(name_pattern)) {
        // Without wildcards in its name part, the pattern is one path, kept only if it is an
        // existing regular file.
        if (FileExists(std::string(pattern))) found.emplace_back(pattern);
        return found;
    }
    const std::string folder = FolderOf(pattern);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name == "." || name == ".." || (!dot_files && name.front() == '.'))
            continue;
        if (!WildcardMatch(name_pattern, name)) continue;
        std::string full = folder.empty() ? std::string(name) : JoinPath(folder, name);
        if (FileExists(full)) found.push_back(std::move(full));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> FindFiles(std::string_view pattern) {
    return Find(pattern, false);
}

std::vector<std::string> FindFilesIncludingDotFiles(std::string_view pattern) {
    return Find(pattern, true);
}

std::string ProgramFolder() {
    std::error_code ec;
    // The executable's path comes from /proc/self/exe; any error gives an empty folder.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

namespace {

// The home that the account's entry in the password database names, looked up once: the entry
// does not change while the process runs, and a library's unload at process exit must not depend
// on a name service that may already have been shut down.
std::string AccountHomeFolder() {
    static const std::string home = [] {
        const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
        struct passwd entry {};
        struct passwd* found = nullptr;
        // getpwuid_r reports ERANGE when the buffer is too small; the buffer doubles while it is
        // under 1 MiB (1u << 20).
        while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
               buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
        }
        // A missing entry or a relative home yields an empty folder.
        if (found && found->pw_dir && IsAbsolutePath(found->pw_dir))
            return std::string(found->pw_dir);
        return std::string();
    }();
    return home;
}

}  // namespace

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // A service or a scheduler may start a program without HOME: the account's own entry says
    // where its home is.
    return AccountHomeFolder();
}

std::string ConfigFolder() {
    std::string folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        folder = xdg;
    } else {
        const std::string home = HomeFolder();
        // With no XDG_CONFIG_HOME and no home folder, there is no configuration folder, and the
        // result is empty.
        if (home.empty()) return {};
        folder = JoinPath(home, ".config");
    }
    std::error_code ec;
    // The folder is created when missing, and the error is ignored; the FolderExists check decides
    // the result.
    std::filesystem::create_directories(folder, ec);
    return FolderExists(folder) ? folder : std::string();
}

std::string ProfilePath(std::string_view name) {
    // A name holding a slash is taken as a path and returned unchanged, without creating any
    // folder.
    if (name.find('/') != std::string_view::npos) return std::string(name);
    const std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : JoinPath(folder, name);
}

}  // namespace platform
