/*
 * Keeps the session and the loaded message behind heap pointers, each made once by std::call_once
 * on first access and deleted by the detach step.
 */
#include "mail/mailbox/mailbox_state.h"

#include <mutex>

#include "mail/library_main.h"
#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/pop3_session.h"

namespace kestrom {

namespace {

// Made on first use, given back at the library's unload.
Pop3Session* g_session = nullptr;
LoadedMessage* g_message = nullptr;
std::once_flag g_session_made;
std::once_flag g_message_made;

}  // namespace

Pop3Session& ThePop3Session() {
    // Concurrent first calls create a single session; later calls only return it.
    std::call_once(g_session_made, [] { g_session = new Pop3Session; });
    return *g_session;
}

LoadedMessage& TheLoadedMessage() {
    std::call_once(g_message_made, [] { g_message = new LoadedMessage; });
    return *g_message;
}

void ReleaseMailboxStateAtDetach() {
    delete g_session;
    g_session = nullptr;
    delete g_message;
    g_message = nullptr;
}

// The access creates the message if it does not exist yet.
void ResetLoadedMessageAtAttach() {
    TheLoadedMessage().Clear();
}

}  // namespace kestrom
