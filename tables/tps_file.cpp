/*
 * Keeps a keyed table in its own SQLite database file, attached under schema_ to the calling
 * thread's connection. The file's records table holds an id, the record bytes, one column for each
 * memo and one for each key's value, and a meta table holds the layout signature that Open
 * compares with the declaration. Create makes both tables in one transaction; Open checks the
 * signature and prepares every statement once. Sequential reads keep their place in seq_ and hand
 * out rows from a block read ahead into ahead_, which is used only while the commit counter and
 * the connection's change count show that nothing changed. Writes drop that block and map SQLite's
 * result codes onto the driver's error codes.
 */
#include "tables/tps_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>

#include "tables/table_errors.h"

namespace tables {

namespace {

struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, Finalizer>;

// Resets a statement when a use of it ends, so that no statement keeps a read lock.
class Use {
public:
    // The destructor runs on every way out of a scope, early returns included. It resets the
    // statement and clears its bindings, so the next use starts with every parameter null and
    // never with a value or pointer left from the last one.
    explicit Use(sqlite3_stmt* s) : s_(s) {}
    ~Use() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    sqlite3_stmt* s_;
};

// Rows read ahead: with QUICKSCAN a fixed block; without it a block that starts small and
// doubles while the reading goes on, used only while the file is unchanged.
constexpr int kQuickScanBlock = 128;
// Block sizes without QUICKSCAN go 8, 16, 32, 64 and then stay at 64.
constexpr int kFirstBlock = 8;
constexpr int kLargestBlock = 64;

// Records added by one statement of AddAll(): enough that the cost of a statement is shared out,
// few enough that the records' pages stay in the processor's caches.
constexpr int kRowsAStatement = 64;

// Binds a key value; with SQLITE_STATIC for `text` the value must outlive the statement's step.
void BindValue(sqlite3_stmt* s, int index, const KeyValue& v,
               sqlite3_destructor_type text = SQLITE_TRANSIENT) {
    // A monostate, the value of a blank optional key, is bound as NULL. The key statements' IS NOT
    // NULL and = ?1 then leave such records out.
    if (const auto* i = std::get_if<int64_t>(&v)) {
        sqlite3_bind_int64(s, index, *i);
    } else if (const auto* d = std::get_if<double>(&v)) {
        sqlite3_bind_double(s, index, *d);
    } else if (const auto* t = std::get_if<std::string>(&v)) {
        sqlite3_bind_text(s, index, t->data(), static_cast<int>(t->size()), text);
    } else {
        sqlite3_bind_null(s, index);
    }
}

// Puts a text or blob column's bytes into `out` (empty for null), keeping its storage.
void AssignBytes(sqlite3_stmt* s, int column, std::string* out) {
    // sqlite3_column_blob can give a null pointer for an empty or NULL column, so the bytes then
    // become an empty string. assign keeps the string's capacity for the next row.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, column));
    out->assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s, column)));
}

void AssignValue(sqlite3_stmt* s, int column, KeyValue* out) {
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        *out = int64_t{sqlite3_column_int64(s, column)};
        return;
    case SQLITE_FLOAT:
        *out = sqlite3_column_double(s, column);
        return;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        // Both text and blob become a string, reusing the string the value already holds.
        if (!std::holds_alternative<std::string>(*out)) *out = std::string();
        AssignBytes(s, column, &std::get<std::string>(*out));
        return;
    default:
        *out = std::monostate{};
    }
}

char TypeLetter(FieldType t) {
    switch (t) {
    case FieldType::Long:
        return 'L';
    case FieldType::ULong:
        return 'U';
    case FieldType::Real:
        return 'R';
    case FieldType::Date:
        return 'D';
    case FieldType::Decimal:
        return 'P';
    case FieldType::String:
        return 'S';
    case FieldType::CString:
        return 'C';
    }
    return '?';
}

// What the file was made for; a file made for another layout is refused.
std::string Signature(const TableDef& def) {
    // For example, a 100-byte record with one memo and one key on a Long at offset 0, size 4,
    // ascending, unique, required and nocase gives "record 100; memos 1; keys L0.4.0auri". Field
    // names and fields that are not keys do not take part.
    std::string s = "record " + std::to_string(def.record_size) + "; memos " +
                    std::to_string(def.memos.size()) + "; keys";
    for (const KeyDef& k : def.keys) {
        const FieldDef& f = def.fields[k.field];
        s += ' ';
        s += TypeLetter(f.type);
        s += std::to_string(f.offset) + "." + std::to_string(f.size) + "." +
             std::to_string(f.places);
        s += k.descending ? 'd' : 'a';
        s += k.unique ? 'u' : 'm';
        s += k.optional ? 'o' : 'r';
        s += k.nocase ? 'i' : 'c';
    }
    return s;
}

std::string Col(const char* prefix, size_t i) {
    // Col("k", 2) gives "k2".
    return prefix + std::to_string(i);
}

// The value of an instruction that is a number of 0 or more, written whole; nothing otherwise.
std::optional<int> NonNegativeNumber(std::string_view value) {
    // "30" gives 30. "", "30s", "-1" and numbers too large for an int give nothing, since
    // from_chars then reports an error or stops early.
    int number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc{} || end != value.data() + value.size() || number < 0) return std::nullopt;
    return number;
}

}  // namespace

