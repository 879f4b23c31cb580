/*
 * Show records each box and its answer under one mutex. The condition variable changed_ wakes both
 * a Show held open and a test waiting in WaitForBoxes. Answers come from the queue first, then
 * from platform::DefaultAnswer(style).
 */
#include "tests/support/scripted_message_boxes.h"

#include <chrono>

namespace test_support {

int ScriptedMessageBoxProvider::Show(const std::string& text, const std::string& title,
                                     uint32_t style) {
    std::unique_lock lock(mutex_);
    int answer = platform::DefaultAnswer(style);
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    boxes_.push_back(Box{title, text, style, answer});
    ++open_;
    changed_.notify_all();
    // Show notes the release count before waiting. Each Release bumps it, so one Release frees
    // every box waiting at that moment, while a box shown afterwards stays held.
    const uint64_t seen = releases_;
    changed_.wait(lock, [&] { return !hold_ || releases_ != seen; });
    // open_ drops only after the wait, so OpenCount counts the boxes still held.
    --open_;
    changed_.notify_all();
    return answer;
}

void ScriptedMessageBoxProvider::QueueAnswer(int answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

void ScriptedMessageBoxProvider::Hold(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
    changed_.notify_all();
}

void ScriptedMessageBoxProvider::Release() {
    std::lock_guard lock(mutex_);
    ++releases_;
    changed_.notify_all();
}

bool ScriptedMessageBoxProvider::WaitForBoxes(size_t n, int timeout_ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return boxes_.size() >= n; });
}

size_t ScriptedMessageBoxProvider::OpenCount() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::vector<ScriptedMessageBoxProvider::Box> ScriptedMessageBoxProvider::Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

void ScriptedMessageBoxProvider::Clear() {
    std::lock_guard lock(mutex_);
    // hold_, open_ and releases_ are kept, so boxes still held go on waiting.
    boxes_.clear();
    answers_.clear();
}

}  // namespace test_support
