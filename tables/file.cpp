/*
 * Holds the driver-independent parts of a table: clearing its buffers and checking keys.
 */
#include "tables/file.h"

#include "tables/key_value.h"

namespace tables {

File::File(const TableDef& def, void* record, std::vector<Memo*> memos)
    : def_(def), record_(static_cast<uint8_t*>(record)), memos_(std::move(memos)) {}

void File::Clear() {
    ClearRecord(def_, Record());
    for (Memo* m : memos_) m->Clear();
}

bool File::CheckKey(KeyRef key) const {
    // The key must come from this very TableDef, since addresses are compared, and its index must
    // be in range.
    return key.table == &def_ && key.index < def_.keys.size();
}

}  // namespace tables
