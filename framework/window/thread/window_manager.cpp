/*
 * Runs one procedure's window: RUN calls INIT, then ASK when INIT returns Level::Benign, then KILL
 * in every case. ASK pulls events for its window and makes each one the thread's current event,
 * which EVENT, FIELD and KEYCODE read. It stores an Accepted value into its variable before
 * TAKEEVENT sees the event. TAKEEVENT offers the event to the components in the order they were
 * added, then to the window or field steps. OK and close controls set RESPONSE and post
 * CloseWindow, which comes back through the loop and sets DEAD.
 */
#include "framework/window/thread/window_manager.h"

#include <chrono>
#include <optional>

#include "framework/window/thread/thread_context.h"
#include "framework/window/thread/window_gui.h"

namespace framework {

// constinit with no initializer makes these zero on each new thread without dynamic
// initialization.
constinit thread_local uint8_t GLOBALREQUEST = 0;
constinit thread_local uint8_t GLOBALRESPONSE = 0;
constinit thread_local int32_t VCRREQUEST = 0;

namespace {

// Each thread's loop keeps its own current event, so EVENT() on one thread never sees another
// thread's event.
thread_local window::Event t_event;

// Keeps the event of an outer loop across a nested loop on the same thread.
class CurrentEventScope {
public:
    // The destructor puts the outer event back. After a nested ASK returns, for example from
    // RUN(n) inside TAKEACCEPTED, the outer handler's EVENT() and FIELD() are its own again.
    explicit CurrentEventScope(const window::Event& event) : saved_(t_event) { t_event = event; }
    ~CurrentEventScope() { t_event = saved_; }

private:
    window::Event saved_;
};

}  // namespace

EventCode EVENT() {
    return t_event.code;
}
int32_t FIELD() {
    return t_event.field;
}
int32_t KEYCODE() {
    return t_event.key;
}
int32_t THREAD() {
    return window::CurrentThread();
}

int32_t START(void (*procedure)(), size_t stack_size) {
    return window::StartThread([procedure] { procedure(); }, stack_size);
}

int32_t ACTIVEWINDOWTHREAD() {
    return window::gui::ActiveWindowThread();
}

void POST(EventCode event, int32_t control, int32_t thread) {
    window::PostEvent(window::Event{event, control, 0, 0}, thread);
}

// KILL runs even when INIT refuses, so components are undone whether or not the loop ran.
uint8_t WINDOWMANAGER::RUN() {
    if (INIT() == Level::Benign) ASK();
    KILL();
    return RESPONSE;
}

// An unknown number returns REQUESTCANCELLED and leaves the globals untouched. GLOBALRESPONSE is
// reset first, so a procedure that never sets it yields 0.
uint8_t WINDOWMANAGER::RUN(int32_t number, uint8_t request) {
    auto it = procedures_.find(number);
    if (it == procedures_.end()) return REQUESTCANCELLED;
    GLOBALREQUEST = request;
    GLOBALRESPONSE = 0;
    it->second();
    return GLOBALRESPONSE;
}

// INIT resets state so one manager can RUN again. RESPONSE starts as cancelled, so a window shut
// by its close box answers REQUESTCANCELLED.
uint8_t WINDOWMANAGER::INIT() {
    ORIGINALREQUEST = REQUEST;
    RESPONSE = REQUESTCANCELLED;
    DEAD = false;
    killed_ = false;
    return Level::Benign;
}

// A second call returns Level::Notify without killing again. Components are killed in reverse of
// the order they were added.
uint8_t WINDOWMANAGER::KILL() {
    if (killed_) return Level::Notify;
    killed_ = true;
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) (*it)->KILL();
    return Level::Benign;
}

// window_ is set even when opening fails. OPENED() is then false, and ASK returns at once.
bool WINDOWMANAGER::OPEN(window::Window& window) {
    window_ = &window;
    const bool opened = window.OPEN();
    if (opened) ShowCancelControl();
    return opened;
}

void WINDOWMANAGER::ADDCLOSECONTROL(int32_t feq, uint8_t response) {
    close_controls_[feq] = response;
    if (OPENED()) ShowCancelControl();
}

// Picks the first close control whose response is REQUESTCANCELLED, else the lowest feq. With {5:
// COMPLETED, 9: CANCELLED} it picks 9; with {5: COMPLETED, 7: COMPLETED} it picks 5.
void WINDOWMANAGER::ShowCancelControl() {
    if (close_controls_.empty()) return;
    int32_t cancel = close_controls_.begin()->first;
    for (const auto& [feq, response] : close_controls_) {
        if (response == REQUESTCANCELLED) {
            cancel = feq;
            break;
        }
    }
    window_->SetCancelControl(cancel);
}

