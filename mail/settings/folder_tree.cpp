/*
 * Creates the folders of a path one prefix at a time: stat tests each one, and mkdir is called
 * only when stat fails, with its result ignored.
 */
#include "mail/settings/folder_tree.h"

#include <sys/stat.h>

#include <string>

namespace kestrom {
namespace {

void CreateFolderIfMissing(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return;
    ::mkdir(folder.c_str(), 0777);
}

}  // namespace

void MakeFolderTree(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const size_t first = path.find('/');
    if (path.empty() || first == std::string_view::npos) return;
    // For "a/b/c/": the end slash is trimmed, "a/b" is created here, then "a/b/c" below, and "a"
    // is never created.
    for (size_t slash = path.find('/', first + 1); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        CreateFolderIfMissing(std::string(path.substr(0, slash)));
    }
    CreateFolderIfMissing(std::string(path));
}

}  // namespace kestrom
