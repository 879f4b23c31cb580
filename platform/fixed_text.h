// Text in a fixed character buffer: a program's text variable (char[N]) or a buffer a caller
// hands over with its size.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace platform {

// Fills a buffer of `capacity` bytes with at most capacity - 1 characters of `text` and a
// terminating zero, never a byte more; a longer text is cut. A null buffer or a zero capacity is
// left alone. The text may lie inside the buffer itself.
inline void CopyToBuffer(char* buffer, size_t capacity, std::string_view text) {
    if (!buffer || capacity == 0) return;
    const size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    if (length > 0) std::memmove(buffer, text.data(), length);
    buffer[length] = '\0';
}

template <size_t N>
void CopyToBuffer(char (&buffer)[N], std::string_view text) {
    CopyToBuffer(buffer, N, text);
}

}  // namespace platform