uint8_t WINDOWMANAGER::ASK() {
    if (!OPENED()) return RESPONSE;
    using Clock = std::chrono::steady_clock;
    // The deadline is kept across events, so a steady flow of events does not push the timer back.
    // A timer of 50 hundredths gives a tick 500 ms after it was armed.
    std::optional<Clock::time_point> next_tick;
    while (!DEAD) {
        const int32_t timer = window_->Timer();
        if (timer <= 0) {
            next_tick.reset();
        } else if (!next_tick) {
            next_tick = Clock::now() + std::chrono::milliseconds(timer * 10);
        }
        std::optional<window::Event> event = window::NextEvent(window_->Id(), next_tick);
        // NextEvent gives nothing when the deadline passes, and the loop makes a Timer event from
        // that.
        if (!event) {
            event = window::Event{EventCode::Timer, 0, window_->Id(), 0};
            next_tick.reset();
        }
        CurrentEventScope scope(*event);
        if (event->code == EventCode::Accepted && event->has_value)
            window_->TakeAccepted(event->field, event->value);
        const uint8_t level = TAKEEVENT();
        // CloseDown ends the loop even when an overriding TAKEWINDOWEVENT does not set DEAD.
        if (event->code == EventCode::CloseDown) DEAD = true;
        // Only Level::Fatal leaves the loop; Level::Notify just moves on to the next event.
        if (level == Level::Fatal) break;
    }
    return RESPONSE;
}

uint8_t WINDOWMANAGER::TAKEEVENT() {
    // The first component that returns anything other than Level::Benign stops the dispatch, and
    // its level is returned.
    for (WindowComponent* component : components_) {
        const uint8_t level = component->TAKEEVENT(*this);
        if (level != Level::Benign) return level;
    }
    if (t_event.IsWindowEvent()) return TAKEWINDOWEVENT();
    return TAKEFIELDEVENT();
}

uint8_t WINDOWMANAGER::TAKEWINDOWEVENT() {
    switch (t_event.code) {
    case EventCode::CloseWindow:
    case EventCode::CloseDown:
        DEAD = true;
        break;
    case EventCode::GainFocus:
        DISPLAY();
        break;
    default:
        break;
    }
    return Level::Benign;
}

uint8_t WINDOWMANAGER::TAKEFIELDEVENT() {
    switch (t_event.code) {
    case EventCode::Accepted:
        return TAKEACCEPTED();
    case EventCode::Selected:
        return TAKESELECTED();
    case EventCode::NewSelection:
        return TAKENEWSELECTION();
    default:
        return Level::Benign;
    }
}

uint8_t WINDOWMANAGER::TAKEACCEPTED() {
    const int32_t field = t_event.field;
    // The field != 0 check matters because ok_control_ 0 means no OK control is set. UPDATE copies
    // the controls into their variables before the window closes; a close control below does not.
    if (field != 0 && field == ok_control_) {
        UPDATE();
        RESPONSE = REQUESTCOMPLETED;
        POST(EventCode::CloseWindow);
        return Level::Benign;
    }
    auto it = close_controls_.find(field);
    if (it != close_controls_.end()) {
        RESPONSE = it->second;
        POST(EventCode::CloseWindow);
    }
    return Level::Benign;
}

uint8_t WINDOWMANAGER::TAKESELECTED() {
    return Level::Benign;
}
uint8_t WINDOWMANAGER::TAKENEWSELECTION() {
    return Level::Benign;
}

void WINDOWMANAGER::RESET() {
    for (WindowComponent* component : components_) component->RESET();
    DISPLAY();
}

// For the own thread the event carries this window's id. For another thread the id is 0, so that
// thread's top window takes it. An own-thread post with no window also sends id 0.
void WINDOWMANAGER::POST(EventCode event, int32_t control, int32_t thread) {
    const bool own = thread == 0 || thread == window::CurrentThread();
    const int32_t window_id = own && window_ ? window_->Id() : 0;
    window::PostEvent(window::Event{event, control, window_id, 0}, own ? 0 : thread);
}

// Gathers alert keys from every component in order and keeps duplicates.
void WINDOWMANAGER::SETALERTS() {
    if (!window_) return;
    std::vector<int32_t> keys;
    for (WindowComponent* component : components_) {
        for (int32_t key : component->ALERTKEYS()) keys.push_back(key);
    }
    window_->SetAlertKeys(keys);
}

}  // namespace framework
