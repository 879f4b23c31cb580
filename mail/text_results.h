// Handing text across the library boundary.
//
// CopyToCallerBuffer fills a caller-owned buffer of `capacity` bytes: at most capacity - 1
// characters of the text and a terminating zero, never a byte more (platform::CopyToBuffer).
//
// ResultText<N> is the library-owned text of one exported function: a fixed buffer of N bytes in
// static storage (never destroyed, so a pointer handed out stays readable until the process
// ends), holding at most N - 1 characters and a zero. It stays valid until the same function is
// called again by any thread; callers copy it at once, as for the original. A caller may pass a
// function's own result back to it (KSUTF8TOANSI(KSUTF8TOANSI(text))): the buffer is written only
// once the new text is formed, and a text that lies inside the buffer is moved, not copied.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/fixed_text.h"

namespace kestrom {

inline void CopyToCallerBuffer(char* buffer, size_t capacity, std::string_view text) {
    platform::CopyToBuffer(buffer, capacity, text);
}

template <size_t N>
struct ResultText {
    static_assert(N > 0);
    static constexpr size_t kCapacity = N;
    char text[N] = {};

    // Copies at most N - 1 bytes of `value`, stopping early after a zero byte.
    const char* Set(std::string_view value) {
        const size_t zero = value.find('\0');
        if (zero != std::string_view::npos) value = value.substr(0, zero);
        CopyToCallerBuffer(text, N, value);
        return text;
    }

    // Forms the new text with `make` and only then writes it, so that `make` may read an argument
    // that points into this buffer; an exception (an allocation failure) leaves the empty text.
    template <typename Make>
    const char* SetFrom(Make&& make) noexcept {
        try {
            return Set(make());
        } catch (...) {
            return Set(std::string_view());
        }
    }
};

// A null text argument counts as an empty text.
inline std::string_view TextArg(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

}  // namespace kestrom
