/*
 * Tests ThreadHandle as returned by CreateThread. Copies of a handle share one thread. Wait
 * returns whether the thread ended within the timeout. A small stack request still runs a function
 * with a large frame. A forced creation failure gives an invalid handle that has never run the
 * function.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/thread.h"

using namespace platform;

TEST(ThreadTest, HandleWaitsForTheEndAndCopiesShareIt) {
    std::atomic<bool> go{false};
    ThreadHandle handle = CreateThread(
        [&] {
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        50000);
    ASSERT_TRUE(handle.Valid());
    ThreadHandle copy = handle;
    // The thread spins until go is set, so a 20 ms wait must time out.
    EXPECT_FALSE(handle.Wait(20));
    handle.Close();  // dropping one copy neither stops the thread nor the other's wait
    go = true;
    EXPECT_TRUE(copy.Wait(5000));
    EXPECT_TRUE(copy.Ended());
}

TEST(ThreadTest, SmallStackRequestStillRunsRealWork) {
    std::atomic<int> depth{0};
    ThreadHandle handle = CreateThread(
        [&] {
            // The writes at both ends of the array touch its whole range; the sum 1 + 2 = 3 shows
            // the function ran to its end.
            char buffer[200000];  // more than the 50000 bytes asked for
            buffer[0] = 1;
            buffer[sizeof buffer - 1] = 2;
            depth = buffer[0] + buffer[sizeof buffer - 1];
        },
        50000);
    ASSERT_TRUE(handle.Wait(5000));
    EXPECT_EQ(depth.load(), 3);
}

TEST(ThreadTest, CreationFailureGivesAnInvalidHandle) {
    SetThreadCreationFailsForTesting(true);
    bool ran = false;
    ThreadHandle handle = CreateThread([&] { ran = true; });
    SetThreadCreationFailsForTesting(false);
    EXPECT_FALSE(handle.Valid());
    // An invalid handle counts as ended, so Wait(0) returns true at once.
    EXPECT_TRUE(handle.Wait(0));
    EXPECT_FALSE(ran);
}
