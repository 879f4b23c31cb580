// Reading and writing single fields of a record by their declaration, for relation links and
// automatic numbering. Numbers are compared and assigned by value whatever their types (a packed
// decimal link to a 32-bit integer compares 12 with 12); text fields by their text without
// trailing blanks, in the ANSI upper case when asked.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "tables/table_def.h"

namespace framework {

using FieldValue = std::variant<long double, std::string>;

FieldValue ReadField(const tables::FieldDef& field, std::span<const uint8_t> record, bool nocase);
void WriteField(const tables::FieldDef& field, std::span<uint8_t> record, const FieldValue& value);

}  // namespace framework
