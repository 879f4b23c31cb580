// Waiting in a test for something another thread or process brings about.
//
//   EXPECT_TRUE(test_support::Eventually([&] { return automation::ActiveWindow() == id; }));
#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Asks `done` every few milliseconds until it holds (true) or `timeout` has passed (false).
template <typename Probe>
bool Eventually(Probe&& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace test_support
