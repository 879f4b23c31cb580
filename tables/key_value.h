// The value a key holds for a record, as the keyed driver stores it in the key's column:
//   LONG, ULONG       the number
//   DATE              yyyymmdd as a number
//   DECIMAL           the scaled integer
//   REAL              the number
//   STRING, CSTRING   the text without trailing blanks, in the ANSI upper case for a
//                     case-insensitive key
// An optional key holds no value (null) for a blank or zero component, which leaves the record
// out of that key. Pure functions over record bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "tables/table_def.h"

namespace tables {

using KeyValue = std::variant<std::monostate, int64_t, double, std::string>;

// The value of one field of a record, typed as the key column stores it (no optional rule).
KeyValue FieldKeyValue(const FieldDef& field, std::span<const uint8_t> record, bool nocase);

// The value the key holds for the record (null for a blank component of an optional key).
KeyValue RecordKeyValue(const TableDef& def, const KeyDef& key, std::span<const uint8_t> record);

// Blank every field of a record: numbers and dates 0, STRING blanks, CSTRING zeros.
void ClearRecord(const TableDef& def, std::span<uint8_t> record);

}  // namespace tables
