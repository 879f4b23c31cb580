// USE variables: the program variable a control shows and edits.
//
// A binding knows where the variable is and how it stores its value: a zero-terminated text of a
// given size (CSTRING), a blank-padded fixed text (STRING), an integer or a floating-point
// number, or a pair of functions for anything else (packed decimals, record dates, memos).
// Bindings are read and written only on the thread that owns the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "framework/window/model/picture.h"

namespace window {

class UseBinding {
public:
    enum class Kind { None, CString, String, Int32, UInt32, Int16, UInt8, Real, Custom };

    UseBinding() = default;
    static UseBinding CString(char* data, size_t size) {
        return UseBinding(Kind::CString, data, size);
    }
    static UseBinding String(char* data, size_t size) {
        return UseBinding(Kind::String, data, size);
    }
    static UseBinding Custom(std::function<Value()> get, std::function<void(const Value&)> set);

    bool Bound() const { return kind_ != Kind::None; }
    Kind kind() const { return kind_; }
    // The variable's current value; text variables give their text with the trailing zero or
    // blanks removed only for CSTRING (a STRING keeps its blanks; pictures drop them).
    Value Get() const;
    // Stores the value: text is cut to the variable (STRING is blank-padded, CSTRING keeps room
    // for its zero), numbers are converted to the variable's type.
    void Set(const Value& value) const;

private:
    friend UseBinding UseLong(int32_t&);
    friend UseBinding UseULong(uint32_t&);
    friend UseBinding UseShort(int16_t&);
    friend UseBinding UseByte(uint8_t&);
    friend UseBinding UseReal(double&);
    UseBinding(Kind kind, void* data, size_t size) : kind_(kind), data_(data), size_(size) {}

    Kind kind_ = Kind::None;
    void* data_ = nullptr;
    size_t size_ = 0;
    std::function<Value()> get_;
    std::function<void(const Value&)> set_;
};

template <size_t N>
UseBinding UseCString(char (&text)[N]) {
    return UseBinding::CString(text, N);
}
inline UseBinding UseCString(char* text, size_t size) {
    return UseBinding::CString(text, size);
}
template <size_t N>
UseBinding UseString(char (&text)[N]) {
    return UseBinding::String(text, N);
}
inline UseBinding UseString(char* text, size_t size) {
    return UseBinding::String(text, size);
}
UseBinding UseLong(int32_t& value);
UseBinding UseULong(uint32_t& value);
UseBinding UseShort(int16_t& value);
UseBinding UseByte(uint8_t& value);
UseBinding UseReal(double& value);
inline UseBinding UseCustom(std::function<Value()> get, std::function<void(const Value&)> set) {
    return UseBinding::Custom(std::move(get), std::move(set));
}

}  // namespace window
