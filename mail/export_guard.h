// Keeps C++ exceptions inside the library: every exported function runs its body through
// NoThrow, which turns an escaping exception (in practice only an allocation failure) into the
// function's "not done" result.
#pragma once

#include <utility>

namespace kestrom {

template <typename Result, typename Body>
Result NoThrow(Result fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return fallback;
    }
}

template <typename Body>
void NoThrowVoid(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace kestrom
