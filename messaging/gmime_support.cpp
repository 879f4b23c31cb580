/*
 * Runs g_mime_init only once, however many threads call it.
 */
#include "messaging/gmime_support.h"

#include <mutex>

namespace messaging {

void EnsureGMimeReady() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

}  // namespace messaging
