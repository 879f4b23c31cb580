#include "platform/thread.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

struct ThreadHandle::State {
    std::mutex mutex;
    std::condition_variable ended_changed;
    bool ended = false;
};

namespace {

std::atomic<bool> g_creation_fails{false};

struct StartBlock {
    std::function<void()> body;
    std::shared_ptr<ThreadHandle::State> state;
};

void* ThreadMain(void* arg) {
    std::unique_ptr<StartBlock> block(static_cast<StartBlock*>(arg));
    try {
        block->body();
    } catch (...) {
        // A thread body must not take the process down; the handle still reports the end.
    }
    block->body = nullptr;  // destroy captured state before the end is announced
    {
        std::lock_guard lock(block->state->mutex);
        block->state->ended = true;
    }
    block->state->ended_changed.notify_all();
    return nullptr;
}

}  // namespace

bool ThreadHandle::Wait(int timeout_ms) const {
    if (!state_) return true;
    std::unique_lock lock(state_->mutex);
    if (timeout_ms < 0) {
        state_->ended_changed.wait(lock, [&] { return state_->ended; });
        return true;
    }
    return state_->ended_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                          [&] { return state_->ended; });
}

ThreadHandle CreateThread(std::function<void()> body, size_t stack_size) {
    ThreadHandle handle;
    if (g_creation_fails.load()) return handle;
    auto state = std::make_shared<ThreadHandle::State>();
    auto* block = new StartBlock{std::move(body), state};

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // The size a program asks for is what it commits at first; the stack it may grow into is at
    // least the usual 1 MB reserve, as the programs were written to expect.
    size_t size = stack_size < (1u << 20) ? (1u << 20) : stack_size;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    size = size < (8u << 20) ? (8u << 20) : size;  // sanitizer builds need far more
#endif
    pthread_attr_setstacksize(&attr, size);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, ThreadMain, block);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete block;
        return handle;
    }
    handle.state_ = std::move(state);
    return handle;
}

void SetThreadCreationFailsForTesting(bool fail) {
    g_creation_fails.store(fail);
}

}  // namespace platform
