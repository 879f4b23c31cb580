// REPORTMANAGER: a window manager whose loop drives a PROCESSCLASS pass on the window's timer.
//
// When the window has opened (after the procedure's own handling of the event) the pass starts
// from the view's first record; an empty view shows message 25 ("No Records") and the window
// closes. Each timer event reads records for a short slice of time, moves the thermometer and
// shows "<n>% Complete" in the percentage text; the window closes at the end of the view with the
// response completed. A cancel control registered with ADDCLOSECONTROL ends the pass between
// two slices. There is no print preview.
#pragma once

#include "framework/report/process_class.h"
#include "framework/window/window_manager.h"

namespace framework {

class REPORTMANAGER : public WINDOWMANAGER {
public:
    using WINDOWMANAGER::ADDITEM;
    void ADDITEM(PROCESSCLASS& process) { process_ = &process; }

    uint8_t TAKEWINDOWEVENT() override;

    // How long one timer event goes on reading (at least one record), for another pace.
    int32_t SLICE_MS = 50;

private:
    void Start();
    void Slice();
    void Show();

    PROCESSCLASS* process_ = nullptr;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace framework