struct TpsFile::Statements {
    // The read statements give id, rec, the memos and then the key column in that order, which is
    // what FillRow expects.
    StmtPtr by_id, file_next, file_prev, insert, update, remove, count, lock, last_id, remove_after;
    // The statement adding several records at once, and how many it adds.
    StmtPtr insert_rows;
    // 0 while no statement for several rows is prepared; AddRowsStatement keeps one for one row
    // count at a time.
    int insert_rows_count = 0;
    std::string insert_head, insert_row;
    // Indexed by the key's position in the declaration, like the k columns.
    std::vector<StmtPtr> key_first, key_last, key_next, key_prev, key_get;
};

TpsFile::TpsFile(const TableDef& def, void* record, std::vector<Memo*> memos)
    : File(def, record, std::move(memos)) {}

TpsFile::~TpsFile() {
    Close();
}

std::filesystem::path TpsFile::ResolvePath() const {
    std::filesystem::path p(std::string(def_.file_name));
    // "CUSTOMER" becomes "CUSTOMER.TPS", made absolute; a name with any extension keeps it.
    if (!p.has_extension()) p += ".TPS";
    std::error_code ec;
    auto abs = std::filesystem::absolute(p, ec);
    return ec ? p : abs;
}

bool TpsFile::Fail(int code, std::string_view message, int duplicate_key) {
    SetError(code, def_.file_name, message, duplicate_key);
    return false;
}

bool TpsFile::FailSqlite(int rc) {
    const std::string message = conn_ ? conn_->LastMessage() : sqlite3_errstr(rc);
    // Masking with 0xFF reduces an extended result code to its primary code, so a busy or locked
    // variant is still AccessDeniedErr.
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Fail(AccessDeniedErr, message);
    case SQLITE_CANTOPEN: {
        // For a file SQLite cannot open, the system's errno tells a refused or read-only file, a
        // missing one and other failures apart.
        const int err = conn_ ? sqlite3_system_errno(conn_->Db()) : 0;
        if (err == EACCES || err == EPERM || err == EROFS) return Fail(AccessDeniedErr, message);
        if (err == ENOENT) return Fail(FileNotFoundErr, message);
        return Fail(FileSystemErr, message);
    }
    default:
        return Fail(FileSystemErr, message);
    }
}

bool TpsFile::Ready() {
    ClearError();
    if (!open_) return Fail(FileNotOpenErr);
    // The connection's wait time is set back to this table's RECOVER time before each operation,
    // because LockForTransaction and other tables change it.
    conn_->SetWaitMs(recover_ms_);
    return true;
}

bool TpsFile::Attach(const char* mode) {
    int rc = SQLITE_OK;
    std::string message;
    conn_ = Connection::ForThread(path_.parent_path(), &rc, &message);
    if (!conn_) return Fail(FileSystemErr, message.empty() ? sqlite3_errstr(rc) : message);
    // A table opened while a transaction runs joins it; making a file needs a transaction of its
    // own.
    if (conn_->InTransaction() && std::string_view(mode) == "rwc") {
        conn_.reset();
        return Fail(LogoutActiveErr);
    }
    conn_->SetWaitMs(recover_ms_);
    rc = conn_->Attach(path_, mode, &schema_);
    if (rc != SQLITE_OK) {
        FailSqlite(rc);
        conn_.reset();
        return false;
    }
    return true;
}

bool TpsFile::Open(uint32_t mode) {
    ClearError();
    if (open_) return Fail(FileAlreadyOpenErr);
    const uint32_t share = mode & 0xF0;
    // Only share values 0x00 and 0x40 are accepted; every other deny mode is NotSupportedErr.
    if (share != 0x00 && share != 0x40) {
        return Fail(NotSupportedErr, "keyed table files are shared with every other user");
    }
    path_ = ResolvePath();
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) {
        return Fail(std::filesystem::is_directory(path_.parent_path(), ec) ? FileNotFoundErr
                                                                           : PathNotFoundErr);
    }
    // A mode whose access bits are 0 opens for reading only.
    read_only_ = (mode & 0x0F) == 0;
    if (!Attach(read_only_ ? "ro" : "rw")) return false;
    // SQLite quietly opens a write-protected file for reading; that is a refused write access.
    if (!read_only_ && sqlite3_db_readonly(conn_->Db(), schema_.c_str()) == 1) {
        conn_->Detach(schema_);
        conn_.reset();
        return Fail(AccessDeniedErr, "the file is write-protected");
    }

    // The result is not checked, so a file that another program holds locked still opens.
    if (!read_only_) conn_->Exec("PRAGMA " + schema_ + ".journal_mode=DELETE");
    // The database header mapped into memory, so that checking the commit counter before each
    // record read ahead is handed out costs no system call.
    conn_->Exec("PRAGMA " + schema_ + ".mmap_size=4096");
    // Outcomes of the check: a layout row equal to Signature(def_) opens the table. A different
    // row, or no row, gives BadRecordDeclErr. A busy database gives AccessDeniedErr, and other
    // step failures give FileSystemErr.
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(
        conn_->Db(), ("SELECT value FROM " + schema_ + ".meta WHERE name='layout'").c_str(), -1,
        &raw, nullptr);
    StmtPtr check(raw);
    int result = FileSystemErr;
    std::string message;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(raw);
        if (rc == SQLITE_ROW) {
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            result = (v && Signature(def_) == v) ? NoError : BadRecordDeclErr;
        } else if (rc == SQLITE_DONE) {
            result = BadRecordDeclErr;
        } else {
            message = conn_->LastMessage();
            result = (rc & 0xFF) == SQLITE_BUSY ? AccessDeniedErr : FileSystemErr;
        }
    } else {
        // No meta table: an empty database is a file nobody has made a table of yet.
        sqlite3_stmt* count_raw = nullptr;
        // An empty database gives FileNotFoundErr, so the caller can Create the table in it. A
        // busy database gives AccessDeniedErr, and any other database without a meta table gives
        // BadRecordDeclErr.
        sqlite3_prepare_v2(conn_->Db(),
                           ("SELECT count(*) FROM " + schema_ + ".sqlite_master").c_str(), -1,
                           &count_raw, nullptr);
        StmtPtr count(count_raw);
        const int step = count_raw ? sqlite3_step(count_raw) : SQLITE_ERROR;
        if (step == SQLITE_ROW && sqlite3_column_int(count_raw, 0) == 0) {
            result = FileNotFoundErr;
        } else if ((step & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_BUSY) {
            result = AccessDeniedErr;
            message = conn_->LastMessage();
        } else {
            result = BadRecordDeclErr;
        }
    }
    // The check is finalized before Prepare and before any Detach, so no statement of it stays
    // open on the attached file.
    check.reset();
    if (result == NoError && !Prepare()) {
        result = FileSystemErr;
        message = conn_->LastMessage();
    }
    if (result != NoError) {
        st_.reset();
        conn_->Detach(schema_);
        conn_.reset();
        return Fail(result, message);
    }
    open_ = true;
    // The file handle is read directly by ReadChangeCounter. It stays valid only while the file is
    // attached, so Close clears it before Detach.
    sqlite3_file_control(conn_->Db(), schema_.c_str(), SQLITE_FCNTL_FILE_POINTER, &db_file_);
    seq_ = Sequence{};
    DropAhead();
    current_ = 0;
    return true;
}

