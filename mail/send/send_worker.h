// The send worker: the one thread that takes mails from SendQueue and composes, saves and sends
// each through the messaging component.
//
// Contract:
//   - At most one worker takes mails at a time; a starter (send_start.h) creates it with
//     kSendWorkerStackSize and sets the worker-active mark in the same locked step. The worker
//     clears the mark only in the locked step in which it finds the queue empty, or in which it
//     drops the whole queue because a messaging object cannot be created. It never touches the
//     worker handle.
//   - Every outcome is reported in StatusText, in a task-modal box when the matching display
//     switch is on ("eMail Error Encountered" for failures, "eMail Message" for a sent mail; the
//     worker waits for the answer), and in the sent log. A failed mail is never retried.
//   - LibraryLock is held only for short steps; never during a box, a pause, a messaging call or
//     file work.
//   - Each pass pauses 10 ms at its start, after loading the configuration, after updating the
//     configuration's and the message's fields, after each related part, after each of the two
//     save calls and before and after sending; the run pauses 10 ms more at its end. A plain mail
//     without saving therefore takes at least 60 ms.
//   - Every time the worker takes a mail (or finds the queue empty, or drops it) the shared state
//     advances the queue-room generation, so a send function waiting for room wakes up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrom {

inline constexpr size_t kSendWorkerStackSize = 1048576;

// StatusText after a mail was sent (KSSENDMAILWAIT looks for it once the worker has ended).
inline constexpr char kSentText[] = "Email Sent Successfully";

// The thread routine. The parameter is not used (starters pass 0). Returns 1 when the run ended
// on an empty queue, -1 when it ended because a messaging object could not be created.
int32_t SendWorker(int32_t parameter);

}  // namespace kestrom
