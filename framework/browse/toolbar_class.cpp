/*
 * Carries out the frame's navigation buttons on the browse given by ADDTARGET and keeps their
 * enabled state in step with that browse. TAKEEVENT refreshes the buttons when the window gains
 * focus. On an Accepted event for a control in the button range, it calls the matching browse step
 * and then refreshes again, since a move or an edit can empty or fill the list. DISPLAYBUTTONS
 * sends the frame one enable batch and one disable batch. KILL disables the whole range, but only
 * when a browse is attached.
 */
#include "framework/browse/toolbar_class.h"

#include <vector>

namespace framework {

namespace {

// The range 3001-3013 covers all thirteen buttons, including those with no action here.
bool IsNavigation(int32_t field) {
    return field >= TOOLBAR_INSERT && field <= TOOLBAR_HELP;
}

}  // namespace

uint8_t TOOLBARCLASS::TAKEEVENT(WINDOWMANAGER& manager) {
    switch (EVENT()) {
    case EventCode::GainFocus:
        DISPLAYBUTTONS();
        break;
    case EventCode::Accepted: {
        const int32_t field = FIELD();
        // Accepted events from the window's own controls pass on untouched.
        if (!IsNavigation(field)) break;
        if (browse_) {
            switch (field) {
            case TOOLBAR_TOP:
                browse_->TOP();
                break;
            case TOOLBAR_BOTTOM:
                browse_->BOTTOM();
                break;
            case TOOLBAR_PAGEUP:
                browse_->PAGEUP();
                break;
            case TOOLBAR_PAGEDOWN:
                browse_->PAGEDOWN();
                break;
            case TOOLBAR_UP:
                browse_->UP();
                break;
            case TOOLBAR_DOWN:
                browse_->DOWN();
                break;
            case TOOLBAR_LOCATE:
                // Locate moves the focus to the list, where typed characters go to the step
                // locator.
                if (manager.WINDOW()) manager.WINDOW()->Select(browse_->LISTCONTROL());
                break;
            case TOOLBAR_CHANGE:
                // Each record action is asked only if the browse has a control for it.
                if (browse_->CHANGECONTROL) browse_->ASK(CHANGERECORD);
                break;
            case TOOLBAR_DELETE:
                if (browse_->DELETECONTROL) browse_->ASK(DELETERECORD);
                break;
            case TOOLBAR_INSERT:
                if (browse_->INSERTCONTROL) browse_->ASK(INSERTRECORD);
                break;
            // SELECT, HISTORY and HELP do nothing here but still refresh the buttons.
            default:
                break;
            }
            DISPLAYBUTTONS();
        }
        // Any button event is reported as handled, even with no browse attached, so nothing else
        // acts on it.
        return Level::Notify;
    }
    default:
        break;
    }
    return Level::Benign;
}

void TOOLBARCLASS::DISPLAYBUTTONS() const {
    std::vector<int32_t> on, off;
    // Movement and the change and delete actions need at least one row; insert needs only a browse
    // with an insert control.
    const bool rows = browse_ && !browse_->EMPTY();
    auto put = [&](int32_t button, bool enabled) { (enabled ? on : off).push_back(button); };
    for (int32_t button : {TOOLBAR_TOP, TOOLBAR_BOTTOM, TOOLBAR_PAGEUP, TOOLBAR_PAGEDOWN,
                           TOOLBAR_UP, TOOLBAR_DOWN, TOOLBAR_LOCATE}) {
        put(button, rows);
    }
    put(TOOLBAR_CHANGE, rows && browse_->CHANGECONTROL != 0);
    put(TOOLBAR_DELETE, rows && browse_->DELETECONTROL != 0);
    put(TOOLBAR_INSERT, browse_ && browse_->INSERTCONTROL != 0);
    put(TOOLBAR_SELECT, rows && browse_->SELECTING);
    // History and help are always disabled here.
    put(TOOLBAR_HISTORY, false);
    put(TOOLBAR_HELP, false);
    if (!on.empty()) window::SetFrameControlsDisabled(on, false);
    if (!off.empty()) window::SetFrameControlsDisabled(off, true);
}

void TOOLBARCLASS::KILL() {
    // A window without a browse leaves the frame's buttons as they are when it ends.
    if (!browse_) return;
    std::vector<int32_t> all;
    for (int32_t button = TOOLBAR_INSERT; button <= TOOLBAR_HELP; ++button) all.push_back(button);
    window::SetFrameControlsDisabled(all, true);
}

}  // namespace framework
