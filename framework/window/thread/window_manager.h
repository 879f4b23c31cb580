// WINDOWMANAGER: the event loop of one procedure's window and the steps a procedure overrides.
//
//   RUN()          INIT; when it returns 0, ASK; then KILL; returns RESPONSE.
//   INIT / KILL    prepare and undo; each returns a level (0 go on).
//   ASK            the loop: every event goes to TAKEEVENT, which gives window events to
//                  TAKEWINDOWEVENT and control events to TAKEFIELDEVENT (TAKEACCEPTED,
//                  TAKESELECTED, TAKENEWSELECTION). A step returns Level::Benign to go on,
//                  Level::Notify for "handled, do nothing more with it" (a refused close) and
//                  Level::Fatal to leave the loop. The close event, when the framework's
//                  TAKEWINDOWEVENT sees it, ends the loop after the event.
//   RUN(n, request) the update procedure n with the request in GLOBALREQUEST, on this thread;
//                  returns its GLOBALRESPONSE.
// Before an Accepted event reaches TAKEEVENT the control's value is already in its variable.
// Components (toolbar handling, resizer, browse, record pass) see every event before the
// procedure's steps do.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "framework/errors/levels.h"
#include "framework/window/model/events.h"
#include "framework/window/thread/window.h"

namespace framework {

using window::EventCode;

// Requests to an update procedure and its responses.
inline constexpr uint8_t INSERTRECORD = 1;
inline constexpr uint8_t CHANGERECORD = 2;
inline constexpr uint8_t DELETERECORD = 3;
inline constexpr uint8_t VIEWRECORD = 4;
inline constexpr uint8_t REQUESTCOMPLETED = 1;
inline constexpr uint8_t REQUESTCANCELLED = 2;

// Per-thread request globals: 0 when a thread starts.
extern thread_local constinit uint8_t GLOBALREQUEST;
extern thread_local constinit uint8_t GLOBALRESPONSE;
extern thread_local constinit int32_t VCRREQUEST;

// The event being handled on the calling thread.
EventCode EVENT();
int32_t FIELD();
int32_t KEYCODE();
// The calling program thread's number.
int32_t THREAD();
// Starts `procedure` on a new program thread; returns its number (0 when it could not start).
int32_t START(void (*procedure)(), size_t stack_size);
// The thread that owns the active window; while an application frame is active, the thread of its
// active child window, the one last active (0: no window of the program is active).
int32_t ACTIVEWINDOWTHREAD();
// Queues an event to a thread (0: the calling thread), for that thread's top window.
void POST(EventCode event, int32_t control = 0, int32_t thread = 0);

class WINDOWMANAGER;

// Something that takes part in a window's events: toolbar handling, resizer, browse, record pass.
class WindowComponent {
public:
    virtual ~WindowComponent() = default;
    virtual uint8_t TAKEEVENT(WINDOWMANAGER& manager) = 0;
    virtual void KILL() {}
    virtual std::vector<int32_t> ALERTKEYS() const { return {}; }
    virtual void RESET() {}
};

class WINDOWMANAGER {
public:
    WINDOWMANAGER() = default;
    virtual ~WINDOWMANAGER() = default;
    WINDOWMANAGER(const WINDOWMANAGER&) = delete;
    WINDOWMANAGER& operator=(const WINDOWMANAGER&) = delete;

    virtual uint8_t RUN();
    virtual uint8_t RUN(int32_t number, uint8_t request);
    virtual uint8_t INIT();
    virtual uint8_t KILL();
    virtual uint8_t ASK();
    virtual uint8_t TAKEEVENT();
    virtual uint8_t TAKEWINDOWEVENT();
    virtual uint8_t TAKEFIELDEVENT();
    virtual uint8_t TAKEACCEPTED();
    virtual uint8_t TAKESELECTED();
    virtual uint8_t TAKENEWSELECTION();

    // Opens the procedure's window and makes it this manager's.
    bool OPEN(window::Window& window);
    window::Window* WINDOW() const { return window_; }
    bool OPENED() const { return window_ != nullptr && window_->Opened(); }

    void UPDATE() {
        if (window_) window_->UPDATE();
    }
    void DISPLAY() {
        if (window_) window_->DISPLAY();
    }
    void RESET();
    // Queues an event for this window (thread 0) or for another thread's top window.
    void POST(EventCode event, int32_t control = 0, int32_t thread = 0);
    void SETALERTS();

    void ADDITEM(WindowComponent& component) { components_.push_back(&component); }
    // The completing control: takes the values, completes the request and closes.
    void SETOKCONTROL(int32_t feq) { ok_control_ = feq; }
    // A control that closes the window with the response given. Escape presses it (the one
    // that cancels, when there are several), unless a key alias takes Escape.
    void ADDCLOSECONTROL(int32_t feq, uint8_t response);
    void ADDPROCEDURE(int32_t number, void (*procedure)()) { procedures_[number] = procedure; }
    // The toolbar's navigation request variable (the thread's VCRREQUEST).
    void SETVCRREQUEST(int32_t& request) { vcr_request_ = &request; }
    int32_t* VCRREQUESTOF() const { return vcr_request_; }

    uint8_t REQUEST = 0;
    uint8_t ORIGINALREQUEST = 0;
    uint8_t RESPONSE = REQUESTCANCELLED;
    bool DEAD = false;

private:
    void ShowCancelControl();

    window::Window* window_ = nullptr;
    std::vector<WindowComponent*> components_;
    std::map<int32_t, uint8_t> close_controls_;
    std::map<int32_t, void (*)()> procedures_;
    int32_t ok_control_ = 0;
    int32_t* vcr_request_ = nullptr;
    bool killed_ = false;
};

}  // namespace framework
