/*
 * Manages one table through the tables driver for one thread: counted opening and closing, reads,
 * validated writes, deletes, saved copies of the record buffer, and automatic numbering. Automatic
 * numbering adds a placeholder record at once and keeps its position in held_ until INSERT writes
 * over it or CANCELAUTOINC deletes it. Failures become framework messages through Report, which
 * names the table and goes to ERRORS, while the TRY forms only return Level values. SAVEBUFFER and
 * RESTOREBUFFER bracket every step that must move the file without losing the caller's buffer.
 * INIT(file, errors) has to run before OPEN and the reads and writes, since they all use FILE.
 */
#include "framework/files/file_manager.h"

#include <cstring>

#include "framework/files/bindings.h"
#include "framework/files/field_access.h"
#include "tables/table_errors.h"
#include "tables/transaction.h"

// ---- set-up --------------------------------------------------------------------------------

void FILEMANAGER::INIT() {
    // Resets the open count, the hold and the key list but leaves FILE, BUFFER and ERRORS as they
    // are; saved buffers are dropped without being restored.
    keys_.clear();
    saved_.clear();
    opened_ = 0;
    ReleaseHold();
}

void FILEMANAGER::INIT(tables::File& file, ERRORCLASS& errors) {
    FILE = &file;
    ERRORS = &errors;
    // A buffer the derived class already set is kept; otherwise the file's own record is used,
    // with its size.
    if (!BUFFER) {
        BUFFER = file.Record().data();
        BUFFERSIZE = static_cast<uint32_t>(file.Record().size());
    }
    FILENAMEVALUE.assign(file.Name());
    INITIALIZED = 1;
}

void FILEMANAGER::KILL() {
    // Forcing the count to 1 makes the single CLOSE really close the file, however many OPENs are
    // outstanding, and give back a held number.
    if (opened_ > 0) {
        opened_ = 1;
        CLOSE();
    }
    keys_.clear();
    saved_.clear();
    INITIALIZED = 0;
}

// The base form needs no set-up and reports Benign for every use type; derived classes override
// it.
uint8_t FILEMANAGER::USEFILE(uint8_t) {
    return Level::Benign;
}

void FILEMANAGER::ADDKEY(tables::KeyRef key, std::string_view description, bool autoinc) {
    // Descriptions longer than 80 characters are cut to 80.
    keys_.push_back(KeyEntry{key, std::string(description.substr(0, 80)), autoinc});
}

void FILEMANAGER::BINDFIELDS() {
    if (!FILE) return;
    // Each declared field is passed to BIND by its name together with BUFFER.
    for (const tables::FieldDef& f : FILE->Def().fields) BIND(f.name, f, BUFFER);
}

void FILEMANAGER::PRIMEFIELDS() {}

// ---- messages ------------------------------------------------------------------------------

int FILEMANAGER::Report(int id) {
    // Without an error class nothing is shown and the result is Notify.
    if (!ERRORS) return Level::Notify;
    ERRORS->SETFILE(FILENAMEVALUE);
    return ERRORS->THROW(id);
}

int FILEMANAGER::ReportRetrieval(int tried, int expected) {
    // A success passes through; the expected failure returns Notify with no message, and any other
    // failure shows RetrievalError first.
    if (tried == Level::Benign) return Level::Benign;
    if (tables::ErrorCode() != expected) Report(Msg::RetrievalError);
    return Level::Notify;
}

int FILEMANAGER::THROW(int id) {
    return Report(id);
}

int FILEMANAGER::THROWMESSAGE(int id, std::string_view text) {
    if (ERRORS) ERRORS->SETMESSAGE(text);
    return Report(id);
}

std::string FILEMANAGER::KeyDescription(int key_index) const {
    // Looks first among the registered keys, then at the key's declared name, and gives an empty
    // text for an index that is neither.
    for (const KeyEntry& k : keys_) {
        if (k.key.index == key_index) return k.description;
    }
    if (FILE && key_index >= 0 && static_cast<size_t>(key_index) < FILE->Def().keys.size()) {
        return std::string(FILE->Def().keys[key_index].name);
    }
    return {};
}

// ---- opening -------------------------------------------------------------------------------

