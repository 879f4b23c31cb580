// Where a window is on the screen, as the INI file keeps it.
#pragma once

#include <cstdint>

namespace window {

struct WindowPlacement {
    int32_t x = 0, y = 0, w = 0, h = 0;  // pixels: the window's position, the client area's size
    bool maximized = false;
    bool minimized = false;
};

}  // namespace window
