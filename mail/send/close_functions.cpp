// KSCLOSEWHENCOMPLETE: has the calling thread's active window closed once the library is idle.
#include "mail/export_guard.h"
#include "mail/kestrom.h"
#include "mail/send/close_watcher.h"

KS_EXPORT int32_t KSCLOSEWHENCOMPLETE(int32_t hide) {
    kestrom::NoThrowVoid([hide] {
        kestrom::WatchActiveWindow();
        kestrom::StartCloseWatcher(hide);
    });
    return 1;
}