int FILEMANAGER::OPEN() {
    USEFILE(USE_OPEN);
    // Nested opens only count: a second OPEN raises opened_ from 1 to 2 and leaves the file as it
    // is.
    if (opened_ > 0) {
        ++opened_;
        return Level::Benign;
    }
    bool ok = FILE->Open(OPENMODE);
    if (!ok && tables::ErrorCode() == tables::FileNotFoundErr && CREATE) {
        // Another program may be making the file at the same moment: then it can be opened.
        if (!FILE->Create()) {
            // The create's error is kept because the following Open overwrites it; if that open
            // also fails, the create's error is put back so the message tells why creating failed.
            const int code = tables::ErrorCode();
            const std::string detail = tables::FileError();
            if (!FILE->Open(OPENMODE)) {
                tables::SetError(code, FILE->Name(), detail);
                Report(Msg::CreateFailed);
                return Level::Fatal;
            }
        }
        // Create may leave the file open; if it did not, the file is opened now.
        ok = FILE->IsOpen() || FILE->Open(OPENMODE);
    }
    if (!ok && tables::ErrorCode() == tables::AccessDeniedErr) {
        FILE->Send("Recover=" + std::to_string(LOCKRECOVER));
        ok = FILE->Open(OPENMODE);
        // When the low four bits of OPENMODE are not all zero, the second refusal is reported and
        // the open is tried with those bits cleared, for example 0x42 becoming 0x40.
        if (!ok && tables::ErrorCode() == tables::AccessDeniedErr && (OPENMODE & 0x0F) != 0) {
            Report(Msg::AccessDenied);
            ok = FILE->Open(OPENMODE & 0xF0);
        }
    }
    // A failed open does not raise opened_, so a later CLOSE has nothing to undo.
    if (!ok) return Report(Msg::OpenFailed);
    ++opened_;
    SendLockRecover();
    BINDFIELDS();
    return Level::Benign;
}

// Every later read and write waits as long for another program's lock as the open did.
void FILEMANAGER::SendLockRecover() {
    if (LOCKRECOVER > 0) FILE->Send("Recover=" + std::to_string(LOCKRECOVER));
}

int FILEMANAGER::CLOSE() {
    // An unmatched CLOSE is ignored; only the close that brings the count to 0 gives back a held
    // number and closes the file.
    if (opened_ == 0) return Level::Benign;
    if (--opened_ > 0) return Level::Benign;
    if (held_) CANCELAUTOINC();
    FILE->Close();
    return Level::Benign;
}

// ---- reading -------------------------------------------------------------------------------

int FILEMANAGER::TRYFETCH(tables::KeyRef key) {
    USEFILE(USE_USE);
    return FILE->Get(key) ? Level::Benign : Level::Notify;
}

int FILEMANAGER::FETCH(tables::KeyRef key) {
    return ReportRetrieval(TRYFETCH(key), tables::RecordNotFoundErr);
}

int FILEMANAGER::TRYNEXT() {
    USEFILE(USE_USE);
    return FILE->Next() ? Level::Benign : Level::Notify;
}

int FILEMANAGER::NEXT() {
    return ReportRetrieval(TRYNEXT(), tables::RecordNotAvailErr);
}

int FILEMANAGER::TRYPREVIOUS() {
    USEFILE(USE_USE);
    return FILE->Previous() ? Level::Benign : Level::Notify;
}

int FILEMANAGER::PREVIOUS() {
    return ReportRetrieval(TRYPREVIOUS(), tables::RecordNotAvailErr);
}

// ---- buffers -------------------------------------------------------------------------------

int FILEMANAGER::SAVEBUFFER() {
    Saved s;
    // The copy is BUFFERSIZE bytes from BUFFER plus every memo value, filed under a fresh id; ids
    // start at 1 and only ever grow, so none is handed out twice.
    const auto* b = static_cast<const uint8_t*>(BUFFER);
    s.record.assign(b, b + BUFFERSIZE);
    for (size_t i = 0; FILE && i < FILE->MemoCount(); ++i)
        s.memos.push_back(FILE->MemoAt(i).Value());
    const int id = next_saved_++;
    saved_[id] = std::move(s);
    return id;
}

void FILEMANAGER::RESTOREBUFFER(int id, bool restore) {
    // An unknown id does nothing. With restore false the copy is only dropped; either way the id
    // cannot be used again.
    const auto it = saved_.find(id);
    if (it == saved_.end()) return;
    if (restore) {
        std::memcpy(BUFFER, it->second.record.data(), it->second.record.size());
        for (size_t i = 0; i < it->second.memos.size(); ++i)
            FILE->MemoAt(i).Set(it->second.memos[i]);
    }
    saved_.erase(it);
}

bool FILEMANAGER::EQUALBUFFER(int id) {
    const auto it = saved_.find(id);
    if (it == saved_.end()) return false;
    // Equal only when the record bytes and each saved memo match what is there now; an unknown id
    // counts as different.
    if (std::memcmp(BUFFER, it->second.record.data(), it->second.record.size()) != 0) return false;
    for (size_t i = 0; i < it->second.memos.size(); ++i) {
        if (FILE->MemoAt(i).Value() != it->second.memos[i]) return false;
    }
    return true;
}

