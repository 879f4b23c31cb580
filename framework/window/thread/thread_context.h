// Program threads: numbers, event queues, per-thread globals and the thread start.
//
// Thread 1 runs the program body; every thread started with START gets the next number. Each
// program thread owns a FIFO of events: the GUI thread appends what the user does to the queue of
// the thread that owns the window, and POST appends from code, to any thread. A thread handles one
// event at a time in the loop of its top window, so a thread that is busy inside an event delays
// only its own windows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "framework/window/model/events.h"

namespace window {

class Window;

// The number of the calling program thread; 0 on a thread that is not a program thread.
int32_t CurrentThread();

// Appends an event to a program thread's queue (0: the calling thread). False when there is no
// such thread.
bool PostEvent(const Event& event, int32_t thread = 0);

// Waits on the calling thread's queue for the next event, until `deadline` when one is given.
// Returns nothing when the deadline passed first. Events for windows that are not `window` (and
// not 0) are dropped: they were meant for a window that has closed or lies under `window`.
// While the thread is closing down, gives CloseDown at once.
std::optional<Event> NextEvent(int32_t window,
                               std::optional<std::chrono::steady_clock::time_point> deadline);

// Whether the program thread waits for its next event with nothing queued: it has handled
// everything posted to it so far. False for a thread that is busy, waits on anything else (a
// message box) or is not running.
bool ThreadIdle(int32_t thread);

// The windows open on the calling thread; the last one pushed is the one the loop serves.
void PushThreadWindow(Window* window);
void PopThreadWindow(Window* window);
Window* TopThreadWindow();
// The id of that window; 0 when the thread has none open (for the GUI side, which knows windows
// by their ids only).
int32_t TopThreadWindowId();

// The program's per-thread environment: runs `body` inside whatever per-thread state the program
// builds for a new thread (its table dictionary). Default: runs the body as it is.
using ThreadEnvironment = void (*)(const std::function<void()>& body);
void SetThreadEnvironment(ThreadEnvironment environment);

// Starts `procedure` on a new program thread with the stack size given, inside the thread
// environment. Returns the new thread's number, 0 when the thread could not be created.
int32_t StartThread(std::function<void()> procedure, size_t stack_size);

// Runs `body` on the calling thread as program thread 1 (the program body's thread).
void RunAsProgramThread(const std::function<void()>& body);

// Asks every program thread other than the caller to close down and waits for them to end, at
// most `timeout_ms`. True when all ended.
bool CloseOtherThreads(int timeout_ms);

// Waits until the thread with that number has ended (timeout_ms < 0: without bound).
bool WaitForThreadEnd(int32_t thread, int timeout_ms);

}  // namespace window
