/*
 * Joins a FILEMANAGER (ME) with its relations to other managers, which are registered lazily
 * through DEFEREDADDRELATIONS the first time an operation needs them. Reachable walks the relation
 * graph breadth first, and OPEN, CLOSE, SETQUICKSCAN and DELETE apply their work to the managers
 * it returns. DELETE removes the current record together with its cascading children, depth first
 * through DeleteChildren, optionally inside one transaction over every table touched, and retries
 * on request. Each OPEN pushes the list of related managers it opened, so the matching CLOSE
 * closes exactly those.
 */
#include "framework/files/relation_manager.h"

#include <algorithm>

#include "framework/files/field_access.h"
#include "tables/table_errors.h"
#include "tables/transaction.h"

namespace {
// Seconds allowed to get the locks of every table of a delete.
constexpr int kTransactionSeconds = 2;
}

void RELATIONMANAGER::INIT(FILEMANAGER* file_manager, uint8_t use_transactions) {
    ME = file_manager;
    use_transactions_ = use_transactions;
    // Relations are dropped and will be registered again at the next need.
    relations_.clear();
    relations_added_ = false;
    opened_related_.clear();
}

void RELATIONMANAGER::KILL() {
    relations_.clear();
    relations_added_ = false;
    opened_related_.clear();
    ME = nullptr;
}

void RELATIONMANAGER::DEFEREDADDRELATIONS() {
    // The base form registers nothing and only marks the relations as added.
    relations_added_ = true;
}

void RELATIONMANAGER::NeedRelations() {
    if (!relations_added_) DEFEREDADDRELATIONS();
}

void RELATIONMANAGER::ADDRELATION(RELATIONMANAGER* child, uint8_t update_mode, uint8_t delete_mode,
                                  tables::KeyRef child_key) {
    if (!child) return;  // a table this program does not declare
    Relation r;
    r.other = child;
    r.parent_side = true;
    r.update_mode = update_mode;
    r.delete_mode = delete_mode;
    r.child_key = child_key;
    relations_.push_back(std::move(r));
}

void RELATIONMANAGER::ADDRELATION(RELATIONMANAGER* parent) {
    if (!parent) return;
    Relation r;
    r.other = parent;
    relations_.push_back(std::move(r));
}

void RELATIONMANAGER::ADDRELATIONLINK(tables::FieldRef parent_field, tables::FieldRef child_field) {
    // A link belongs to the last relation added, and only when that relation was made on the
    // parent's side; otherwise it is dropped.
    if (relations_.empty() || !relations_.back().parent_side) return;
    relations_.back().links.emplace_back(parent_field, child_field);
}

// Every manager reachable from this one (not itself), each once, in the order first reached.
std::vector<RELATIONMANAGER*> RELATIONMANAGER::Reachable(bool cascade_only) {
    // Breadth first, each manager once: with relations A to B, B to C and C to A, starting from A
    // gives B then C. A itself and managers without ME are skipped.
    std::vector<RELATIONMANAGER*> found;
    std::vector<RELATIONMANAGER*> todo = {this};
    while (!todo.empty()) {
        RELATIONMANAGER* rm = todo.front();
        todo.erase(todo.begin());
        rm->NeedRelations();
        for (const Relation& r : rm->relations_) {
            // For cascading deletes only parent-side relations with delete mode cascade are
            // followed.
            if (cascade_only && (!r.parent_side || r.delete_mode != RI_CASCADE)) continue;
            if (r.other == this || !r.other->ME) continue;
            if (std::find(found.begin(), found.end(), r.other) != found.end()) continue;
            found.push_back(r.other);
            todo.push_back(r.other);
        }
    }
    return found;
}

int RELATIONMANAGER::OPEN() {
    NeedRelations();
    const int rc = ME->OPEN();
    if (rc != Level::Benign) return rc;
    std::vector<RELATIONMANAGER*> opened;
    // Related tables that fail to open are left out of the list, so CLOSE does not close them.
    if (open_related_) {
        for (RELATIONMANAGER* rm : Reachable(false)) {
            if (rm->ME->OPEN() == Level::Benign) opened.push_back(rm);
        }
    }
    // One entry for each successful OPEN, even an empty one, keeps each CLOSE paired with its
    // OPEN.
    opened_related_.push_back(std::move(opened));
    return Level::Benign;
}

int RELATIONMANAGER::CLOSE() {
    NeedRelations();
    if (!opened_related_.empty()) {
        auto& last = opened_related_.back();
        // Related tables close in the reverse order of opening, before this table.
        for (auto it = last.rbegin(); it != last.rend(); ++it) (*it)->ME->CLOSE();
        opened_related_.pop_back();
    }
    return ME->CLOSE();
}

void RELATIONMANAGER::SETQUICKSCAN(bool on, bool propagate) {
    NeedRelations();
    const char* instruction = on ? "QUICKSCAN=on" : "QUICKSCAN=off";
    ME->USEFILE(USE_USE);
    ME->FILE->Send(instruction);
    if (!propagate) return;
    for (RELATIONMANAGER* rm : Reachable(false)) {
        rm->ME->USEFILE(USE_USE);
        rm->ME->FILE->Send(instruction);
    }
}

