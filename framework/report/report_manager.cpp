#include "framework/report/report_manager.h"

#include <chrono>
#include <string>

#include "framework/errors/error_class.h"

namespace framework {

uint8_t REPORTMANAGER::TAKEWINDOWEVENT() {
    const uint8_t level = WINDOWMANAGER::TAKEWINDOWEVENT();
    if (DEAD) return level;
    switch (EVENT()) {
    case EventCode::OpenWindow:
        Start();
        break;
    case EventCode::Timer:
        Slice();
        break;
    default:
        break;
    }
    return level;
}

void REPORTMANAGER::Start() {
    if (!process_ || started_) return;
    started_ = true;
    process_->RESET();
    if (process_->RECORDSTOPROCESS <= 0) {
        // Nothing to go through: say so and close.
        finished_ = true;
        GLOBALERRORS.THROW(Msg::ProcessNoRecords);
        POST(EventCode::CloseWindow);
    }
}

uint8_t REPORTMANAGER::TAKEACCEPTED() {
    accepted_ = true;
    return WINDOWMANAGER::TAKEACCEPTED();
}

void REPORTMANAGER::Slice() {
    if (!process_ || !started_ || finished_) return;
    if (accepted_) {
        // A control was used since the last slice (Cancel, say, whose closing is queued behind
        // this event): no more reading until the window's own timer comes round.
        accepted_ = false;
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(SLICE_MS);
    bool more = true;
    do {
        more = process_->NEXT();
    } while (more && std::chrono::steady_clock::now() < end);
    Show();
    if (!more) {
        finished_ = true;
        RESPONSE = REQUESTCOMPLETED;
        POST(EventCode::CloseWindow);
        return;
    }
    // Go on at once, after whatever the window queued meanwhile, instead of idling until the
    // next tick.
    POST(EventCode::Timer);
}

void REPORTMANAGER::Show() {
    window::Window* window = WINDOW();
    if (!window) return;
    window->DISPLAY();
    if (process_->PERCENTTEXTCONTROL() != 0) {
        window->SetText(process_->PERCENTTEXTCONTROL(),
                        std::to_string(process_->PERCENT()) + "% Complete");
    }
}

}  // namespace framework
