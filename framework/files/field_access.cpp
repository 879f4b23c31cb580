/*
 * Converts between a record buffer's bytes and a FieldValue, which holds either text or a long
 * double. ReadField goes through the table layer's key value for the field. WriteField stores by
 * field type: it rounds to the nearest whole number for integers, dates and decimals, and it
 * truncates text to the room the field has.
 */
#include "framework/files/field_access.h"

#include <cmath>
#include <cstring>

#include "tables/field_types.h"
#include "tables/key_value.h"

namespace framework {

namespace {

// Ten to the power of places: 2 places gives 100.
long double Scale(int places) {
    long double s = 1;
    for (int i = 0; i < places; ++i) s *= 10;
    return s;
}

template <typename T>
void Store(std::span<uint8_t> record, uint32_t offset, T value) {
    // memcpy writes at any offset, whatever its alignment.
    std::memcpy(record.data() + offset, &value, sizeof value);
}

}  // namespace

FieldValue ReadField(const tables::FieldDef& field, std::span<const uint8_t> record, bool nocase) {
    const tables::KeyValue v = tables::FieldKeyValue(field, record, nocase);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<long double>(*d);
    const auto* i = std::get_if<int64_t>(&v);
    const long double n = i ? static_cast<long double>(*i) : 0.0L;
    // Decimals arrive as scaled integers, so 12345 with 2 places reads as 123.45. A key value of
    // any other kind reads as 0.
    return field.type == tables::FieldType::Decimal ? n / Scale(field.places) : n;
}

void WriteField(const tables::FieldDef& field, std::span<uint8_t> record, const FieldValue& value) {
    using tables::FieldType;
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (field.type == FieldType::String || field.type == FieldType::CString) {
            // A CString keeps one byte back for its terminating zero.
            const size_t room = field.type == FieldType::String ? field.size : field.size - 1;
            const size_t n = std::min(text->size(), room);
            // String fields are padded with blanks and CString fields with zeros, so no old bytes
            // remain after shorter text.
            std::memset(record.data() + field.offset, field.type == FieldType::String ? ' ' : 0,
                        field.size);
            std::memcpy(record.data() + field.offset, text->data(), n);
        }
        // Text written to a numeric field stores nothing.
        return;
    }
    const long double n = std::get<long double>(value);
    switch (field.type) {
    case FieldType::Long:
        Store(record, field.offset, static_cast<int32_t>(std::llround(n)));
        break;
    case FieldType::ULong:
        Store(record, field.offset, static_cast<uint32_t>(std::llround(n)));
        break;
    case FieldType::Real:
        Store(record, field.offset, static_cast<double>(n));
        break;
    case FieldType::Decimal:
        (void)tables::EncodeDecimal(std::llround(n * Scale(field.places)),
                                    record.subspan(field.offset, field.size));
        break;
    case FieldType::Date: {
        // The number is split into its last two digits, the two before them, and the rest:
        // 12345678 gives 78, 56 and 1234.
        const auto ordinal = static_cast<int64_t>(std::llround(n));
        auto* d = reinterpret_cast<tables::Date*>(record.data() + field.offset);
        d->Set(static_cast<unsigned>(ordinal % 100), static_cast<unsigned>(ordinal / 100 % 100),
               static_cast<unsigned>(ordinal / 10000));
        break;
    }
    case FieldType::String:
    case FieldType::CString:
        // A number written to a text field is stored as the text of its rounded whole value.
        WriteField(field, record, std::to_string(std::llround(n)));
        break;
    }
}

}  // namespace framework
