// Appending mails to SendQueue and starting the send worker: the starter's side of the handshake
// with SendWorker, shared by KSSENDMAIL, KSSENDMAILWAIT and KSSENDMAILFROMFILE.
//
// Contract:
//   - AppendToSendQueue fills the mail's receipt and high-priority flags from the one-shot flags
//     of MailSettings and appends it at the tail, in one step under LibraryLock. The flags stay
//     armed (the worker disarms them when it composes a mail that carries them).
//   - With StartWorker::Yes the same locked step also starts the worker unless the worker-active
//     mark is set: the handle of an earlier worker is released, SendWorker is created with a
//     1 MB stack, its handle kept and the mark set.
//   - The queue never holds more than kSendQueueCapacity mails, and no mail is dropped silently.
//     When it is full the call waits, outside the lock, until a worker has taken a mail and then
//     appends; when it is full and no worker is active, it starts one first (whatever `start`
//     says), since only a worker makes room. Only when that worker cannot be created is the mail
//     not queued (QueueOutcome::queued false).
//   - StartSendWorkerUnlessActive is the start step alone (KSSENDMAILFROMFILE's last step).
//   - Each outcome carries a copy of the handle of the worker that is active after the step (if
//     any), so a caller can wait on it outside the lock: copies of a handle stay valid when the
//     library releases its own.
//   - From the first call of either on, the library stays loaded until the process ends (a
//     dlclose no longer unloads it), since a worker may run its code at any time after that.
// The worker side (taking mails, clearing the mark) is in send_worker.h; both meet only in the
// shared state of mail/state/shared_state.h, under LibraryLock.
#pragma once

#include "platform/thread.h"

namespace kestrom {

struct QueuedMail;

enum class StartWorker { No, Yes };

struct QueueOutcome {
    bool queued = false;            // the mail is in the queue
    bool started = false;           // this call created a worker thread
    bool worker_active = false;     // the worker-active mark is set after the step
    platform::ThreadHandle worker;  // the active worker's thread, when worker_active
};

// From the first send (or the first close watcher) on, the library stays loaded until the
// process ends. A send worker or a close watcher runs the library's code, and may still be
// running after the library reported that nothing is queued or being sent: a program that
// unloaded the library then (dlclose) would pull that code from under it. A program that never
// sends (one that only edits the settings) can still unload it. Call it outside LibraryLock.
void KeepLibraryLoaded();

QueueOutcome AppendToSendQueue(QueuedMail mail, StartWorker start);

QueueOutcome StartSendWorkerUnlessActive();

}  // namespace kestrom