// Parameters: ?1 is rec, the memos follow from ?2, then the keys, and update's id comes last. For
// example, with 1 memo and 2 keys, insert binds ?1 to ?4 and update's WHERE id = ?5. When any
// statement fails to prepare, st_ stays unset and the new set is freed.
bool TpsFile::Prepare() {
    auto st = std::make_unique<Statements>();
    const std::string table = schema_ + ".records";
    std::string memo_cols;
    for (size_t i = 0; i < def_.memos.size(); ++i) memo_cols += ", " + Col("m", i);
    auto select = [&](const std::string& key_col) {
        return "SELECT id, rec" + memo_cols + ", " + key_col + " FROM " + table;
    };
    bool ok = true;
    auto prep = [&](StmtPtr& out, const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(conn_->Db(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s,
                               nullptr) != SQLITE_OK) {
            ok = false;
        }
        out.reset(s);
    };
    prep(st->by_id, select("NULL") + " WHERE id = ?1");
    // File order binds the id bound to ?2 and the block size to ?3; ?1 is unused.
    prep(st->file_next, select("NULL") + " WHERE id > ?2 ORDER BY id LIMIT ?3");
    prep(st->file_prev, select("NULL") + " WHERE id < ?2 ORDER BY id DESC LIMIT ?3");
    std::string cols = "rec";
    std::string params = "?1";
    std::string sets = "rec = ?1";
    int n = 2;
    for (size_t i = 0; i < def_.memos.size(); ++i, ++n) {
        cols += ", " + Col("m", i);
        params += ", ?" + std::to_string(n);
        sets += ", " + Col("m", i) + " = ?" + std::to_string(n);
    }
    for (size_t i = 0; i < def_.keys.size(); ++i, ++n) {
        cols += ", " + Col("k", i);
        params += ", ?" + std::to_string(n);
        sets += ", " + Col("k", i) + " = ?" + std::to_string(n);
    }
    prep(st->insert, "INSERT INTO " + table + " (" + cols + ") VALUES (" + params + ")");
    // Several records a statement: a failure ends the statement without the statement journal
    // that taking back its earlier rows would cost; AddAll() takes them out itself.
    st->insert_head = "INSERT OR FAIL INTO " + table + " (" + cols + ") VALUES ";
    // One "(?,?,...)" group with 1 + memos + keys places, as many as AddAll binds for each record.
    st->insert_row = "(?";
    for (int i = 2; i < n; ++i) st->insert_row += ",?";
    st->insert_row += ")";
    prep(st->last_id, "SELECT max(id) FROM " + table);
    prep(st->remove_after, "DELETE FROM " + table + " WHERE id > ?1");
    prep(st->update, "UPDATE " + table + " SET " + sets + " WHERE id = ?" + std::to_string(n));
    prep(st->remove, "DELETE FROM " + table + " WHERE id = ?1");
    prep(st->count, "SELECT count(*) FROM " + table);
    // The statement changes nothing, but stepping it inside a transaction makes SQLite take this
    // file's write lock; LockForTransaction uses it for that.
    prep(st->lock, "DELETE FROM " + table + " WHERE 0");

    const size_t keys = def_.keys.size();
    for (auto* v : {&st->key_first, &st->key_last, &st->key_next, &st->key_prev, &st->key_get}) {
        v->resize(keys);
    }
    for (size_t i = 0; i < keys; ++i) {
        const std::string k = Col("k", i);
        // A descending key swaps the directions of the key order. Ties are always broken by id
        // ascending going forwards, so records of equal value come in the order they were added.
        const bool asc = !def_.keys[i].descending;
        const std::string fwd = asc ? k + ", id" : k + " DESC, id";
        const std::string bwd = asc ? k + " DESC, id DESC" : k + ", id DESC";
        const std::string beyond_fwd = k + (asc ? " > ?1" : " < ?1");
        const std::string beyond_bwd = k + (asc ? " < ?1" : " > ?1");
        const std::string sel = select(k);
        // IS NOT NULL leaves blank optional keys out of the key's first and last records.
        prep(st->key_first[i], sel + " WHERE " + k + " IS NOT NULL ORDER BY " + fwd + " LIMIT ?3");
        prep(st->key_last[i], sel + " WHERE " + k + " IS NOT NULL ORDER BY " + bwd + " LIMIT ?3");
        // The rest of the records with the same value, then those beyond it.
        prep(st->key_next[i],
             "SELECT * FROM (" + sel + " WHERE " + k +
                 " = ?1 AND id > ?2 ORDER BY id LIMIT ?3) UNION ALL SELECT * FROM (" + sel +
                 " WHERE " + beyond_fwd + " ORDER BY " + fwd + " LIMIT ?3) LIMIT ?3");
        prep(st->key_prev[i],
             "SELECT * FROM (" + sel + " WHERE " + k +
                 " = ?1 AND id < ?2 ORDER BY id DESC LIMIT ?3) UNION ALL SELECT * FROM (" + sel +
                 " WHERE " + beyond_bwd + " ORDER BY " + bwd + " LIMIT ?3) LIMIT ?3");
        // With several records of one value, GET finds the one added first.
        prep(st->key_get[i], sel + " WHERE " + k + " = ?1 ORDER BY id LIMIT 1");
    }
    if (ok) st_ = std::move(st);
    return ok;
}

