// Declarations of tables: what the drivers know of a table's record, keys and memos.
//
// A table is declared once as constant data (its TableDef) beside its packed record struct; the
// drivers read and write records by these declarations. Keys have one component each. Field and
// key references name a table and a position in its declaration, so they are constants that do
// not depend on any thread's record buffer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tables {

enum class FieldType : uint8_t { Long, ULong, Real, Date, Decimal, String, CString };

struct FieldDef {
    std::string_view name;  // "CUS:CUSNUM"
    FieldType type;
    uint32_t offset;
    uint32_t size;
    uint8_t places = 0;  // decimal places of a Decimal
};

struct KeyDef {
    std::string_view name;  // "CUS:Keycusnum"
    uint16_t field;         // position of the component in the field list, from 0
    bool descending = false;
    bool unique = false;
    bool optional = false;  // records whose component is blank or zero are left out of the key
    bool nocase = true;     // text compares in the upper case of the ANSI code page
};

struct MemoDef {
    std::string_view name;  // "CUS:CUSNOTES"
    uint32_t capacity;
    bool binary = false;
};

enum class Driver : uint8_t { Tps, Text };

struct TableDef {
    std::string_view label;      // "CUSTOMER"
    std::string_view prefix;     // "CUS"
    std::string_view file_name;  // "CUSTOMER"; a Tps table adds ".TPS"
    Driver driver;
    uint32_t record_size;
    std::span<const FieldDef> fields;
    std::span<const KeyDef> keys;
    std::span<const MemoDef> memos;
};

struct KeyRef {
    const TableDef* table;
    uint16_t index;
    const KeyDef& Def() const { return table->keys[index]; }
};

struct FieldRef {
    const TableDef* table;
    uint16_t index;
    const FieldDef& Def() const { return table->fields[index]; }
};

// True when the fields follow each other without gaps and fill the record exactly.
consteval bool FieldsArePacked(const TableDef& def) {
    uint32_t offset = 0;
    for (const FieldDef& f : def.fields) {
        if (f.offset != offset) return false;
        offset += f.size;
    }
    return offset == def.record_size;
}

consteval FieldRef FieldOf(const TableDef& def, std::string_view name) {
    for (uint16_t i = 0; i < def.fields.size(); ++i) {
        if (def.fields[i].name == name) return FieldRef{&def, i};
    }
    throw "no such field";  // a compile-time error in a consteval call
}

consteval KeyRef KeyOf(const TableDef& def, std::string_view name) {
    for (uint16_t i = 0; i < def.keys.size(); ++i) {
        if (def.keys[i].name == name) return KeyRef{&def, i};
    }
    throw "no such key";
}

}  // namespace tables
