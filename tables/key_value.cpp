/*
 * Reads typed key values out of raw record bytes and blanks records, copying each field from its
 * offset so that packed records never need aligned access.
 */
#include "tables/key_value.h"

#include <cstring>

#include "platform/codepage.h"
#include "tables/field_types.h"

namespace tables {

namespace {

template <typename T>
T Load(std::span<const uint8_t> record, uint32_t offset) {
    // Copied with memcpy because a packed record's field offset can be at any alignment; bytes are
    // taken in host order.
    T value;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

bool IsBlank(const KeyValue& v) {
    // A null value counts as blank too.
    if (const auto* i = std::get_if<int64_t>(&v)) return *i == 0;
    if (const auto* d = std::get_if<double>(&v)) return *d == 0.0;
    if (const auto* s = std::get_if<std::string>(&v)) return s->empty();
    return true;
}

}  // namespace

KeyValue FieldKeyValue(const FieldDef& f, std::span<const uint8_t> record, bool nocase) {
    switch (f.type) {
    case FieldType::Long:
        // LONG and ULONG both widen to int64_t, so every ULONG value fits.
        return int64_t{Load<int32_t>(record, f.offset)};
    case FieldType::ULong:
        return int64_t{Load<uint32_t>(record, f.offset)};
    case FieldType::Real:
        return Load<double>(record, f.offset);
    case FieldType::Date: {
        const auto* d = reinterpret_cast<const Date*>(record.data() + f.offset);
        return d->Ordinal();
    }
    case FieldType::Decimal:
        // A field that is no valid packed decimal keys as 0.
        return DecodeDecimal(record.subspan(f.offset, f.size)).value_or(0);
    case FieldType::String:
    case FieldType::CString: {
        std::string_view raw(reinterpret_cast<const char*>(record.data() + f.offset), f.size);
        // A CSTRING is cut at its first zero byte before trailing blanks are dropped.
        if (f.type == FieldType::CString) raw = raw.substr(0, strnlen(raw.data(), raw.size()));
        raw = TrimRight(raw);
        // For a case-insensitive key, "abc  " and "ABC" both give "ABC".
        return nocase ? platform::AnsiUpper(raw) : std::string(raw);
    }
    }
    return std::monostate{};
}

KeyValue RecordKeyValue(const TableDef& def, const KeyDef& key, std::span<const uint8_t> record) {
    KeyValue v = FieldKeyValue(def.fields[key.field], record, key.nocase);
    // For an optional key, a LONG of 0, an empty date or an all-blank string gives null.
    if (key.optional && IsBlank(v)) return std::monostate{};
    return v;
}

void ClearRecord(const TableDef& def, std::span<uint8_t> record) {
    // Zeroing first gives numbers, dates and CSTRING fields their blank value; STRING and DECIMAL
    // fields are then written over.
    std::memset(record.data(), 0, record.size());
    for (const FieldDef& f : def.fields) {
        if (f.type == FieldType::String) std::memset(record.data() + f.offset, ' ', f.size);
        if (f.type == FieldType::Decimal) {
            (void)EncodeDecimal(0, record.subspan(f.offset, f.size));
        }
    }
}

}  // namespace tables
