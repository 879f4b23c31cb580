/*
 * Routes each box to the registered provider, or to the built-in console provider when none is
 * set, and derives the default answer from the style bits.
 */
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
ConsoleMessageBoxProvider g_console;
std::atomic<MessageBoxProvider*> g_provider{nullptr};
}  // namespace

int DefaultAnswer(uint32_t style) {
    // Only MB_DEFBUTTON2 picks the second button, which is No for MB_YESNOCANCEL; any other box
    // type answers IDOK.
    const bool second = (style & MB_DEFMASK) == MB_DEFBUTTON2;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return second ? IDCANCEL : IDOK;
    case MB_YESNO:
        return second ? IDNO : IDYES;
    case MB_YESNOCANCEL:
        return second ? IDNO : IDYES;
    default:
        return IDOK;
    }
}

int MessageBox(const std::string& text, const std::string& title, uint32_t style) {
    MessageBoxProvider* provider = g_provider.load();
    // A null pointer falls back to the console provider.
    return (provider ? provider : &g_console)->Show(text, title, style);
}

void SetMessageBoxProvider(MessageBoxProvider* provider) {
    g_provider.store(provider);
}

int ConsoleMessageBoxProvider::Show(const std::string& text, const std::string& title,
                                    uint32_t style) {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    return DefaultAnswer(style);
}

}  // namespace platform
