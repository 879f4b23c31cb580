/*
 * Keeps a registry of program threads, each a ProgramThread holding a mutex-guarded event queue
 * and status flags, mapped by number under a global registry mutex. StartThread and
 * RunAsProgramThread register a number before the body runs. A ThreadRegistration on the running
 * thread then sets the thread-local current record; on exit it marks the thread ended, drops it
 * from the registry and wakes the registry's waiters. PostEvent appends to a queue and wakes its
 * condition variable, and NextEvent on the owning thread drains that queue, keeping only events
 * for the window it serves. CloseOtherThreads and WaitForThreadEnd wait for threads to leave the
 * registry.
 */
#include "framework/window/thread/thread_context.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/window/thread/window.h"
#include "platform/thread.h"

namespace window {

namespace {

// The mutex guards queue, closing_down, ended and waiting; changed is notified on each append and
// on a close-down request. The record is shared through shared_ptr, so a poster that already found
// it keeps it alive after the registry drops it.
struct ProgramThread {
    int32_t number = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Event> queue;
    bool closing_down = false;
    bool ended = false;
    bool waiting = false;          // in NextEvent with nothing queued for it
    std::vector<Window*> windows;  // only the owning thread touches this
};

std::mutex g_registry_mutex;
std::condition_variable g_registry_changed;
std::map<int32_t, std::shared_ptr<ProgramThread>> g_threads;
// Starts at 2 because number 1 is the one RunAsProgramThread registers.
std::atomic<int32_t> g_next_number{2};
std::atomic<ThreadEnvironment> g_environment{nullptr};

// Null on any thread that is not inside a ThreadRegistration; there the registration's shared_ptr
// keeps the record alive.
thread_local ProgramThread* t_current = nullptr;

// Hands back a shared_ptr copy so the caller can use the record after the registry lock is
// released.
std::shared_ptr<ProgramThread> Find(int32_t number) {
    std::lock_guard lock(g_registry_mutex);
    auto it = g_threads.find(number);
    return it == g_threads.end() ? nullptr : it->second;
}

// Registers the calling thread under `number` for as long as the object lives.
class ThreadRegistration {
public:
    explicit ThreadRegistration(std::shared_ptr<ProgramThread> thread)
        : thread_(std::move(thread)) {
        t_current = thread_.get();
    }
    // Sets ended under the thread's own mutex so ThreadIdle turns false, then erases the entry
    // only if it is still this record: a later Register with the same number replaced it and must
    // stay. Registry waiters are woken last.
    ~ThreadRegistration() {
        t_current = nullptr;
        {
            std::lock_guard lock(thread_->mutex);
            thread_->ended = true;
        }
        {
            std::lock_guard lock(g_registry_mutex);
            auto it = g_threads.find(thread_->number);
            if (it != g_threads.end() && it->second == thread_) g_threads.erase(it);
        }
        g_registry_changed.notify_all();
    }
    ThreadRegistration(const ThreadRegistration&) = delete;
    ThreadRegistration& operator=(const ThreadRegistration&) = delete;

private:
    std::shared_ptr<ProgramThread> thread_;
};

// Overwrites any record already registered under the number.
std::shared_ptr<ProgramThread> Register(int32_t number) {
    auto thread = std::make_shared<ProgramThread>();
    thread->number = number;
    std::lock_guard lock(g_registry_mutex);
    g_threads[number] = thread;
    return thread;
}

void RunInEnvironment(const std::function<void()>& body) {
    ThreadEnvironment environment = g_environment.load();
    if (environment != nullptr) {
        environment(body);
    } else {
        body();
    }
}

}  // namespace

int32_t CurrentThread() {
    return t_current ? t_current->number : 0;
}

bool PostEvent(const Event& event, int32_t thread) {
    std::shared_ptr<ProgramThread> target;
    // Thread 0 or the caller's own number means the calling thread, which must be a program
    // thread.
    if (thread == 0 || (t_current && thread == t_current->number)) {
        if (!t_current) return false;
        target = Find(t_current->number);
    } else {
        target = Find(thread);
    }
    if (!target) return false;
    {
        std::lock_guard lock(target->mutex);
        target->queue.push_back(event);
    }
    target->changed.notify_all();
    return true;
}

std::optional<Event> NextEvent(int32_t window,
                               std::optional<std::chrono::steady_clock::time_point> deadline) {
    ProgramThread* self = t_current;
    // A caller that is not a program thread gets CloseDown at once, so its event loop ends.
    if (!self) return Event{EventCode::CloseDown, 0, window, 0};
    std::unique_lock lock(self->mutex);
    for (;;) {
        if (self->closing_down) return Event{EventCode::CloseDown, 0, window, 0};
        while (!self->queue.empty()) {
            Event event = self->queue.front();
            self->queue.pop_front();
            // An event for window 0 is readdressed to the window being served; any other window's
            // event is popped and lost.
            if (event.window == 0 || event.window == window) {
                event.window = window;
                return event;
            }
        }
        self->waiting = true;
        if (deadline) {
            const bool timed_out =
                self->changed.wait_until(lock, *deadline) == std::cv_status::timeout;
            self->waiting = false;
            // A wakeup at the deadline with something queued, or with close-down requested, loops
            // back to deliver it; spurious wakeups also loop.
            if (timed_out && self->queue.empty() && !self->closing_down) return std::nullopt;
        } else {
            self->changed.wait(lock);
            self->waiting = false;
        }
    }
}

bool ThreadIdle(int32_t thread) {
    const std::shared_ptr<ProgramThread> target = Find(thread);
    if (!target) return false;
    std::lock_guard lock(target->mutex);
    // Idle needs all three: blocked in NextEvent, nothing queued, and not ended.
    return target->waiting && target->queue.empty() && !target->ended;
}

void PushThreadWindow(Window* window) {
    // No lock: the list belongs to the calling thread alone.
    if (t_current) t_current->windows.push_back(window);
}

void PopThreadWindow(Window* window) {
    if (!t_current) return;
    auto& windows = t_current->windows;
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

Window* TopThreadWindow() {
    if (!t_current || t_current->windows.empty()) return nullptr;
    return t_current->windows.back();
}

int32_t TopThreadWindowId() {
    const Window* top = TopThreadWindow();
    return top ? top->Id() : 0;
}

void SetThreadEnvironment(ThreadEnvironment environment) {
    g_environment.store(environment);
}

int32_t StartThread(std::function<void()> procedure, size_t stack_size) {
    const int32_t number = g_next_number.fetch_add(1);
    // Registered before the platform thread exists, so PostEvent to the returned number works even
    // before the new thread starts running.
    auto thread = Register(number);
    platform::ThreadHandle handle = platform::CreateThread(
        [thread, procedure = std::move(procedure)] {
            // The registration spans the environment and the procedure; the thread leaves the
            // registry once both return.
            ThreadRegistration registration(thread);
            RunInEnvironment(procedure);
        },
        stack_size);
    // On failure the entry is removed and 0 returned; the number drawn stays used.
    if (!handle.Valid()) {
        std::lock_guard lock(g_registry_mutex);
        g_threads.erase(number);
        return 0;
    }
    return number;
}

void RunAsProgramThread(const std::function<void()>& body) {
    ThreadRegistration registration(Register(1));
    body();
}

bool CloseOtherThreads(int timeout_ms) {
    std::vector<std::shared_ptr<ProgramThread>> others;
    {
        std::lock_guard lock(g_registry_mutex);
        for (auto& [number, thread] : g_threads) {
            // The caller is skipped, so a program thread can close all the others without flagging
            // itself.
            if (thread.get() != t_current) others.push_back(thread);
        }
    }
    for (auto& thread : others) {
        {
            std::lock_guard lock(thread->mutex);
            // Setting closing_down makes the thread's next NextEvent return CloseDown; the notify
            // wakes one that is already blocked.
            thread->closing_down = true;
        }
        thread->changed.notify_all();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock lock(g_registry_mutex);
    // Done when each flagged thread is gone from the registry or its number now holds a different
    // record.
    return g_registry_changed.wait_until(lock, deadline, [&] {
        return std::all_of(others.begin(), others.end(), [](const auto& thread) {
            auto it = g_threads.find(thread->number);
            return it == g_threads.end() || it->second != thread;
        });
    });
}

bool WaitForThreadEnd(int32_t thread, int timeout_ms) {
    std::unique_lock lock(g_registry_mutex);
    // Also true at once for a number that was never registered.
    auto ended = [&] { return g_threads.find(thread) == g_threads.end(); };
    if (timeout_ms < 0) {
        g_registry_changed.wait(lock, ended);
        return true;
    }
    return g_registry_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), ended);
}

}  // namespace window