int RELATIONMANAGER::UPDATE() {
    NeedRelations();
    return ME->UPDATE();
}

int RELATIONMANAGER::CANCELAUTOINC() {
    return ME->CANCELAUTOINC();
}

// Deletes, for each cascading relation, the children of the record in this manager's buffer,
// theirs first. The children's buffers are left as they were.
bool RELATIONMANAGER::DeleteChildren() {
    NeedRelations();
    for (const Relation& r : relations_) {
        if (!r.parent_side || r.delete_mode != RI_CASCADE || !r.other->ME) continue;
        FILEMANAGER* child = r.other->ME;
        tables::File& file = *child->FILE;
        // Parent values are read with the child key's case rule, upper-cased when that key ignores
        // case, so they compare with the child's values read the same way.
        const bool nocase = r.child_key.Def().nocase;
        std::vector<std::pair<const tables::FieldDef*, framework::FieldValue>> wanted;
        for (const auto& [parent_field, child_field] : r.links) {
            const auto value = framework::ReadField(parent_field.Def(), ME->FILE->Record(), nocase);
            wanted.emplace_back(&child_field.Def(), value);
        }
        const int saved = child->SAVEBUFFER();
        // The child's buffer is loaded with the link values and the walk starts from there: for a
        // parent Id of 12 linked to ParentId, children are deleted while their ParentId reads 12.
        for (const auto& [field, value] : wanted)
            framework::WriteField(*field, file.Record(), value);
        file.SetAt(r.child_key);
        bool ok = true;
        while (ok) {
            if (!file.Next()) {
                // Running off the end is a normal finish; any other read error fails the delete.
                ok = tables::ErrorCode() == tables::RecordNotAvailErr;
                break;
            }
            bool matches = true;
            for (const auto& [field, value] : wanted) {
                if (framework::ReadField(*field, file.Record(), nocase) != value) matches = false;
            }
            if (!matches) break;
            // A child's own cascading children are removed before the child record itself.
            ok = r.other->DeleteChildren() && file.Delete();
        }
        child->RESTOREBUFFER(saved);
        if (!ok) return false;
    }
    return true;
}

int RELATIONMANAGER::DELETE(bool query) {
    NeedRelations();
    ME->USEFILE(USE_USE);
    ERRORCLASS* errors = ME->ERRORS;
    if (query && errors && errors->THROW(Msg::ConfirmDelete) != Level::Benign) return Level::Cancel;

    // Every table of the cascade must be open for the delete.
    std::vector<RELATIONMANAGER*> cascade = Reachable(true);
    std::vector<FILEMANAGER*> opened_here;
    for (RELATIONMANAGER* rm : cascade) {
        // A table with no file, or one not open yet, is opened; a failed open closes the tables
        // opened here and stops before anything is deleted.
        if (!rm->ME->FILE || !rm->ME->FILE->IsOpen()) {
            if (rm->ME->OPEN() != Level::Benign) {
                for (FILEMANAGER* fm : opened_here) fm->CLOSE();
                return Level::Notify;
            }
            opened_here.push_back(rm->ME);
        }
    }
    // This table's file leads the list of files locked together.
    std::vector<tables::File*> files = {ME->FILE};
    for (RELATIONMANAGER* rm : cascade) files.push_back(rm->ME->FILE);

    int result = Level::Benign;
    for (;;) {
        if (use_transactions_ && !tables::Logout(kTransactionSeconds, files)) {
            // Without the locks nothing has been deleted; the message names the file that refused,
            // or this table when none is named.
            if (errors) {
                errors->SETFILE(tables::ErrorFile().empty() ? ME->FILENAMEVALUE
                                                            : tables::ErrorFile());
                errors->THROW(Msg::LogoutFailed);
            }
            result = Level::Notify;
            break;
        }
        // The position is kept so the record can be found again after a rollback.
        const tables::Position deleting = ME->FILE->Pointer();
        bool ok = DeleteChildren() && ME->FILE->Delete();
        // Undoing keeps the failure's error for the message.
        if (use_transactions_) ok = ok ? tables::Commit() : (tables::Rollback(), false);
        if (ok) break;
        // The record is still there after a rollback; put the file back on it for another try.
        if (use_transactions_ && deleting != 0 && ME->FILE->Pointer() != deleting) {
            const int saved = ME->SAVEBUFFER();
            ME->FILE->Get(deleting);
            ME->RESTOREBUFFER(saved);
        }
        // Without an error class, or on any answer but Benign, the delete stops with Notify;
        // Benign tries again, locking included.
        if (!errors || errors->THROW(Msg::DeleteFailed) != Level::Benign) {
            result = Level::Notify;
            break;
        }
    }
    // Tables opened for the delete are closed whatever the result.
    for (FILEMANAGER* fm : opened_here) fm->CLOSE();
    return result;
}
