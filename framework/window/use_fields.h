// USE bindings for the table layer's field types, so a control can show a record field directly:
//     .use = [] { return window::Use(CUS.COMPANY); }
// Dates cross as day numbers (window::DateSerial), packed decimals as their value, memos as text.
#pragma once

#include "framework/window/use_binding.h"
#include "tables/field_types.h"

namespace window {

template <size_t N>
UseBinding Use(tables::String<N>& field) { return UseBinding::String(field.bytes, N); }
template <size_t N>
UseBinding Use(tables::CString<N>& field) { return UseBinding::CString(field.bytes, N); }
inline UseBinding Use(int32_t& field) { return UseLong(field); }
inline UseBinding Use(uint32_t& field) { return UseULong(field); }
inline UseBinding Use(double& field) { return UseReal(field); }

inline UseBinding Use(tables::Date& field) {
    return UseCustom(
        [&field] {
            if (field.Empty()) return Value::Number(0);
            return Value::Number(DateSerial(field.Year(), field.month, field.day));
        },
        [&field](const Value& value) {
            const double serial = value.AsNumber();
            if (serial <= 0) {
                field.Clear();
                return;
            }
            int y = 0, m = 0, d = 0;
            DateParts(static_cast<int32_t>(serial), &y, &m, &d);
            field.Set(static_cast<unsigned>(d), static_cast<unsigned>(m), static_cast<unsigned>(y));
        });
}

template <size_t B, int P>
UseBinding Use(tables::Decimal<B, P>& field) {
    return UseCustom([&field] { return Value::Number(field.Value()); },
                     [&field](const Value& value) { field.Set(value.AsNumber()); });
}

inline UseBinding Use(tables::Memo& memo) {
    return UseCustom([&memo] { return Value::Text(memo.Value()); },
                     [&memo](const Value& value) { memo.Set(value.AsText()); });
}

}  // namespace window
