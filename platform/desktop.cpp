/*
 * Reads and writes the DragFullWindows value through the registry layer, treating a missing key or
 * an unreadable value as on.
 */
#include "platform/desktop.h"

#include "platform/registry.h"

namespace platform {

namespace {
constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kValue = "DragFullWindows";
}  // namespace

bool GetDragFullWindows() {
    auto key = registry::OpenKey(registry::Root::CurrentUser, kDesktopKey);
    if (!key) return true;
    char data[16] = {};
    // One byte short of the buffer, so its last byte stays zero and ends the text.
    uint32_t size = sizeof data - 1;
    if (key->QueryValue(kValue, nullptr, data, &size) != registry::ERROR_SUCCESS) return true;
    return data[0] != '0';
}

void SetDragFullWindows(bool on) {
    auto key = registry::CreateKey(registry::Root::CurrentUser, kDesktopKey);
    if (!key) return;
    const char* text = on ? "1" : "0";
    // A size of 2 stores the digit together with its terminating zero.
    key->SetValue(kValue, registry::REG_SZ, text, 2);
}

}  // namespace platform
