/*
 * Hands out the process's one POP3 session and one loaded message, each built on first use as a
 * heap object that no destructor frees at exit.
 */
#include "mail/state/mailbox_state.h"

#include "mail/library_main.h"
#include "mail/state/loaded_message.h"
#include "mail/state/pop3_session.h"

namespace kestrom {

Pop3Session& ThePop3Session() {
    static Pop3Session* const session = new Pop3Session;
    return *session;
}

LoadedMessage& TheLoadedMessage() {
    static LoadedMessage* const message = new LoadedMessage;
    return *message;
}

void ResetLoadedMessageAtAttach() {
    TheLoadedMessage().Clear();
}

}  // namespace kestrom
