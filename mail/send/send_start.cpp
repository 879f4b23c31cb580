#include "mail/send/send_start.h"

#include <dlfcn.h>

#include <mutex>
#include <utility>

#include "mail/send/send_worker.h"
#include "mail/state/shared_state.h"

namespace kestrom {

namespace {

// The start step, made inside the caller's locked step: nothing happens while a worker is active.
void StartWorkerLocked(SharedStateLock& lock, QueueOutcome& outcome) {
    if (!lock.WorkerActive()) {
        lock.ReleaseWorkerHandle();
        platform::ThreadHandle worker =
            platform::CreateThread([] { SendWorker(0); }, kSendWorkerStackSize);
        if (worker.Valid()) {
            lock.KeepWorkerHandle(worker);
            lock.SetWorkerActive();
            outcome.started = true;
        }
    }
    outcome.worker_active = lock.WorkerActive();
    if (outcome.worker_active) outcome.worker = lock.WorkerHandle();
}

}  // namespace

// Called outside LibraryLock: the loader takes its own lock, which an unload holds while the
// library's unload step waits for LibraryLock.
void KeepLibraryLoaded() {
    static std::once_flag kept;
    std::call_once(kept, [] {
        Dl_info self{};
        if (::dladdr(reinterpret_cast<void*>(&KeepLibraryLoaded), &self) != 0 && self.dli_fname) {
            // The handle is never closed: holding it is the point.
            (void)::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
    });
}

QueueOutcome AppendToSendQueue(QueuedMail mail, StartWorker start) {
    KeepLibraryLoaded();
    bool started_to_make_room = false;
    while (true) {
        // Read before looking at the queue, so a mail taken after the look ends the wait below.
        const uint64_t seen = QueueRoomGeneration();
        QueueOutcome outcome;
        {
            SharedStateLock lock;
            if (!lock.QueueFull()) {
                outcome.queued = lock.AppendMail(std::move(mail));
                if (start == StartWorker::Yes) {
                    StartWorkerLocked(lock, outcome);
                } else {
                    outcome.worker_active = lock.WorkerActive();
                    if (outcome.worker_active) outcome.worker = lock.WorkerHandle();
                }
                outcome.started = outcome.started || started_to_make_room;
                return outcome;
            }
            // Full: only a worker makes room. Start one when none is active; when none can be
            // started, the mail is not queued.
            StartWorkerLocked(lock, outcome);
            if (!outcome.worker_active) return outcome;
            started_to_make_room = started_to_make_room || outcome.started;
        }
        WaitForQueueRoom(seen);
    }
}

QueueOutcome StartSendWorkerUnlessActive() {
    KeepLibraryLoaded();
    QueueOutcome outcome;
    SharedStateLock lock;
    StartWorkerLocked(lock, outcome);
    return outcome;
}

}  // namespace kestrom
