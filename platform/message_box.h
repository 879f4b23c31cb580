// Message boxes.
//
// A process registers one provider; every box of the process goes to it (the window layer's Qt
// provider in the programs, the console provider otherwise). The call blocks until the provider
// returns the button pressed.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace platform
