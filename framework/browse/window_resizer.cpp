/*
 * Limits the window's size once: at INIT if the window is already open, otherwise at its
 * OpenWindow event. The applied_ flag keeps the limit from being set twice.
 */
#include "framework/browse/window_resizer.h"

namespace framework {

void WINDOWRESIZECLASS::INIT(WINDOWMANAGER& manager, bool minimum_size, bool maximum_size) {
    minimum_ = minimum_size;
    maximum_ = maximum_size;
    // Clearing the flag lets a later INIT apply its new options again.
    applied_ = false;
    if (manager.OPENED()) Apply(manager);
}

void WINDOWRESIZECLASS::Apply(WINDOWMANAGER& manager) {
    if (applied_ || !manager.OPENED()) return;
    applied_ = true;
    manager.WINDOW()->LimitSize(minimum_, maximum_);
}

uint8_t WINDOWRESIZECLASS::TAKEEVENT(WINDOWMANAGER& manager) {
    if (EVENT() == EventCode::OpenWindow) Apply(manager);
    return Level::Benign;
}

}  // namespace framework