bool TpsFile::Create() {
    ClearError();
    if (open_) return Fail(FileAlreadyOpenErr);
    path_ = ResolvePath();
    std::error_code ec;
    if (!std::filesystem::is_directory(path_.parent_path(), ec)) return Fail(PathNotFoundErr);
    if (!Attach("rwc")) return false;
    const std::string s = schema_;
    // AUTOINCREMENT keeps ids of deleted records from being given again, so a position taken for
    // ResetPast never comes back as another record.
    std::string records = "CREATE TABLE IF NOT EXISTS " + s +
                          ".records (id INTEGER PRIMARY KEY AUTOINCREMENT, rec BLOB NOT NULL";
    for (size_t i = 0; i < def_.memos.size(); ++i) records += ", " + Col("m", i) + " BLOB";
    for (size_t i = 0; i < def_.keys.size(); ++i) records += ", " + Col("k", i);
    records += ")";
    // A new file is in journal mode DELETE already; an existing one another program is making
    // may be locked, which is no reason to fail here.
    conn_->Exec("PRAGMA " + s + ".journal_mode=DELETE");
    // IF NOT EXISTS and INSERT OR IGNORE make Create do nothing harmful on a file that already
    // holds the table. The layout read back below then decides whether it matches.
    std::vector<std::string> sql = {
        "BEGIN",
        "CREATE TABLE IF NOT EXISTS " + s + ".meta (name TEXT PRIMARY KEY, value TEXT)",
        "INSERT OR IGNORE INTO " + s + ".meta VALUES ('layout', '" + Signature(def_) + "')",
        records,
    };
    for (size_t i = 0; i < def_.keys.size(); ++i) {
        const KeyDef& k = def_.keys[i];
        // For key 0, unique and ascending, this gives "CREATE UNIQUE INDEX IF NOT EXISTS
        // <schema>.records_k0 ON records (k0)". The index name carries the schema, and the table
        // name may not.
        sql.push_back(std::string("CREATE ") + (k.unique ? "UNIQUE " : "") +
                      "INDEX IF NOT EXISTS " + s + ".records_" + Col("k", i) + " ON records (" +
                      Col("k", i) + (k.descending ? " DESC)" : ")"));
    }
    sql.push_back("COMMIT");
    bool ok = true;
    for (const auto& statement : sql) {
        const int rc = conn_->Exec(statement);
        if (rc != SQLITE_OK) {
            FailSqlite(rc);
            // The ROLLBACK is tried even when BEGIN failed; its result is not checked.
            conn_->Exec("ROLLBACK");
            ok = false;
            break;
        }
    }
    std::string layout;
    if (ok) {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(conn_->Db(),
                           ("SELECT value FROM " + s + ".meta WHERE name='layout'").c_str(), -1,
                           &raw, nullptr);
        StmtPtr check(raw);
        if (raw && sqlite3_step(raw) == SQLITE_ROW) {
            layout = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        }
        if (layout != Signature(def_)) ok = Fail(BadRecordDeclErr);
    }
    // Create always detaches, so the table is closed afterwards and needs Open.
    conn_->Detach(schema_);
    conn_.reset();
    return ok;
}

void TpsFile::Close() {
    if (!open_) return;
    // Statements are finalized and the file handle cleared before the Detach.
    st_.reset();
    db_file_ = nullptr;
    DropAhead();
    conn_->Detach(schema_);
    conn_.reset();
    open_ = false;
    read_only_ = false;
    current_ = 0;
    seq_ = Sequence{};
}

void TpsFile::Set() {
    ClearError();
    DropAhead();
    seq_ = Sequence{};
    seq_.order = Sequence::Order::File;
}

void TpsFile::Set(KeyRef key) {
    ClearError();
    DropAhead();
    seq_ = Sequence{};
    // A key of another table leaves the key unset, so the sequence has no key order.
    if (!CheckKey(key)) return (void)Fail(NotSupportedErr, "key of another table");
    seq_.order = Sequence::Order::Key;
    seq_.key = key.index;
}