// ---- validation ----------------------------------------------------------------------------

int FILEMANAGER::VALIDATEFIELDSERVER(uint32_t, uint8_t) {
    // The base check accepts every field; derived classes override it, getting handle_errors 1
    // from the showing forms and 0 from the quiet ones.
    return Level::Benign;
}
int FILEMANAGER::VALIDATEFIELD(uint32_t id) {
    return VALIDATEFIELDSERVER(id, 1);
}
int FILEMANAGER::TRYVALIDATEFIELD(uint32_t id) {
    return VALIDATEFIELDSERVER(id, 0);
}

int FILEMANAGER::VALIDATEFIELDS(uint32_t low, uint32_t high, uint8_t handle_errors) {
    // Ids run from low to high inclusive, and the first result other than Benign is returned at
    // once.
    for (uint32_t id = low; id <= high; ++id) {
        if (const int rc = VALIDATEFIELDSERVER(id, handle_errors); rc != Level::Benign) return rc;
    }
    return Level::Benign;
}

// Validation numbers run over the record's fields and then its memos.
int FILEMANAGER::VALIDATERECORD() {
    const auto& def = FILE->Def();
    // Example: a table with 5 fields and 2 memos checks ids 1 to 7.
    return VALIDATEFIELDS(1, static_cast<uint32_t>(def.fields.size() + def.memos.size()), 1);
}

// ---- writing -------------------------------------------------------------------------------

bool FILEMANAGER::WriteHeld() {
    // If the file is off the held record, the record is read to put the file there, and the
    // caller's buffer is then restored over what was read, so Put writes the caller's record in
    // the held place.
    if (FILE->Pointer() != held_) {
        const int id = SAVEBUFFER();
        const bool found = FILE->Get(held_);
        RESTOREBUFFER(id);
        if (!found) return false;
    }
    return FILE->Put();
}

int FILEMANAGER::Write(bool insert, bool handle_errors) {
    USEFILE(USE_USE);
    if (handle_errors) {
        if (VALIDATERECORD() != Level::Benign) return Level::Notify;
    } else {
        const auto& def = FILE->Def();
        if (VALIDATEFIELDS(1, static_cast<uint32_t>(def.fields.size() + def.memos.size()), 0) !=
            Level::Benign) {
            return Level::Notify;
        }
    }
    bool ok;
    if (insert) {
        // Without a held number only the first automatically numbered key is looked at: a 0 in its
        // field means no number was given yet, so one is primed, which adds the record and sets
        // held_. A text value never equals 0 and is left alone.
        if (!held_) {
            for (const KeyEntry& k : keys_) {
                if (!k.autoinc) continue;
                const auto value = framework::ReadField(k.key.table->fields[k.key.Def().field],
                                                        FILE->Record(), false);
                if (value == framework::FieldValue{0.0L}) {
                    const int rc = handle_errors ? PRIMEAUTOINC() : TRYPRIMEAUTOINC();
                    if (rc != Level::Benign) return rc;
                }
                break;
            }
        }
        ok = held_ ? WriteHeld() : FILE->Add();
        if (ok && held_) {
            // The number and the record become durable together, or not at all.
            if (holds_transaction_) ok = tables::Commit();
            // Once the held record is written the hold always ends; a failed commit of the
            // manager's own transaction only turns the result into a failure.
            if (ok || holds_transaction_) ReleaseHold();
        }
    } else {
        ok = FILE->Put();
    }
    if (ok) return Level::Benign;
    if (!handle_errors) return Level::Notify;
    // A duplicate names the clashing key through KeyDescription before the message is shown.
    if (tables::ErrorCode() == tables::DupKeyErr) {
        if (ERRORS) ERRORS->SETKEY(KeyDescription(tables::DuplicateKeyIndex()));
        Report(Msg::DuplicateKey);
        return Level::Notify;
    }
    Report(insert ? Msg::InsertFailed : Msg::PutFailed);
    return Level::Notify;
}

int FILEMANAGER::INSERT() {
    return Write(true, true);
}
int FILEMANAGER::TRYINSERT() {
    return Write(true, false);
}
int FILEMANAGER::UPDATE() {
    return Write(false, true);
}
int FILEMANAGER::TRYUPDATE() {
    return Write(false, false);
}

int FILEMANAGER::DELETERECORD(bool query) {
    USEFILE(USE_USE);
    if (query && ERRORS && ERRORS->THROW(Msg::ConfirmDelete) != Level::Benign) return Level::Cancel;
    // Each Benign answer to DeleteFailed tries the delete again.
    for (;;) {
        // The position is taken before the delete so it can be compared with held_: deleting the
        // held record ends the hold, committing its own transaction first.
        const tables::Position deleting = FILE->Pointer();
        if (FILE->Delete()) {
            if (deleting == held_ && holds_transaction_) tables::Commit();
            if (deleting == held_) ReleaseHold();
            return Level::Benign;
        }
        if (Report(Msg::DeleteFailed) != Level::Benign) return Level::Notify;
    }
}

