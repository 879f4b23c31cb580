// MakeFolderTree: creates every missing folder along a path.
//
//   - an empty path: nothing is done;
//   - every "/" at the end is removed;
//   - a path without any "/" creates nothing;
//   - otherwise, for every "/" after the first one, the part of the path before it, and last the
//     whole path, is created when it does not exist yet. A folder that cannot be created is
//     skipped silently and the next one is tried. The part before the first "/" (for a relative
//     path, its first folder) is never created.
#pragma once

#include <string_view>

namespace kestrom {

void MakeFolderTree(std::string_view path);

}  // namespace kestrom
