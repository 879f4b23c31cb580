// TOOLBARCLASS: the framework's toolbar handling of a window. The application frame's thirteen
// navigation buttons act on the active child window: the frame posts their Accepted events to
// that window's thread (control numbers 3001-3013), and the window's toolbar object carries them
// out on its browse. While its window is active it enables the frame's buttons that its browse
// can act on and disables the others; a window without a browse disables them all, and so does
// a browse's window when it closes.
#pragma once

#include <cstdint>

#include "framework/browse/browse_class.h"
#include "framework/window/thread/window_manager.h"

namespace framework {

inline constexpr int32_t TOOLBAR_INSERT = 3001;
inline constexpr int32_t TOOLBAR_CHANGE = 3002;
inline constexpr int32_t TOOLBAR_DELETE = 3003;
inline constexpr int32_t TOOLBAR_SELECT = 3004;
inline constexpr int32_t TOOLBAR_BOTTOM = 3005;
inline constexpr int32_t TOOLBAR_TOP = 3006;
inline constexpr int32_t TOOLBAR_PAGEDOWN = 3007;
inline constexpr int32_t TOOLBAR_PAGEUP = 3008;
inline constexpr int32_t TOOLBAR_DOWN = 3009;
inline constexpr int32_t TOOLBAR_UP = 3010;
inline constexpr int32_t TOOLBAR_LOCATE = 3011;
inline constexpr int32_t TOOLBAR_HISTORY = 3012;
inline constexpr int32_t TOOLBAR_HELP = 3013;

class TOOLBARCLASS : public WindowComponent {
public:
    // The browse the buttons act on (none: the buttons do nothing here).
    void ADDTARGET(BROWSECLASS& browse) { browse_ = &browse; }
    uint8_t TAKEEVENT(WINDOWMANAGER& manager) override;
    void KILL() override;
    // Enables the frame's buttons for this window's browse.
    void DISPLAYBUTTONS() const;

private:
    BROWSECLASS* browse_ = nullptr;
};

}  // namespace framework
