// A message-box provider for tests, registered with platform::SetMessageBoxProvider.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace test_support {

// Records every box, answers from a script of answers (the default button once the
// script is used up), and can hold boxes open until the test releases them.
class ScriptedMessageBoxProvider : public platform::MessageBoxProvider {
public:
    struct Box {
        std::string title;
        std::string text;
        uint32_t style = 0;
        int answer = 0;
    };

    int Show(const std::string& text, const std::string& title, uint32_t style) override;

    void QueueAnswer(int answer);
    // While held, Show waits (after recording the box) until Release() or the hold is lifted.
    void Hold(bool hold);
    void Release();
    // Waits until at least n boxes have been shown (recorded); false on time-out.
    bool WaitForBoxes(size_t n, int timeout_ms);
    // Boxes currently waiting to be released.
    size_t OpenCount() const;
    std::vector<Box> Boxes() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> answers_;
    std::vector<Box> boxes_;
    bool hold_ = false;
    size_t open_ = 0;
    uint64_t releases_ = 0;
};

}  // namespace test_support
