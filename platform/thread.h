// Threads with a stack size and waitable handles.
//
// A thread runs detached: nothing is ever left to join at process exit. Its handle is shared:
// copies of a handle wait on the same thread, and dropping every copy does not stop the thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class ThreadHandle {
public:
    ThreadHandle() = default;
    bool Valid() const { return static_cast<bool>(state_); }
    // Waits until the thread has ended; timeout_ms < 0 waits without bound. True when it ended.
    bool Wait(int timeout_ms = -1) const;
    bool Ended() const { return Wait(0); }
    void Close() { state_.reset(); }

    struct State;

private:
    friend ThreadHandle CreateThread(std::function<void()>, size_t);
    std::shared_ptr<State> state_;
};

// Starts `body` on a new thread with the given stack size (0: the system default). Returns an
// invalid handle when the thread cannot be created.
ThreadHandle CreateThread(std::function<void()> body, size_t stack_size = 0);

// A hook for tests: while set to fail, CreateThread returns invalid handles.
void SetThreadCreationFailsForTesting(bool fail);

}  // namespace platform