void TpsFile::SetAt(KeyRef key) {
    Set(key);
    if (seq_.order != Sequence::Order::Key) return;
    seq_.at = Sequence::At::Value;
    // The value comes from the record buffer as it is now. A blank value reads forwards from the
    // key's first record, and backwards it finds nothing.
    seq_.kv = RecordKeyValue(def_, def_.keys[key.index], Record());
}

// Reads the record at the position to learn its key value. inclusive then makes that record the
// first one read: for position 7, Next binds an id bound of 6, so id 7 is taken again.
bool TpsFile::Reset(KeyRef key, Position position) {
    Set(key);
    if (seq_.order != Sequence::Order::Key) return false;
    if (!Ready()) return false;
    Use use(st_->by_id.get());
    sqlite3_bind_int64(st_->by_id.get(), 1, position);
    const int rc = sqlite3_step(st_->by_id.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Fail(RecordNotFoundErr) : FailSqlite(rc);
    const auto* rec = static_cast<const uint8_t*>(sqlite3_column_blob(st_->by_id.get(), 1));
    if (static_cast<uint32_t>(sqlite3_column_bytes(st_->by_id.get(), 1)) != def_.record_size) {
        return Fail(FileSystemErr, "record of the wrong length");
    }
    seq_.at = Sequence::At::Record;
    seq_.kv = RecordKeyValue(def_, def_.keys[key.index], {rec, def_.record_size});
    seq_.id = position;
    seq_.inclusive = true;
    return true;
}

bool TpsFile::ResetPast(KeyRef key, Position position, std::span<const uint8_t> record) {
    Set(key);
    if (seq_.order != Sequence::Order::Key) return false;
    // Only the given record's bytes are used, not the file, so the place holds even after the
    // record is gone.
    if (record.size() != def_.record_size) return Fail(FileSystemErr, "record of the wrong length");
    // The place is the key value and the position alone, so it holds for a record that another
    // program has deleted or changed meanwhile as for one still there.
    seq_.at = Sequence::At::Record;
    seq_.kv = RecordKeyValue(def_, def_.keys[key.index], record);
    seq_.id = position;
    // Exclusive: Next continues after (value, position).
    seq_.inclusive = false;
    return true;
}

bool TpsFile::Next() {
    return Read(true);
}
bool TpsFile::Previous() {
    return Read(false);
}

void TpsFile::DropAhead() {
    ahead_next_ = 0;
    ahead_count_ = 0;
    next_block_ = kFirstBlock;
}

bool TpsFile::ReadChangeCounter(uint32_t* counter) const {
    // The database header: byte 18 is 1 for a rollback journal (2 for WAL, which does not count
    // its commits here); bytes 24-27 count the commits, and SQLite raises them with each one.
    unsigned char header[12];
    // Reading starts at byte 16, so header[2] is byte 18 and header[8..11] are bytes 24 to 27, the
    // counter read big-endian.
    if (!db_file_ || !db_file_->pMethods ||
        db_file_->pMethods->xRead(db_file_, header, sizeof header, 16) != SQLITE_OK ||
        header[2] != 1) {
        return false;
    }
    *counter = uint32_t{header[8]} << 24 | uint32_t{header[9]} << 16 | uint32_t{header[10]} << 8 |
               header[11];
    return true;
}

bool TpsFile::AheadStillValid() const {
    // A block used up is never valid, which also covers an empty block.
    if (ahead_next_ >= ahead_count_) return false;
    if (quick_scan_) return true;
    uint32_t counter = 0;
    // The connection's total change count catches this connection's own writes, which do not move
    // the file's commit counter until they are committed. It counts changes to every file on the
    // connection, so a write to another table also drops the block. The commit counter catches
    // commits by other programs.
    return ahead_checked_ && sqlite3_total_changes64(conn_->Db()) == ahead_changes_ &&
           ReadChangeCounter(&counter) && counter == ahead_counter_;
}

bool TpsFile::Read(bool forward) {
    if (!Ready()) return false;
    if (seq_.order == Sequence::Order::None) return Fail(RecordNotAvailErr);
    // Trace: reading on past a full block of 8 makes the next one 16, then 32, then 64. A block
    // that came back short, a change of direction or a change to the file starts again at 8.
    if (ahead_forward_ != forward || !AheadStillValid()) {
        // Going on in the same direction past a block read in full: the next one is larger.
        const bool going_on = ahead_forward_ == forward && ahead_count_ > 0 &&
                              ahead_next_ >= ahead_count_ &&
                              ahead_count_ == static_cast<size_t>(next_block_);
        const int block = going_on ? std::min(next_block_ * 2, kLargestBlock) : kFirstBlock;
        DropAhead();
        next_block_ = block;
        ahead_forward_ = forward;
        if (!Fetch(forward)) return false;
    }
    // An empty fetch ends the sequence with RecordNotAvailErr.
    if (ahead_next_ >= ahead_count_) return Fail(RecordNotAvailErr);
    Row& row = ahead_[ahead_next_++];
    if (!Load(row)) return false;
    seq_.at = Sequence::At::Record;
    // The swap moves the row's key value into the place without copying its text. seq_.kv and
    // seq_.id then become the exclusive bound of the next fetch.
    std::swap(seq_.kv, row.kv);
    seq_.id = row.id;
    seq_.inclusive = false;
    return true;
}

bool TpsFile::Fetch(bool forward) {
    // Without QUICKSCAN a block is read only where its rows can be checked for changes later.
    uint32_t counter = 0;
    // Where the counter cannot be read, as in WAL mode, the block is a single row, so each record
    // is read fresh.
    const bool checkable = !quick_scan_ && ReadChangeCounter(&counter);
    const int block = quick_scan_ ? kQuickScanBlock : checkable ? next_block_ : 1;
    // Recording the size keeps Read's test of a full block right for the next fetch.
    if (!quick_scan_) next_block_ = block;
    sqlite3_stmt* s = nullptr;
    const KeyValue* kv = nullptr;
    Position bound = 0;
    if (seq_.order == Sequence::Order::File) {
        s = forward ? st_->file_next.get() : st_->file_prev.get();
        if (seq_.at == Sequence::At::Ends) {
            bound = forward ? 0 : INT64_MAX;
        } else {
            // Inclusive places move the bound by one, so the record itself passes id > ?2 or id <
            // ?2.
            bound = seq_.inclusive ? (forward ? seq_.id - 1 : seq_.id + 1) : seq_.id;
        }
    } else {
        const uint16_t k = seq_.key;
        const bool value_at_start = seq_.at == Sequence::At::Value;
        const bool null_value = std::holds_alternative<std::monostate>(seq_.kv);
        if (seq_.at == Sequence::At::Ends || (value_at_start && null_value)) {
            // A blank value of an optional key lies before every record of the key.
            if (seq_.at == Sequence::At::Value && !forward) return true;
            s = forward ? st_->key_first[k].get() : st_->key_last[k].get();
        } else {
            s = forward ? st_->key_next[k].get() : st_->key_prev[k].get();
            kv = &seq_.kv;
            if (value_at_start) {
                // Starting at a value rather than a record, every id of that value qualifies.
                bound = forward ? 0 : INT64_MAX;
            } else {
                bound = seq_.inclusive ? (forward ? seq_.id - 1 : seq_.id + 1) : seq_.id;
            }
        }
    }
    Use use(s);
    if (kv) BindValue(s, 1, *kv);
    sqlite3_bind_int64(s, 2, bound);
    sqlite3_bind_int(s, 3, block);
    // The key column follows id, rec and the memos.
    const int key_column = 2 + static_cast<int>(def_.memos.size());
    // ahead_ only grows, so its rows keep their string storage from one fetch to the next.
    if (ahead_.size() < static_cast<size_t>(block)) ahead_.resize(static_cast<size_t>(block));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (ahead_count_ == 0 && checkable) {
            // Taken while the statement holds its read lock, so no commit falls in between.
            ahead_checked_ = ReadChangeCounter(&ahead_counter_);
            ahead_changes_ = sqlite3_total_changes64(conn_->Db());
        }
        FillRow(s, seq_.order == Sequence::Order::Key ? key_column : -1, &ahead_[ahead_count_++]);
    }
    if (rc != SQLITE_DONE) {
        // A block filled only in part is dropped, so no row of a failed read is handed out.
        DropAhead();
        return FailSqlite(rc);
    }
    return true;
}

