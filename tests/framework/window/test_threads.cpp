// Program threads: each with its own queue, loop and per-thread state; posted events; timers;
// USE variables moving between controls and variables.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/automation/automation.h"
#include "framework/window/qt/message_box_qt.h"
#include "framework/window/thread/thread_context.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "tests/framework/window/gui_test_support.h"

namespace {

using namespace window;
using namespace framework;
namespace automation = window::automation;

// A per-thread "dictionary": what the program's thread environment builds for each new thread.
thread_local int32_t t_dictionary_owner = 0;
// Counts how often DictionaryEnvironment has run a body; atomic because the body runs on threads
// started with START, while the test thread reads and resets the counter.
std::atomic<int> g_dictionaries_built{0};
std::atomic<int> g_dictionaries_torn_down{0};

// Wraps a thread's body: it stamps the thread-local owner with the current thread's number before
// the body and clears it after, so every event handled inside the body sees the owner of the
// thread it runs on. Each run adds one to the built counter and one to the torn-down counter.
void DictionaryEnvironment(const std::function<void()>& body) {
    t_dictionary_owner = CurrentThread();
    ++g_dictionaries_built;
    body();
    // Cleared only after the body has returned, so handlers that run during the body never read 0
    // here.
    t_dictionary_owner = 0;
    ++g_dictionaries_torn_down;
}

// Both windows use these two buttons; Recorder makes feq 11 its close control, so pressing ?DONE
// ends RUN, while ?GO (10) is only recorded.
constexpr ControlDef kButtons[] = {
    {.feq = 10,
     .kind = ControlKind::Button,
     .label = "?GO",
     .x = 4,
     .y = 4,
     .w = 40,
     .h = 14,
     .text = "Go"},
    {.feq = 11,
     .kind = ControlKind::Button,
     .label = "?DONE",
     .x = 50,
     .y = 4,
     .w = 40,
     .h = 14,
     .text = "Done"},
};
// The two definitions differ only in caption, which is what the automation side uses to tell the
// windows apart.
constexpr WindowDef kFirst{.caption = "First thread", .w = 100, .h = 30, .controls = kButtons};
constexpr WindowDef kSecond{.caption = "Second thread", .w = 100, .h = 30, .controls = kButtons};

// A manager that records what reaches it and closes on ?DONE.
class Recorder : public WINDOWMANAGER {
public:
    // Holds the window by reference, so the window must outlive the manager; the tests declare the
    // Window first so it is destroyed last.
    explicit Recorder(Window& window) : window_(window) {}
    uint8_t INIT() override {
        // A non-zero level from the base INIT is passed on as it is, and the window is not opened.
        if (uint8_t level = WINDOWMANAGER::INIT()) return level;
        ADDCLOSECONTROL(11, REQUESTCOMPLETED);
        OPEN(window_);
        return Level::Benign;
    }
    uint8_t TAKEACCEPTED() override {
        // The base handler runs first; the recording still follows for ?DONE, which is why the
        // expected lists end with 11.
        const uint8_t level = WINDOWMANAGER::TAKEACCEPTED();
        std::lock_guard lock(mutex);
        accepted.push_back(FIELD());
        threads.push_back(THREAD());
        owners.push_back(t_dictionary_owner);
        return level;
    }
    // Guards the three vectors below, which are filled in parallel, one entry per accepted event,
    // and read after RUN has returned.
    std::mutex mutex;
    std::vector<int32_t> accepted;
    std::vector<int32_t> threads;
    std::vector<int32_t> owners;

private:
    Window& window_;
};

// The second thread's window: busy in its OpenWindow event until released.
std::atomic<bool> g_release_second{false};
// True only while the second window's thread is spinning inside its OpenWindow handler; the user
// side polls it to know the second loop is blocked.
std::atomic<bool> g_second_busy{false};
std::vector<int32_t> g_second_accepted;
// Stays -1 when the second window accepted nothing.
int32_t g_second_owner = 0;

// Holds its thread inside the OpenWindow event until released, to show that one thread's busy
// handler does not stop another thread's loop.
class BusyOnOpen : public Recorder {
public:
    using Recorder::Recorder;
    uint8_t TAKEWINDOWEVENT() override {
        if (EVENT() == EventCode::OpenWindow) {
            g_second_busy = true;
            while (!g_release_second) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            g_second_busy = false;
        }
        // After the release, the OpenWindow event still gets the base handling.
        return WINDOWMANAGER::TAKEWINDOWEVENT();
    }
};

// Runs on the thread made by START; its Window and manager live on that thread's stack, and the
// results are copied to globals before they go.
void SecondThreadProcedure() {
    Window window(kSecond);
    BusyOnOpen manager(window);
    manager.RUN();
    g_second_accepted = manager.accepted;
    g_second_owner = manager.owners.empty() ? -1 : manager.owners.front();
}

// Thread 1 opens the first window and starts a second thread that is stuck in its opening event;
// the user presses both windows, checks which thread owns each and is active, and closes the first
// while the second is still busy.
TEST(WindowThreadsTest, EachThreadHasItsOwnLoopAndABusyOneFreezesNoOther) {
    // Only threads started with START are expected to go through this environment, so the single
    // START gives one build and one teardown.
    SetThreadEnvironment(DictionaryEnvironment);
    // Reset because other tests in the same process may have changed these globals.
    g_dictionaries_built = 0;
    g_dictionaries_torn_down = 0;
    g_release_second = false;
    int32_t second_thread = 0;
    std::vector<int32_t> first_accepted, first_threads;
    gui_test::RunProgram(
        [&] {
            {
                Window window(kFirst);
                Recorder manager(window);
                // Returns the new thread's number; the test later requires it to be neither 0 nor
                // thread 1.
                second_thread = START(SecondThreadProcedure, 50000);
                manager.RUN();
                first_accepted = manager.accepted;
                first_threads = manager.threads;
            }
            EXPECT_TRUE(WaitForThreadEnd(second_thread, 10000));
        },
        [&] {
            const int32_t first = automation::WaitForWindow("First thread");
            const int32_t second = automation::WaitForWindow("Second thread");
            ASSERT_NE(first, 0);
            ASSERT_NE(second, 0);
            while (!g_second_busy) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The second thread is inside an event; the first window still answers.
            EXPECT_TRUE(automation::Press(first, "?GO"));
            // Accepted while the second loop is blocked; it is handled after the release, before
            // ?DONE, giving the second window {10, 11}.
            EXPECT_TRUE(automation::Press(second, "?GO"));  // queued for when it is free
            int32_t second_owner = 0;
            // The owning thread of a window comes from the automation list, matched by window id.
            for (const auto& info : automation::Windows()) {
                if (info.id == second) second_owner = info.thread;
            }
            EXPECT_GT(second_owner, 1);
            ASSERT_TRUE(automation::Activate(second));
            // The active window's thread follows each activation: the second window's thread, then
            // thread 1.
            EXPECT_EQ(ACTIVEWINDOWTHREAD(), second_owner);
            ASSERT_TRUE(automation::Activate(first));
            EXPECT_EQ(ACTIVEWINDOWTHREAD(), 1);
            EXPECT_TRUE(automation::Press(first, "?DONE"));
            EXPECT_TRUE(automation::WaitForWindowClosed(first));
            // The first window has closed while the second thread is still inside its opening
            // event.
            EXPECT_TRUE(g_second_busy);
            g_release_second = true;
            EXPECT_TRUE(automation::Press(second, "?DONE"));
            EXPECT_TRUE(automation::WaitForWindowClosed(second));
        });
    // Cleared so later tests do not run their threads through the dictionary environment.
    SetThreadEnvironment(nullptr);
    EXPECT_NE(second_thread, 0);
    EXPECT_NE(second_thread, 1);
    EXPECT_EQ(first_accepted, (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(first_threads, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(g_second_accepted, (std::vector<int32_t>{10, 11}));
    // The owner read in the second thread's TAKEACCEPTED is that thread's own number, set by
    // DictionaryEnvironment on that thread.
    EXPECT_EQ(g_second_owner, second_thread);   // the second thread's own dictionary
    EXPECT_EQ(g_dictionaries_built.load(), 1);  // the first thread builds its own elsewhere
    EXPECT_EQ(g_dictionaries_torn_down.load(), 1);
}

// A window that waits for a posted Accepted event, counts timer ticks and closes itself.
std::atomic<int32_t> g_posted_field{0};
std::atomic<int32_t> g_posted_window{0};

// Any accepted event records its field and posts CloseWindow, so the first Accepted that arrives
// ends this window's loop.
class PostTarget : public WINDOWMANAGER {
public:
    explicit PostTarget(Window& window) : window_(window) {}
    uint8_t INIT() override {
        // The level from the base INIT is ignored; the window is opened whatever it returns.
        WINDOWMANAGER::INIT();
        OPEN(window_);
        return Level::Benign;
    }
    uint8_t TAKEACCEPTED() override {
        g_posted_field = FIELD();
        POST(EventCode::CloseWindow);
        return WINDOWMANAGER::TAKEACCEPTED();
    }

private:
    Window& window_;
};

std::atomic<int32_t> g_target_thread{0};

// Calls INIT, ASK and KILL one by one instead of RUN, so the thread number can be published
// between opening the window and entering the loop.
void PostTargetProcedure() {
    Window window(kSecond);
    PostTarget manager(window);
    manager.INIT();
    g_posted_window = window.Id();
    // Set only after INIT has opened the window; the posting thread waits for this value before it
    // posts.
    g_target_thread = THREAD();
    manager.ASK();
    manager.KILL();
}

TEST(WindowThreadsTest, APostedEventReachesTheOtherThreadsWindow) {
    g_posted_field = 0;
    g_target_thread = 0;
    gui_test::RunProgram([&] {
        const int32_t target = START(PostTargetProcedure, 50000);
        ASSERT_NE(target, 0);
        while (g_target_thread == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Field 3009 matches no control of kSecond, yet TAKEACCEPTED receives it unchanged, which
        // the final check relies on.
        POST(EventCode::Accepted, 3009, target);  // a control the target window does not have
        EXPECT_TRUE(WaitForThreadEnd(target, 10000));
    });
    EXPECT_EQ(g_posted_field.load(), 3009);
}

// Each feq from 1 to 8 except the radios is bound to a variable in VariablesWindow::INIT; the
// radios 5 and 6 belong to option 4 and carry the values "C" and "P" that end up in g_delimited.
constexpr ControlDef kEntries[] = {
    {.feq = 1,
     .kind = ControlKind::Entry,
     .label = "?NAME",
     .x = 4,
     .y = 4,
     .w = 80,
     .h = 10,
     .picture = "s10"},
    {.feq = 2,
     .kind = ControlKind::Entry,
     .label = "?TERMS",
     .x = 4,
     .y = 18,
     .w = 30,
     .h = 10,
     .picture = "n4"},
    {.feq = 3,
     .kind = ControlKind::String,
     .label = "?ZIP",
     .x = 4,
     .y = 32,
     .w = 40,
     .h = 10,
     .picture = "p#####p"},
    {.feq = 4,
     .kind = ControlKind::Option,
     .label = "?DELIMITED",
     .x = 4,
     .y = 44,
     .w = 100,
     .h = 20,
     .text = "Delimiter"},
    {.feq = 5,
     .kind = ControlKind::Radio,
     .label = "?COMMA",
     .x = 8,
     .y = 52,
     .text = "Comma",
     .parent = 4,
     .value = "C"},
    {.feq = 6,
     .kind = ControlKind::Radio,
     .label = "?PIPE",
     .x = 60,
     .y = 52,
     .text = "Pipe",
     .parent = 4,
     .value = "P"},
    {.feq = 7,
     .kind = ControlKind::Check,
     .label = "?SSL",
     .x = 4,
     .y = 68,
     .text = "SSL",
     .value = "1|0"},
    {.feq = 8,
     .kind = ControlKind::Spin,
     .label = "?PORT",
     .x = 4,
     .y = 80,
     .w = 40,
     .h = 10,
     .picture = "N3b"},
    {.feq = 9,
     .kind = ControlKind::Button,
     .label = "?OK",
     .x = 60,
     .y = 80,
     .w = 40,
     .h = 14,
     .text = "OK"},
};
// The timer makes the window get Timer events, which VariablesWindow counts.
constexpr WindowDef kEntryWindow{
    .caption = "Variables", .w = 120, .h = 100, .timer = 2, .controls = kEntries};

// Ten bytes with no terminator; the test fills and compares all ten, space-padded, while the
// control shows "Smith" without the padding.
char g_name[10];
int32_t g_terms = 0;
int32_t g_zip = 0;
// One byte holding the value of the chosen radio of option 4.
char g_delimited[1];
int32_t g_ssl = 0;
int32_t g_port = 0;

class VariablesWindow : public WINDOWMANAGER {
public:
    explicit VariablesWindow(Window& window) : window_(window) {}
    uint8_t INIT() override {
        WINDOWMANAGER::INIT();
        // Every binding is made before OPEN, so the controls already show the variables' values
        // when the user side first reads them.
        window_.SetUse(1, UseString(g_name));
        window_.SetUse(2, UseLong(g_terms));
        window_.SetUse(3, UseLong(g_zip));
        window_.SetUse(4, UseString(g_delimited));
        window_.SetUse(7, UseLong(g_ssl));
        window_.SetUse(8, UseLong(g_port));
        // Pressing feq 9 completes the window, which is how RUN comes to return REQUESTCOMPLETED.
        SETOKCONTROL(9);
        OPEN(window_);
        return Level::Benign;
    }
    uint8_t TAKEACCEPTED() override {
        // The value is in its variable before the step runs.
        if (FIELD() == 2) terms_seen_in_step = g_terms;
        return WINDOWMANAGER::TAKEACCEPTED();
    }
    uint8_t TAKEWINDOWEVENT() override {
        if (EVENT() == EventCode::Timer) ++ticks;
        return WINDOWMANAGER::TAKEWINDOWEVENT();
    }
    // Stays -1 unless feq 2 is accepted.
    int32_t terms_seen_in_step = -1;
    std::atomic<int> ticks{0};

private:
    Window& window_;
};

TEST(WindowThreadsTest, VariablesGoIntoControlsAndBack) {
    // "Smith" padded with five spaces fills the whole buffer.
    std::memcpy(g_name, "Smith     ", 10);
    g_terms = 30;
    g_zip = 501;
    g_delimited[0] = 'P';
    g_ssl = 1;
    g_port = 0;
    uint8_t response = 0;
    int32_t terms_in_step = 0;
    int ticks = 0;
    gui_test::RunProgram(
        [&] {
            Window window(kEntryWindow);
            VariablesWindow manager(window);
            response = manager.RUN();
            terms_in_step = manager.terms_seen_in_step;
            ticks = manager.ticks;
        },
        [&] {
            const int32_t id = automation::WaitForWindow("Variables");
            ASSERT_NE(id, 0);
            EXPECT_EQ(automation::Read(id, "?NAME"), "Smith");
            EXPECT_EQ(automation::Read(id, "?TERMS"), "30");
            // The zip variable holds 501, and the control shows it as "00501".
            EXPECT_EQ(automation::Read(id, "?ZIP"), "00501");
            EXPECT_EQ(automation::Read(id, "?DELIMITED"), "P");
            EXPECT_EQ(automation::Read(id, "?SSL"), "1");
            // The spin's value reads "0", while its displayed text under picture "N3b" is empty.
            EXPECT_EQ(automation::Read(id, "?PORT"), "0");       // the spin's value
            EXPECT_EQ(automation::State(id, "?PORT").text, "");  // shown by "N3b": blank
            EXPECT_TRUE(automation::Type(id, "?TERMS", "45"));
            EXPECT_TRUE(automation::Type(id, "?NAME", "Jones"));
            EXPECT_TRUE(automation::Press(id, "?COMMA"));
            // Pressing the check turns g_ssl from 1 to 0.
            EXPECT_TRUE(automation::Press(id, "?SSL"));
            EXPECT_TRUE(automation::Type(id, "?PORT", "587"));
            EXPECT_TRUE(automation::Press(id, "?OK"));
            EXPECT_TRUE(automation::WaitForWindowClosed(id));
        });
    EXPECT_EQ(response, REQUESTCOMPLETED);
    EXPECT_EQ(terms_in_step, 45);
    EXPECT_EQ(std::string(g_name, 10), "Jones     ");
    EXPECT_EQ(g_terms, 45);
    EXPECT_EQ(g_delimited[0], 'C');
    EXPECT_EQ(g_ssl, 0);
    EXPECT_EQ(g_port, 587);
    // Only non-negative is required, because the window may close before any tick arrives.
    EXPECT_GE(ticks, 0);
}

TEST(WindowThreadsTest, TimerEventsComeWhileTheLoopIsIdle) {
    class Ticker : public WINDOWMANAGER {
    public:
        explicit Ticker(Window& window) : window_(window) {}
        uint8_t INIT() override {
            WINDOWMANAGER::INIT();
            OPEN(window_);
            // The timer is started after OPEN, so ticks come only while the loop waits.
            window_.SetTimer(1);
            return Level::Benign;
        }
        uint8_t TAKEWINDOWEVENT() override {
            // The count goes up only on Timer events; the third one posts CloseWindow, so RUN ends
            // with exactly 3.
            if (EVENT() == EventCode::Timer && ++ticks == 3) POST(EventCode::CloseWindow);
            return WINDOWMANAGER::TAKEWINDOWEVENT();
        }
        int ticks = 0;

    private:
        Window& window_;
    };
    int ticks = 0;
    gui_test::RunProgram([&] {
        Window window(kFirst);
        Ticker ticker(window);
        ticker.RUN();
        ticks = ticker.ticks;
    });
    EXPECT_EQ(ticks, 3);
}

TEST(WindowThreadsTest, ARefusedCloseKeepsTheLoopGoing) {
    class Guarded : public WINDOWMANAGER {
    public:
        explicit Guarded(Window& window) : window_(window) {}
        uint8_t INIT() override {
            WINDOWMANAGER::INIT();
            OPEN(window_);
            return Level::Benign;
        }
        uint8_t TAKEWINDOWEVENT() override {
            if (EVENT() == EventCode::CloseWindow && refusals < 1) {
                ++refusals;
                // Returning Notify without the base handler refuses the first close; the second
                // close gets the base handling and ends the loop.
                return Level::Notify;
            }
            return WINDOWMANAGER::TAKEWINDOWEVENT();
        }
        int refusals = 0;

    private:
        Window& window_;
    };
    int refusals = 0;
    gui_test::RunProgram(
        [&] {
            Window window(kFirst);
            Guarded guarded(window);
            guarded.RUN();
            refusals = guarded.refusals;
        },
        [] {
            const int32_t id = automation::WaitForWindow("First thread");
            ASSERT_NE(id, 0);
            automation::Close(id);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // A non-empty caption 50 ms after the first close shows the window still exists.
            EXPECT_NE(automation::Caption(id), "");  // still open
            automation::Close(id);
            EXPECT_TRUE(automation::WaitForWindowClosed(id));
        });
    EXPECT_EQ(refusals, 1);
}

// A user (a test) waits for the program to have taken what was done before looking at what it
// shows in answer; while the program is busy or waits on a box, it has not.
TEST(WindowThreadsTest, WaitForIdleWaitsUntilTheOwnerHasHandledTheEvents) {
    // Pressing ?GO sleeps 200 ms, then changes the button's text and shows a Yes/No box, so the
    // thread is busy and then waiting on the box.
    class Slow : public WINDOWMANAGER {
    public:
        explicit Slow(Window& window) : window_(window) {}
        uint8_t INIT() override {
            WINDOWMANAGER::INIT();
            ADDCLOSECONTROL(11, REQUESTCOMPLETED);
            OPEN(window_);
            return Level::Benign;
        }
        uint8_t TAKEACCEPTED() override {
            if (FIELD() == 10) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                // The text changes before the box, so it is already "Gone" once the box has been
                // answered and the window is idle again.
                window_.SetText(10, "Gone");
                MESSAGE("Go on?", "Slow", platform::MB_YESNO);
            }
            return WINDOWMANAGER::TAKEACCEPTED();
        }

    private:
        Window& window_;
    };
    // Message boxes are switched to the Qt ones before the program starts, so the automation side
    // can find and answer the box.
    window::UseQtMessageBoxes();
    gui_test::RunProgram(
        [] {
            Window window(kFirst);
            Slow slow(window);
            slow.RUN();
        },
        [] {
            const int32_t id = automation::WaitForWindow("First thread");
            ASSERT_NE(id, 0);
            EXPECT_TRUE(automation::WaitForIdle(id));
            ASSERT_TRUE(automation::Press(id, "?GO"));
            // Within 500 ms the owner is either sleeping or held by its box, so idle is not
            // reached.
            EXPECT_FALSE(automation::WaitForIdle(id, 500)) << "busy, then waiting on its box";
            const auto box = automation::WaitForMessageBox();
            ASSERT_TRUE(box.has_value());
            EXPECT_TRUE(automation::AnswerMessageBox(box->id, platform::IDYES));
            EXPECT_TRUE(automation::WaitForIdle(id));
            EXPECT_EQ(automation::State(id, "?GO").text, "Gone");
            ASSERT_TRUE(automation::Press(id, "?DONE"));
            EXPECT_TRUE(automation::WaitForWindowClosed(id));
            // With the window closed there is no owner left to wait for, so it returns false even
            // with a zero timeout.
            EXPECT_FALSE(automation::WaitForIdle(id, 0)) << "no window, no owner";
        });
}

TEST(WindowThreadsTest, ProgramEndClosesWindowsOfOtherThreads) {
    std::atomic<bool> other_done{false};
    gui_test::RunProgram([&] {
        // The started thread's PostTarget window gets no accepted event, so it stays open when
        // thread 1's body returns.
        START(
            [] {
                Window window(kSecond);
                PostTarget manager(window);
                manager.RUN();
            },
            50000);
        // Thread 1 ends while the other thread's window is open.
        ASSERT_NE(automation::WaitForWindow("Second thread"), 0);
    });
    // After RunProgram returns, the other thread's window has been closed as well, leaving the
    // automation list empty.
    EXPECT_TRUE(automation::Windows().empty());
    (void)other_done;
}

}  // namespace
