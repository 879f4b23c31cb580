// PROCEDURE: a procedure's window manager with the opening and closing every procedure shares,
// written once.
//
//   INIT   names the procedure to the error handler, takes the request the caller put into
//          GLOBALREQUEST, runs the manager's INIT, hands the toolbar the thread's VCRREQUEST and
//          clears GLOBALREQUEST and GLOBALRESPONSE (the procedure's own update procedures use them
//          next); then the procedure's PREPARE, whose level is INIT's.
//   KILL   the manager's KILL; when that goes on, the procedure's RELEASE, and the procedure name
//          is cleared last, so an error while the procedure lets go of its tables still names it.
//
//     class ThisWindow : public framework::PROCEDURE<framework::WINDOWMANAGER> {
//     public:
//         ThisWindow() : PROCEDURE("browsecust") {}
//     protected:
//         uint8_t PREPARE() override;  // open tables, OPEN the window, add components
//         void RELEASE() override;     // close what PREPARE opened
//     };
#pragma once

#include <cstdint>

#include "framework/errors/error_class.h"
#include "framework/errors/levels.h"
#include "framework/window/thread/window_manager.h"

namespace framework {

template <class Manager>
class PROCEDURE : public Manager {
public:
    explicit PROCEDURE(const char* name) : name_(name) {}

    uint8_t INIT() final {
        GLOBALERRORS.SETPROCEDURENAME(name_);
        this->REQUEST = GLOBALREQUEST;
        const uint8_t level = Manager::INIT();
        if (level != Level::Benign) return level;
        this->SETVCRREQUEST(VCRREQUEST);
        GLOBALREQUEST = 0;
        GLOBALRESPONSE = 0;
        return PREPARE();
    }

    uint8_t KILL() final {
        const uint8_t level = Manager::KILL();
        if (level != Level::Benign) return level;
        RELEASE();
        GLOBALERRORS.SETPROCEDURENAME();
        return level;
    }

protected:
    // The procedure's own preparation: its tables, its window, its components.
    virtual uint8_t PREPARE() = 0;
    // Undoes PREPARE; it runs even when PREPARE stopped early, so it looks at what was opened.
    virtual void RELEASE() {}

private:
    const char* name_;
};

}  // namespace framework