void TpsFile::FillRow(sqlite3_stmt* s, int key_column, Row* row) const {
    row->id = sqlite3_column_int64(s, 0);
    AssignBytes(s, 1, &row->rec);
    row->memos.resize(def_.memos.size());
    for (size_t m = 0; m < def_.memos.size(); ++m)
        AssignBytes(s, static_cast<int>(2 + m), &row->memos[m]);
    // File order reads no key column, and the row's value becomes monostate.
    if (key_column < 0) {
        row->kv = std::monostate{};
    } else {
        AssignValue(s, key_column, &row->kv);
    }
}

TpsFile::Row TpsFile::ColumnsRow(sqlite3_stmt* s) const {
    Row row;
    FillRow(s, -1, &row);
    return row;
}

bool TpsFile::Load(const Row& row) {
    if (row.rec.size() != def_.record_size)
        return Fail(FileSystemErr, "record of the wrong length");
    std::memcpy(record_, row.rec.data(), def_.record_size);
    // Memos are set only as far as both the table's memo list and the row have them.
    for (size_t m = 0; m < memos_.size() && m < row.memos.size(); ++m) memos_[m]->Set(row.memos[m]);
    // The position handed to Pointer() is the record's id.
    current_ = row.id;
    return true;
}

bool TpsFile::Get(KeyRef key) {
    if (!Ready()) return false;
    if (!CheckKey(key)) return Fail(NotSupportedErr, "key of another table");
    // The value comes from the record buffer. A blank value of an optional key cannot be in the
    // key, so it fails without a query.
    const KeyValue kv = RecordKeyValue(def_, def_.keys[key.index], Record());
    if (std::holds_alternative<std::monostate>(kv)) return Fail(RecordNotFoundErr);
    sqlite3_stmt* s = st_->key_get[key.index].get();
    Row row;
    {
        Use use(s);
        BindValue(s, 1, kv);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return Fail(RecordNotFoundErr);
        if (rc != SQLITE_ROW) return FailSqlite(rc);
        row = ColumnsRow(s);
    }
    return Load(row);
}

bool TpsFile::Get(Position position) {
    if (!Ready()) return false;
    sqlite3_stmt* s = st_->by_id.get();
    Row row;
    {
        Use use(s);
        sqlite3_bind_int64(s, 1, position);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return Fail(RecordNotFoundErr);
        if (rc != SQLITE_ROW) return FailSqlite(rc);
        row = ColumnsRow(s);
    }
    return Load(row);
}

