// USE bindings for the table layer's field types, so a control can show a record field directly:
//     .use = [] { return window::Use(CUS.COMPANY); }
// Dates cross as day numbers (window::DateSerial), packed decimals as their value, memos as text.
#pragma once

#include "framework/window/model/use_binding.h"
#include "tables/field_types.h"

namespace window {

template <size_t N>
UseBinding Use(tables::String<N>& field) {
    return UseBinding::String(field.bytes, N);
}
template <size_t N>
UseBinding Use(tables::CString<N>& field) {
    return UseBinding::CString(field.bytes, N);
}
// Numbers that are not fields of a packed record (program variables); a number field of a
// record takes UseNumberField, since a reference to it may be misaligned.
inline UseBinding Use(int32_t& field) {
    return UseLong(field);
}
inline UseBinding Use(uint32_t& field) {
    return UseULong(field);
}
inline UseBinding Use(double& field) {
    return UseReal(field);
}

// A number field of a packed record (CUS.WARNING), read and written by value through `get` and
// `set`:
//     UseNumberField([] { return CUS.WARNING; }, [](double v) { CUS.WARNING = v; })
// The value set is cut to the field's type by `set`'s assignment.
template <typename Get, typename Set>
UseBinding UseNumberField(Get get, Set set) {
    return UseCustom([get] { return Value::Number(static_cast<double>(get())); },
                     [set](const Value& value) { set(value.AsNumber()); });
}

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
