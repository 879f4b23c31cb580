/*
 * Reads and writes a bound program variable as a Value, dispatching on the binding's kind. Get
 * widens each integer kind and double to a Number, and turns text buffers into Text. Set converts
 * back through AsText or AsNumber, cutting text to the buffer and rounding and clamping numbers to
 * the target type. Custom bindings pass both directions to the stored functions, and None ignores
 * both.
 */
#include "framework/window/model/use_binding.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace window {

namespace {

// Rounds to the nearest whole number and saturates: 300.4 into uint8_t gives 255, and -1 into
// uint32_t gives 0. NaN and infinities give 0.
template <typename T>
T Clamp(double value) {
    if (!std::isfinite(value)) return 0;
    value = std::round(value);
    if (value < static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (value > static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

}  // namespace

UseBinding UseBinding::Custom(std::function<Value()> get, std::function<void(const Value&)> set) {
    UseBinding binding(Kind::Custom, nullptr, 0);
    binding.get_ = std::move(get);
    binding.set_ = std::move(set);
    return binding;
}

UseBinding UseLong(int32_t& value) {
    return UseBinding(UseBinding::Kind::Int32, &value, sizeof value);
}
UseBinding UseULong(uint32_t& value) {
    return UseBinding(UseBinding::Kind::UInt32, &value, sizeof value);
}
UseBinding UseShort(int16_t& value) {
    return UseBinding(UseBinding::Kind::Int16, &value, sizeof value);
}
UseBinding UseByte(uint8_t& value) {
    return UseBinding(UseBinding::Kind::UInt8, &value, sizeof value);
}
UseBinding UseReal(double& value) {
    return UseBinding(UseBinding::Kind::Real, &value, sizeof value);
}

Value UseBinding::Get() const {
    switch (kind_) {
    case Kind::None:
        return {};
    case Kind::CString: {
        const char* text = static_cast<const char*>(data_);
        // Reads up to the first zero byte but never past size_, so an unterminated buffer is still
        // bounded.
        return Value::Text(std::string(text, strnlen(text, size_)));
    }
    case Kind::String:
        // Keeps all size_ bytes, blank padding included; pictures trim it when showing the value.
        return Value::Text(std::string(static_cast<const char*>(data_), size_));
    case Kind::Int32:
        return Value::Number(*static_cast<const int32_t*>(data_));
    case Kind::UInt32:
        return Value::Number(*static_cast<const uint32_t*>(data_));
    case Kind::Int16:
        return Value::Number(*static_cast<const int16_t*>(data_));
    case Kind::UInt8:
        return Value::Number(*static_cast<const uint8_t*>(data_));
    case Kind::Real:
        return Value::Number(*static_cast<const double*>(data_));
    case Kind::Custom:
        // A custom binding without a getter reads as an empty text value.
        return get_ ? get_() : Value{};
    }
    return {};
}

void UseBinding::Set(const Value& value) const {
    switch (kind_) {
    case Kind::None:
        return;
    case Kind::CString: {
        // With no room even for the terminator, nothing is written.
        if (size_ == 0) return;
        const std::string text = value.AsText();
        // Keeps one byte for the zero: with size 5, "Hello!" is stored as "Hell".
        const size_t n = std::min(text.size(), size_ - 1);
        char* out = static_cast<char*>(data_);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
        return;
    }
    case Kind::String: {
        const std::string text = value.AsText();
        const size_t n = std::min(text.size(), size_);
        char* out = static_cast<char*>(data_);
        std::memcpy(out, text.data(), n);
        // Fills the rest with blanks: with size 6, "ab" is stored as "ab" followed by four spaces.
        std::memset(out + n, ' ', size_ - n);
        return;
    }
    case Kind::Int32:
        *static_cast<int32_t*>(data_) = Clamp<int32_t>(value.AsNumber());
        return;
    case Kind::UInt32:
        *static_cast<uint32_t*>(data_) = Clamp<uint32_t>(value.AsNumber());
        return;
    case Kind::Int16:
        *static_cast<int16_t*>(data_) = Clamp<int16_t>(value.AsNumber());
        return;
    case Kind::UInt8:
        *static_cast<uint8_t*>(data_) = Clamp<uint8_t>(value.AsNumber());
        return;
    case Kind::Real:
        *static_cast<double*>(data_) = value.AsNumber();
        return;
    case Kind::Custom:
        if (set_) set_(value);
        return;
    }
}

}  // namespace window