void TpsFile::BindRecord(sqlite3_stmt* s) {
    // SQLITE_STATIC binds the record and memo bytes without copying them; Write steps the
    // statement before they can change. An empty memo is stored as NULL.
    sqlite3_bind_blob(s, 1, record_, static_cast<int>(def_.record_size), SQLITE_STATIC);
    int n = 2;
    for (Memo* m : memos_) {
        if (m->Value().empty()) {
            sqlite3_bind_null(s, n++);
        } else {
            sqlite3_bind_blob(s, n++, m->Value().data(), static_cast<int>(m->Value().size()),
                              SQLITE_STATIC);
        }
    }
    for (const KeyDef& k : def_.keys) BindValue(s, n++, RecordKeyValue(def_, k, Record()));
}

// Looks up each unique key's value from the record buffer and returns the first key on which a
// record other than current_ holds it. Blank optional values are skipped.
int TpsFile::FindDuplicate() {
    for (size_t i = 0; i < def_.keys.size(); ++i) {
        const KeyDef& k = def_.keys[i];
        if (!k.unique) continue;
        const KeyValue kv = RecordKeyValue(def_, k, Record());
        if (std::holds_alternative<std::monostate>(kv)) continue;
        sqlite3_stmt* s = st_->key_get[i].get();
        Use use(s);
        BindValue(s, 1, kv);
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int64(s, 0) != current_) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool TpsFile::Write(bool update) {
    if (!Ready()) return false;
    if (read_only_) return Fail(AccessDeniedErr, "the file is open for reading only");
    // Any own write makes the block read ahead stale.
    DropAhead();
    if (update && current_ == 0) return Fail(RecordNotAvailErr);
    sqlite3_stmt* s = update ? st_->update.get() : st_->insert.get();
    int rc;
    {
        Use use(s);
        BindRecord(s);
        if (update) {
            // The id parameter follows rec, the memos and the keys: with 1 memo and 2 keys it is
            // ?5.
            sqlite3_bind_int64(s, 2 + static_cast<int>(memos_.size() + def_.keys.size()), current_);
        }
        rc = sqlite3_step(s);
    }
    if (rc == SQLITE_DONE) {
        if (!update) {
            current_ = sqlite3_last_insert_rowid(conn_->Db());
        } else if (sqlite3_changes(conn_->Db()) == 0) {
            return Fail(RecordNotAvailErr);
        }
        return true;
    }
    if (rc == SQLITE_CONSTRAINT_UNIQUE) {
        const Position self = current_;
        // For Add, current_ is set to 0 so that a record holding the old current id counts as the
        // duplicate too. current_ is restored afterwards.
        if (!update) current_ = 0;
        const int key = FindDuplicate();
        current_ = self;
        return Fail(DupKeyErr, {}, key);
    }
    return FailSqlite(rc);
}

bool TpsFile::Add() {
    return Write(false);
}
bool TpsFile::Put() {
    return Write(true);
}

// The statement is kept for one row count and made again when the count changes. For example, 150
// records use 64, 64 and then 22 rows, so the statement is prepared for 64, used twice, and
// prepared again for 22.
sqlite3_stmt* TpsFile::AddRowsStatement(int rows) {
    if (st_->insert_rows_count != rows) {
        std::string sql = st_->insert_head;
        for (int r = 0; r < rows; ++r) {
            if (r > 0) sql += ',';
            sql += st_->insert_row;
        }
        sqlite3_stmt* s = nullptr;
        st_->insert_rows.reset();
        st_->insert_rows_count = 0;
        if (sqlite3_prepare_v3(conn_->Db(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s,
                               nullptr) != SQLITE_OK) {
            return nullptr;
        }
        st_->insert_rows.reset(s);
        st_->insert_rows_count = rows;
    }
    return st_->insert_rows.get();
}

bool TpsFile::RemoveAfter(Position last) {
    sqlite3_stmt* s = st_->remove_after.get();
    Use use(s);
    sqlite3_bind_int64(s, 1, last);
    // New ids lie above the largest id held before, so deleting above last removes only what
    // AddAll added.
    return sqlite3_step(s) == SQLITE_DONE;
}

// records holds whole records one after another. Memos are stored as NULL for each of them, and
// key values are computed from each record's bytes.
bool TpsFile::AddAll(std::span<const uint8_t> records) {
    if (!Ready()) return false;
    if (read_only_) return Fail(AccessDeniedErr, "the file is open for reading only");
    if (records.size() % def_.record_size != 0) {
        return Fail(FileSystemErr, "record of the wrong length");
    }
    // Outside a transaction each statement would commit on its own, part of the records with it.
    if (!conn_->InTransaction() || sqlite3_get_autocommit(conn_->Db())) {
        return Fail(NoLogoutActiveErr);
    }
    DropAhead();
    const size_t total = records.size() / def_.record_size;
    if (total == 0) return true;
    // Every record added from here on lies after the last position the file holds now.
    Position last = 0;
    {
        Use use(st_->last_id.get());
        const int rc = sqlite3_step(st_->last_id.get());
        if (rc != SQLITE_ROW) return FailSqlite(rc);
        last = sqlite3_column_int64(st_->last_id.get(), 0);
    }
    const size_t columns = 1 + memos_.size() + def_.keys.size();
    // Key values are kept in this fixed-size vector until the statement has stepped, because their
    // text is bound with SQLITE_STATIC. The vector is never resized, so the pointers stay valid.
    std::vector<KeyValue> values(static_cast<size_t>(kRowsAStatement) * def_.keys.size());
    for (size_t done = 0; done < total;) {
        // For example, 200 records go in statements of 64, 64, 64 and 8.
        const int rows = static_cast<int>(std::min<size_t>(kRowsAStatement, total - done));
        sqlite3_stmt* s = AddRowsStatement(rows);
        if (!s) return FailSqlite(sqlite3_errcode(conn_->Db()));
        int rc;
        {
            Use use(s);
            for (int r = 0; r < rows; ++r) {
                const std::span<const uint8_t> rec = records.subspan(
                    (done + static_cast<size_t>(r)) * def_.record_size, def_.record_size);
                // Parameters of row r start at 1 + r * columns: with 1 memo and 2 keys, row 0
                // takes ?1 to ?4 and row 1 takes ?5 to ?8.
                int n = 1 + r * static_cast<int>(columns);
                sqlite3_bind_blob(s, n++, rec.data(), static_cast<int>(rec.size()), SQLITE_STATIC);
                for (size_t m = 0; m < memos_.size(); ++m) sqlite3_bind_null(s, n++);
                for (size_t k = 0; k < def_.keys.size(); ++k) {
                    KeyValue& v = values[static_cast<size_t>(r) * def_.keys.size() + k];
                    v = RecordKeyValue(def_, def_.keys[k], rec);
                    BindValue(s, n++, v, SQLITE_STATIC);
                }
            }
            rc = sqlite3_step(s);
        }
        if (rc != SQLITE_DONE) {
            if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
                Fail(DupKeyErr, conn_->LastMessage());
            } else {
                FailSqlite(rc);
            }
            // The records this call added before the failure come out again, unless the failure
            // took the whole transaction back already; when they cannot, the transaction goes.
            if (!sqlite3_get_autocommit(conn_->Db()) && !RemoveAfter(last)) {
                conn_->Exec("ROLLBACK");
            }
            return false;
        }
        done += static_cast<size_t>(rows);
    }
    return true;
}

bool TpsFile::Delete() {
    if (!Ready()) return false;
    if (read_only_) return Fail(AccessDeniedErr, "the file is open for reading only");
    DropAhead();
    if (current_ == 0) return Fail(RecordNotAvailErr);
    sqlite3_stmt* s = st_->remove.get();
    int rc;
    {
        Use use(s);
        sqlite3_bind_int64(s, 1, current_);
        rc = sqlite3_step(s);
    }
    if (rc != SQLITE_DONE) return FailSqlite(rc);
    // No row deleted means the record was already gone.
    if (sqlite3_changes(conn_->Db()) == 0) return Fail(RecordNotAvailErr);
    // After a Delete there is no current record, so Put and Delete fail until the next read.
    current_ = 0;
    return true;
}

int64_t TpsFile::Records() {
    if (!Ready()) return -1;
    sqlite3_stmt* s = st_->count.get();
    Use use(s);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        FailSqlite(rc);
        return -1;
    }
    return sqlite3_column_int64(s, 0);
}

