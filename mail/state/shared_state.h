// The mail library's process-wide shared state: SendQueue, StatusText, the worker-active mark, the
// worker handle and MailSettings, all guarded by the one lock LibraryLock. Every part of the
// library (send, lists, settings, the mailbox reader) reaches it here; this folder includes
// nothing of theirs. The mailbox reader keeps its POP3 session and loaded message itself
// (mail/mailbox/mailbox_state.h), outside LibraryLock: their calls wait on the network for seconds,
// and this lock is only ever held for short steps.
//
// Contract:
//   - The state is reached only through a SharedStateLock, which holds LibraryLock for as long as
//     it lives. Everything done through one SharedStateLock is one locked step: "append and start
//     the worker", "take the head or go idle", "copy the server and its port" are each made under
//     one SharedStateLock. LibraryLock is not recursive: never create a second SharedStateLock
//     (or call anything that does) while one is alive on the same thread.
//   - Keep every step short: never show a message box, wait for a thread, call a messaging
//     object or touch a file while holding it.
//   - SendQueue is first in, first out and never holds more than kSendQueueCapacity (32767)
//     mails; AppendMail refuses a mail beyond that and leaves the queue unchanged.
//   - AppendMail copies the one-shot flags RequestReceipt and HighPriority of MailSettings into
//     the mail as they stand; it does not disarm them (the worker does, when it composes a mail
//     that carries them).
//   - TakeHeadOrGoIdle is the worker's look at the queue: it returns the head mail, or, when the
//     queue is empty, clears the worker-active mark in the same step and returns nothing. So a
//     mail appended before that step is taken, and one appended after it finds no worker active.
//   - Every time a mail leaves the queue (taken or dropped), and every time the worker finds it
//     empty, the queue-room generation advances, so a caller waiting for room in a full queue
//     wakes up: read QueueRoomGeneration before looking at a full queue, then WaitForQueueRoom.
//   - The worker handle is the thread of the most recently started worker. KeepWorkerHandle
//     releases the one held before; WorkerHandle returns a copy that stays waitable after the
//     library releases its own (platform::ThreadHandle copies share the thread).
//   - The state lives until the library is unloaded. At unload it is freed only when no worker
//     is active; otherwise only the queue is emptied, so a worker still running while the process
//     ends takes no more mails and never touches freed memory.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "mail/state/mail_settings.h"
#include "platform/thread.h"

namespace kestrom {

inline constexpr int32_t kSendQueueCapacity = 32767;

// One mail waiting to be sent: the library's own copies of the caller's texts.
struct QueuedMail {
    std::string sender;      // as given, or the default sender put in by the send function
    std::string recipient;   // To
    std::string copy;        // Cc
    std::string blind_copy;  // Bcc
    std::string subject;
    std::string body;           // the text itself or the path of a file holding it
    std::string attachments;    // paths separated by "," or ";", wildcards allowed
    int32_t receipt = 0;        // RequestReceipt as it stood when the mail was queued
    int32_t high_priority = 0;  // HighPriority as it stood when the mail was queued
};

// The library's one lock. Prefer SharedStateLock; this is for code that only needs mutual
// exclusion with the shared state's users without touching the state.
std::mutex& LibraryLock();

class SharedStateLock {
public:
    SharedStateLock();
    ~SharedStateLock();
    SharedStateLock(const SharedStateLock&) = delete;
    SharedStateLock& operator=(const SharedStateLock&) = delete;

    // The settings record (stored and run-time fields).
    MailSettings& Settings();

    // SendQueue.
    // Appends at the tail with receipt and high_priority taken from the one-shot flags. False,
    // and nothing queued, when the queue already holds kSendQueueCapacity mails.
    [[nodiscard]] bool AppendMail(QueuedMail mail);
    // The head mail, removed from the queue; or nothing, with the worker-active mark cleared.
    [[nodiscard]] std::optional<QueuedMail> TakeHeadOrGoIdle();
    // Drops every queued mail; returns how many were dropped. The mark is left as it is.
    int32_t DropQueuedMails();
    [[nodiscard]] int32_t QueuedCount() const;
    [[nodiscard]] bool QueueFull() const;

    // StatusText: every write replaces the whole text.
    void ReplaceStatusText(std::string text);
    [[nodiscard]] std::string StatusText() const;

    // Worker-active mark.
    [[nodiscard]] bool WorkerActive() const;
    void SetWorkerActive();
    void ClearWorkerActive();

    // Worker handle.
    void KeepWorkerHandle(platform::ThreadHandle handle);
    [[nodiscard]] platform::ThreadHandle WorkerHandle() const;  // invalid when none is held
    void ReleaseWorkerHandle();

private:
    std::lock_guard<std::mutex> hold_;
};

// The queue-room generation (read and waited on without the lock).
[[nodiscard]] uint64_t QueueRoomGeneration();
void WaitForQueueRoom(uint64_t seen);

// For the library entry only: empties the queue and StatusText, clears the mark and releases the
// worker handle, as at process attach. Settings are not touched. Takes LibraryLock itself.
void ResetSharedState();
// For the library entry only, last step of the unload: drops the queued mails and frees the
// state unless a worker is active (see the contract above). Takes LibraryLock itself.
void ReleaseSharedStateAtUnload();

}  // namespace kestrom
