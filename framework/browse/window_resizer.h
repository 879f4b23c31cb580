// WINDOWRESIZECLASS: the window resizer. With the minimum-size option the window cannot be made
// smaller than it opened, with the maximum-size option not larger; a browse on the window reads
// its page again when the window's size changes (Sized), so the page fills the list.
#pragma once

#include "framework/window/thread/window_manager.h"

namespace framework {

class WINDOWRESIZECLASS : public WindowComponent {
public:
    // Takes effect at once when the window is open, else when it opens.
    void INIT(WINDOWMANAGER& manager, bool minimum_size, bool maximum_size);
    uint8_t TAKEEVENT(WINDOWMANAGER& manager) override;

private:
    void Apply(WINDOWMANAGER& manager);
    bool minimum_ = false;
    bool maximum_ = false;
    bool applied_ = false;
};

}  // namespace framework