bool TpsFile::Send(std::string_view instruction) {
    ClearError();
    const size_t eq = instruction.find('=');
    if (eq == std::string_view::npos) return Fail(NotSupportedErr, instruction);
    std::string name(instruction.substr(0, eq));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string_view value = instruction.substr(eq + 1);
    if (name == "RECOVER") {
        const std::optional<int> seconds = NonNegativeNumber(value);
        // Seconds are turned into milliseconds: "RECOVER=30" gives 30000, and values above INT_MAX
        // / 1000 are refused. The time takes effect at the next operation, through Ready.
        if (!seconds || *seconds > INT_MAX / 1000) return Fail(NotSupportedErr, instruction);
        recover_ms_ = *seconds * 1000;
        return true;
    }
    if (name == "CACHE") {
        // Kibibytes of pages of this file the thread's connection keeps in memory; 0 for
        // SQLite's default (2000 KiB). Lowering it gives the memory of the pages beyond back.
        const std::optional<int> kib = NonNegativeNumber(value);
        if (!kib) return Fail(NotSupportedErr, instruction);
        if (!open_) return Fail(FileNotOpenErr);
        const int rc = conn_->Exec("PRAGMA " + schema_ + ".cache_size=-" +
                                   std::to_string(*kib == 0 ? 2000 : *kib));
        return rc == SQLITE_OK ? true : FailSqlite(rc);
    }
    // The instruction's name and the on or off value are both read without regard to case. The
    // block is dropped, so the next read fetches under the new mode.
    if (name == "QUICKSCAN") {
        std::string v(value);
        for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (v != "on" && v != "off") return Fail(NotSupportedErr, instruction);
        quick_scan_ = v == "on";
        DropAhead();
        return true;
    }
    return Fail(NotSupportedErr, instruction);
}

bool TpsFile::LockForTransaction(int wait_ms) {
    ClearError();
    if (!open_) return Fail(FileNotOpenErr);
    if (read_only_) return Fail(AccessDeniedErr, "the file is open for reading only");
    // The given wait applies only to taking the lock; the table's RECOVER time comes back right
    // after.
    conn_->SetWaitMs(wait_ms);
    sqlite3_stmt* s = st_->lock.get();
    Use use(s);
    const int rc = sqlite3_step(s);
    conn_->SetWaitMs(recover_ms_);
    return rc == SQLITE_DONE ? true : FailSqlite(rc);
}

}  // namespace tables
