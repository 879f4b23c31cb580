// Message boxes.
//
// A process registers one provider; every box of the process goes to it (the window layer's Qt
// provider in the programs, the console provider otherwise). The call blocks until the provider
// returns the button pressed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Styles and answers as the callers know them.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_ICONHAND = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONASTERISK = 0x40;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint32_t MB_TASKMODAL = 0x2000;
inline constexpr uint32_t MB_SETFOREGROUND = 0x10000;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
inline constexpr uint32_t MB_DEFMASK = 0xF00;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The button a box answers when nobody chooses: its default button.
int DefaultAnswer(uint32_t style);

class MessageBoxProvider {
public:
    virtual ~MessageBoxProvider() = default;
    virtual int Show(const std::string& text, const std::string& title, uint32_t style) = 0;
};

// Shows a box through the registered provider and returns the button pressed.
int MessageBox(const std::string& text, const std::string& title, uint32_t style);

// Registers the provider for the whole process (null restores the console provider). The caller
// keeps ownership and keeps the provider alive while it is registered.
void SetMessageBoxProvider(MessageBoxProvider* provider);

// Prints title and text to stderr and answers the default button.
class ConsoleMessageBoxProvider : public MessageBoxProvider {
public:
    int Show(const std::string& text, const std::string& title, uint32_t style) override;
};

// For tests: records every box, answers from a script of answers (the default button once the
// script is used up), and can hold boxes open until the test releases them.
class ScriptedMessageBoxProvider : public MessageBoxProvider {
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

}  // namespace platform
