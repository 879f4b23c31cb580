#include "mail/state/shared_state.h"

#include <atomic>
#include <deque>
#include <utility>

namespace kestrom {
namespace {

struct SharedState {
    MailSettings settings;
    std::deque<QueuedMail> queue;
    std::string status_text;
    bool worker_active = false;
    platform::ThreadHandle worker;
};

// Reached only while LibraryLock is held. Created on first use; freed at unload only when no
// worker is active, so a worker still running while the process ends never finds it freed.
SharedState* shared_state = nullptr;

SharedState& State() {
    if (!shared_state) shared_state = new SharedState;
    return *shared_state;
}

// std::mutex is constant-initialised and trivially destroyed here, so the lock exists before the
// library's constructor runs and stays usable until the process is gone.
constinit std::mutex library_lock;

std::atomic<uint64_t> queue_room_generation{0};

void AdvanceQueueRoomGeneration() {
    queue_room_generation.fetch_add(1);
    queue_room_generation.notify_all();
}

}  // namespace

std::mutex& LibraryLock() {
    return library_lock;
}

uint64_t QueueRoomGeneration() {
    return queue_room_generation.load();
}

void WaitForQueueRoom(uint64_t seen) {
    queue_room_generation.wait(seen);
}

SharedStateLock::SharedStateLock() : hold_(library_lock) {}
SharedStateLock::~SharedStateLock() = default;

MailSettings& SharedStateLock::Settings() {
    return State().settings;
}

bool SharedStateLock::AppendMail(QueuedMail mail) {
    SharedState& state = State();
    if (state.queue.size() >= static_cast<size_t>(kSendQueueCapacity)) return false;
    mail.receipt = state.settings.RequestReceipt;
    mail.high_priority = state.settings.HighPriority;
    state.queue.push_back(std::move(mail));
    return true;
}

std::optional<QueuedMail> SharedStateLock::TakeHeadOrGoIdle() {
    SharedState& state = State();
    // Advanced inside the locked step: a caller that read the generation before finding the
    // queue full either sees it move or finds room when it looks again.
    AdvanceQueueRoomGeneration();
    if (state.queue.empty()) {
        state.worker_active = false;
        return std::nullopt;
    }
    QueuedMail head = std::move(state.queue.front());
    state.queue.pop_front();
    return head;
}

int32_t SharedStateLock::DropQueuedMails() {
    SharedState& state = State();
    const auto dropped = static_cast<int32_t>(state.queue.size());
    std::deque<QueuedMail>().swap(state.queue);
    AdvanceQueueRoomGeneration();
    return dropped;
}

int32_t SharedStateLock::QueuedCount() const {
    return static_cast<int32_t>(State().queue.size());
}

bool SharedStateLock::QueueFull() const {
    return QueuedCount() >= kSendQueueCapacity;
}

void SharedStateLock::ReplaceStatusText(std::string text) {
    State().status_text = std::move(text);
}

std::string SharedStateLock::StatusText() const {
    return State().status_text;
}

bool SharedStateLock::WorkerActive() const {
    return State().worker_active;
}
void SharedStateLock::SetWorkerActive() {
    State().worker_active = true;
}
void SharedStateLock::ClearWorkerActive() {
    State().worker_active = false;
}

void SharedStateLock::KeepWorkerHandle(platform::ThreadHandle handle) {
    State().worker = std::move(handle);
}

platform::ThreadHandle SharedStateLock::WorkerHandle() const {
    return State().worker;
}

void SharedStateLock::ReleaseWorkerHandle() {
    State().worker.Close();
}

void ReleaseSharedStateAtUnload() {
    std::lock_guard<std::mutex> hold(library_lock);
    if (!shared_state) return;
    if (shared_state->worker_active) {
        std::deque<QueuedMail>().swap(shared_state->queue);
        return;
    }
    delete shared_state;
    shared_state = nullptr;
}

void ResetSharedState() {
    SharedStateLock lock;
    lock.DropQueuedMails();
    lock.ReplaceStatusText(std::string());
    lock.ClearWorkerActive();
    lock.ReleaseWorkerHandle();
}

}  // namespace kestrom
