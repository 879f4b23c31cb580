// REPORTMANAGER: a window manager whose loop drives a PROCESSCLASS pass on the window's timer.
//
// When the window has opened (after the procedure's own handling of the event) the pass starts
// from the view's first record; an empty view shows message 25 ("No Records") and the window
// closes. From the first timer event on, the pass reads records for a slice of time (SLICE_MS),
// moves the thermometer and shows "<n>% Complete" in the percentage text, then queues the next
// slice at once behind whatever the window queued meanwhile: it reads all the time but for the
// window's own events, which wait at most a slice. The window closes at the
// end of the view with the response completed. A cancel control registered with ADDCLOSECONTROL
// ends the pass between two slices (after a control was used, reading waits for the window's own
// timer). There is no print preview.
#pragma once

#include "framework/report/process_class.h"
#include "framework/window/thread/window_manager.h"

namespace framework {

class REPORTMANAGER : public WINDOWMANAGER {
public:
    using WINDOWMANAGER::ADDITEM;
    void ADDITEM(PROCESSCLASS& process) { process_ = &process; }

    uint8_t TAKEWINDOWEVENT() override;
    uint8_t TAKEACCEPTED() override;

    // How long one slice goes on reading (at least one record): the longest the window's own
    // events wait.
    int32_t SLICE_MS = 50;

private:
    void Start();
    void Slice();
    void Show();

    PROCESSCLASS* process_ = nullptr;
    bool started_ = false;
    bool finished_ = false;
    bool accepted_ = false;
};

}  // namespace framework
