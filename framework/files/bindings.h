// Names known to the run-time expression evaluator: the fields and memos that the file managers
// bind (BINDFIELDS). Each thread has its own bindings, since each has its own record buffers.
// Names compare without regard to letter case.
#pragma once

#include <string_view>

#include "tables/field_types.h"
#include "tables/table_def.h"

struct Binding {
    const tables::FieldDef* field = nullptr;  // a record field, with its record buffer
    uint8_t* record = nullptr;
    tables::Memo* memo = nullptr;  // or a memo
    size_t size = 0;               // bytes the name makes visible
};

void BIND(std::string_view name, const tables::FieldDef& field, void* record);
void BIND(std::string_view name, tables::Memo& memo, size_t size);
// The calling thread's binding of a name, or null.
const Binding* BOUND(std::string_view name);
