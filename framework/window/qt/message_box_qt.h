// Message boxes on the GUI thread, for the whole process.
//
// The provider is registered with platform::SetMessageBoxProvider, so the programs' own boxes,
// the error handler's messages and the mail library's boxes (raised on its worker thread) all come
// here. A box raised by a program thread with a window open is modal to that thread's top window
// only; a task-modal or system-modal box, or one from a thread without a window, is modal to the
// whole program. The calling thread waits for the answer; the GUI thread never waits, so boxes of
// several threads can be open at once and are answered in any order. When the GUI is not running
// the box is printed to stderr and answered with its default button.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace window {

class QtMessageBoxProvider : public platform::MessageBoxProvider {
public:
    int Show(const std::string& text, const std::string& title, uint32_t style) override;
};

// Registers one process-wide Qt provider (idempotent).
void UseQtMessageBoxes();

// Open boxes, for the automation interface. GUI thread only.
struct OpenBox {
    int32_t id = 0;
    std::string title;
    std::string text;
    uint32_t style = 0;
    int32_t thread = 0;
};
std::vector<OpenBox> OpenBoxes();
bool AnswerOpenBox(int32_t id, int button);
bool OpenBoxActive(int32_t id);

}  // namespace window

namespace framework {

// A modal message: "|" in the text is a line break. Returns the button pressed (platform IDYES...).
int MESSAGE(const std::string& text, const std::string& caption, uint32_t style);

}  // namespace framework

namespace window {
// Closes every open box with its default answer (the GUI loop is ending). GUI thread only.
void CloseAllBoxes();
}  // namespace window
