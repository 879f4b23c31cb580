// Paths, wildcard file search and the folders the programs and the library rely on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool IsAbsolutePath(std::string_view path);
// The folder part: everything before the last "/" (empty when there is none).
std::string FolderOf(std::string_view path);
// The last part of the path.
std::string FileNameOf(std::string_view path);
// Joins with one "/" between the two parts.
std::string JoinPath(std::string_view folder, std::string_view name);
// The short form of a path is the path itself here.
inline std::string ShortPath(std::string_view path) {
    return std::string(path);
}

bool FileExists(const std::string& path);    // a regular file
bool FolderExists(const std::string& path);  // a directory

// Does `name` match the pattern of "*" and "?" (case-sensitive, as the file system is)? A trailing
// ".*" also matches a name without any dot, so "*.*" matches every name.
bool WildcardMatch(std::string_view pattern, std::string_view name);
bool HasWildcards(std::string_view text);
// The plain files matching a path whose last part may hold "*" and "?", sorted by name, each as
// the folder part joined with the file name. Folders, dot-files and other non-regular files never
// match a wildcard; a path without wildcards gives itself when it is a regular file.
std::vector<std::string> FindFiles(std::string_view pattern);
// The same, with files whose names begin with "." matched by wildcards too.
std::vector<std::string> FindFilesIncludingDotFiles(std::string_view pattern);

// The folder of the running program (/proc/self/exe).
std::string ProgramFolder();
// The user's home: HOME, or when HOME is not set the home that the account's entry in the
// password database names. Empty when neither gives an absolute path.
std::string HomeFolder();
// ${XDG_CONFIG_HOME:-<home>/.config}, created when missing. Empty when there is no such folder:
// no home at all (never a shared folder such as /tmp in its place, where another local user could
// plant files first), or a folder that cannot be made.
std::string ConfigFolder();
// Where a profile (INI) file named by a bare name lives: ConfigFolder()/<name>; empty when there
// is no config folder. A name that is a path already is returned unchanged.
std::string ProfilePath(std::string_view name);

}  // namespace platform
