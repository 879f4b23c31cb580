// The window layer's own images: icons by file name (case does not matter, as on the system the
// definitions were written for), the standard icons by number, and wallpapers.
#pragma once

#include <QIcon>
#include <QPixmap>

#include <cstdint>

namespace window {

QIcon IconByName(const char* name);  // a null icon when there is none of that name
QIcon StandardIcon(int32_t number);  // ICON_SAVE, ICON_CANCEL
QPixmap WallpaperByName(const char* name);

}  // namespace window
