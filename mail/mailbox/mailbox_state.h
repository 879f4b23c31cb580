// The mailbox reader's process-wide state: the one POP3 session (pop3_session.h) and the one
// loaded message (loaded_message.h).
//
// Contract:
//   - Unlike the rest of the shared state, neither is guarded by LibraryLock: a POP3 command
//     waits up to 10 s for the server and a message load takes as long as the message, and the
//     lock is only ever held for short steps. The mailbox functions are called from one thread
//     at a time (the library's callers keep to that); they take LibraryLock only to copy the
//     account values out of MailSettings.
//   - Both are made on first use and live until the library's unload, so its unload step can
//     still close the session whatever else has been destroyed. The entry empties the loaded
//     message at load (ResetLoadedMessageAtAttach); at unload it closes the session and then
//     gives both back (ReleaseMailboxStateAtDetach), so a program that unloads the library and
//     goes on running keeps no memory of it. Neither may be used after that.
#pragma once

namespace kestrom {

struct LoadedMessage;
struct Pop3Session;

[[nodiscard]] Pop3Session& ThePop3Session();
[[nodiscard]] LoadedMessage& TheLoadedMessage();

// Steps the library entry runs. Attach: empty the loaded message.
void ResetLoadedMessageAtAttach();
// Detach: close the POP3 session when one is open; its result is not looked at.
void ClosePop3SessionAtDetach();
// Detach, last: give back the session and the loaded message themselves. A program that unloads
// the library (dlclose) and goes on running would otherwise lose their memory with each unload.
void ReleaseMailboxStateAtDetach();

}  // namespace kestrom
