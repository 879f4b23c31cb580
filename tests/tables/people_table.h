// A small keyed table for the driver tests: one key of every kind the drivers know.
#pragma once

#include <cstddef>

#include "tables/field_types.h"
#include "tables/table_def.h"

#pragma pack(push, 1)
struct PEOPLE_RECORD {
    int32_t ID;
    tables::String<10> NAME;
    tables::CString<8> CODE;
    tables::Date DAY;
    tables::Decimal<5, 2> AMOUNT;
    double SCORE;
};
#pragma pack(pop)
static_assert(sizeof(PEOPLE_RECORD) == 39);

inline constexpr tables::FieldDef PEOPLE_FIELDS[] = {
    {"PEO:ID", tables::FieldType::Long, offsetof(PEOPLE_RECORD, ID), 4, 0},
    {"PEO:NAME", tables::FieldType::String, offsetof(PEOPLE_RECORD, NAME), 10, 0},
    {"PEO:CODE", tables::FieldType::CString, offsetof(PEOPLE_RECORD, CODE), 8, 0},
    {"PEO:DAY", tables::FieldType::Date, offsetof(PEOPLE_RECORD, DAY), 4, 0},
    {"PEO:AMOUNT", tables::FieldType::Decimal, offsetof(PEOPLE_RECORD, AMOUNT), 5, 2},
    {"PEO:SCORE", tables::FieldType::Real, offsetof(PEOPLE_RECORD, SCORE), 8, 0},
};
// name, field, descending, unique, optional, nocase
inline constexpr tables::KeyDef PEOPLE_KEYS[] = {
    {"PEO:KeyId", 0, false, true, true, true},      {"PEO:KeyName", 1, false, false, false, true},
    {"PEO:KeyCode", 2, false, false, false, false}, {"PEO:KeyDay", 3, true, false, true, true},
    {"PEO:KeyAmount", 4, true, false, false, true}, {"PEO:KeyScore", 5, false, false, false, true},
};
inline constexpr tables::MemoDef PEOPLE_MEMOS[] = {{"PEO:NOTES", 100, true}};
inline constexpr tables::TableDef PEOPLE_DEF{
    "PEOPLE", "PEO", "PEOPLE", tables::Driver::Tps, 39, PEOPLE_FIELDS, PEOPLE_KEYS, PEOPLE_MEMOS};
static_assert(tables::FieldsArePacked(PEOPLE_DEF));
// A second table of the same layout in its own file, for transactions across files.
inline constexpr tables::TableDef PEOPLE2_DEF{
    "PEOPLE2", "PE2", "PEOPLE2", tables::Driver::Tps, 39, PEOPLE_FIELDS, PEOPLE_KEYS, PEOPLE_MEMOS};

inline constexpr tables::KeyRef PEO_KeyId = tables::KeyOf(PEOPLE_DEF, "PEO:KeyId");
inline constexpr tables::KeyRef PEO_KeyName = tables::KeyOf(PEOPLE_DEF, "PEO:KeyName");
inline constexpr tables::KeyRef PEO_KeyCode = tables::KeyOf(PEOPLE_DEF, "PEO:KeyCode");
inline constexpr tables::KeyRef PEO_KeyDay = tables::KeyOf(PEOPLE_DEF, "PEO:KeyDay");
inline constexpr tables::KeyRef PEO_KeyAmount = tables::KeyOf(PEOPLE_DEF, "PEO:KeyAmount");
inline constexpr tables::KeyRef PEO_KeyScore = tables::KeyOf(PEOPLE_DEF, "PEO:KeyScore");

// The same file name with another layout, to show that such a file is refused.
inline constexpr tables::TableDef PEOPLE_OTHER_LAYOUT_DEF{
    "PEOPLE",
    "PEO",
    "PEOPLE",
    tables::Driver::Tps,
    39,
    PEOPLE_FIELDS,
    std::span<const tables::KeyDef>(PEOPLE_KEYS, 2),
    PEOPLE_MEMOS};