// ---- new records and automatic numbering ---------------------------------------------------

int FILEMANAGER::PRIMERECORD(bool suppress_clear) {
    USEFILE(USE_USE);
    // A number still held from an earlier prime is given back first, so at most one record is held
    // at a time.
    if (held_) CANCELAUTOINC();
    if (!suppress_clear) FILE->Clear();
    PRIMEFIELDS();
    return PRIMEAUTOINC();
}

int FILEMANAGER::TRYPRIMEAUTOINC() {
    USEFILE(USE_USE);
    // A number already held is kept, so priming twice adds only one record.
    if (held_) return Level::Benign;
    const KeyEntry* autoinc = nullptr;
    for (const KeyEntry& k : keys_) {
        if (k.autoinc) {
            autoinc = &k;
            break;
        }
    }
    if (!autoinc) return Level::Benign;
    // Only the first key registered with automatic numbering is numbered.
    const tables::FieldDef& field = autoinc->key.table->fields[autoinc->key.Def().field];
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The last number is read and the held record added under the table's write lock, in a
        // transaction that INSERT commits (or CANCELAUTOINC ends): no other writer can take the
        // same number, and a program killed meanwhile leaves no blank record behind. Inside a
        // transaction of the caller's, the caller's commit makes the record durable.
        const bool own = !tables::InTransaction();
        if (own) {
            tables::File* files[] = {FILE};
            // A lock that cannot be had counts as one of the three attempts.
            if (!tables::Logout(LOCKRECOVER > 0 ? LOCKRECOVER : 1, files)) continue;
        }
        // The last entry of the key in ascending order, read without disturbing the buffer.
        const int id = SAVEBUFFER();
        tables::KeyRef key = autoinc->key;
        FILE->Set(key);
        const bool found = key.Def().descending ? FILE->Next() : FILE->Previous();
        const int read_error = tables::ErrorCode();
        const framework::FieldValue last = found
                                               ? framework::ReadField(field, FILE->Record(), false)
                                               : framework::FieldValue{0.0L};
        RESTOREBUFFER(id);
        bool added = false;
        // An empty table (RecordNotAvailErr) numbers from 0, giving 1; a last value of 41 gives
        // 42; a text value counts as 0. Any other read error skips the add and the attempt fails.
        if (found || read_error == tables::RecordNotAvailErr) {
            const long double* n = std::get_if<long double>(&last);
            framework::WriteField(field, FILE->Record(), (n ? *n : 0.0L) + 1);
            added = FILE->Add();
        }
        if (added) {
            // The added record's position is how WriteHeld, DELETERECORD and CANCELAUTOINC find it
            // later.
            held_ = FILE->Pointer();
            holds_transaction_ = own;
            return Level::Benign;
        }
        if (own) tables::Rollback();  // the attempt's error stays the one to report
    }
    return Level::Notify;
}

int FILEMANAGER::PRIMEAUTOINC() {
    for (;;) {
        // Each Benign answer to AutoIncFailed starts another round of three attempts.
        if (TRYPRIMEAUTOINC() == Level::Benign) return Level::Benign;
        if (!ERRORS) return Level::Notify;
        std::string key;
        // The message names the key that clashed, otherwise the first automatically numbered key
        // with a description.
        if (tables::ErrorCode() == tables::DupKeyErr)
            key = KeyDescription(tables::DuplicateKeyIndex());
        for (const KeyEntry& k : keys_) {
            if (key.empty() && k.autoinc) key = k.description;
        }
        ERRORS->SETKEY(key);
        if (Report(Msg::AutoIncFailed) != Level::Benign) return Level::Notify;
    }
}

int FILEMANAGER::CANCELAUTOINC() {
    USEFILE(USE_USE);
    if (!held_) return Level::Benign;
    const int id = SAVEBUFFER();
    // The file is moved to the held record only when it is elsewhere; the caller's buffer survives
    // both the read and the delete.
    bool ok = (FILE->Pointer() == held_ || FILE->Get(held_)) && FILE->Delete();
    RESTOREBUFFER(id);
    // Whatever else the thread changed meanwhile is kept; only the held record goes.
    if (holds_transaction_) ok = ok ? tables::Commit() : (tables::Rollback(), false);
    ReleaseHold();
    return ok ? Level::Benign : Level::Notify;
}

void FILEMANAGER::ReleaseHold() {
    held_ = 0;
    holds_transaction_ = false;
}
