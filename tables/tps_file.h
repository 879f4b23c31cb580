// The keyed table driver: a ".TPS" table file, which is an SQLite database holding
//
//   meta(name, value)        "layout": the record length, memos and keys the file was made for
//   records(id, rec, m0.., k0..)
//       id   INTEGER PRIMARY KEY AUTOINCREMENT: the record's position; ascending id is file order
//       rec  the packed record bytes exactly as the programs hold them
//       mN   the content of memo N (null when empty)
//       kN   the value of key N (tables/key_value.h); an index per key, unique for a unique key,
//            descending for a descending key. Records with equal values follow in file order.
//
// The file is attached to the thread's connection (tables/connection.h) while it is open; every
// statement is prepared once per open. A lock held by another connection makes an operation wait
// up to the recover time (1 second until "Recover=n" sets n seconds), then fail with
// AccessDeniedErr. Next() and Previous() read a block of records at a time (a few first, more as
// the reading goes on); a record read ahead is handed out only while the file's commit counter
// and this thread's changes show that nothing was written since, so every record read is as
// current as a read of its own. With "QUICKSCAN=on" larger blocks are read and handed out
// without that check: changes other connections make meanwhile are seen only with the next block.
#pragma once

#include <filesystem>
#include <memory>

#include "tables/connection.h"
#include "tables/file.h"
#include "tables/key_value.h"

namespace tables {

class TpsFile : public File {
public:
    TpsFile(const TableDef& def, void* record, std::vector<Memo*> memos = {});
    ~TpsFile() override;

    std::string FullPath() const override { return path_.string(); }
    bool Open(uint32_t mode = ReadWriteDenyNone) override;
    bool Create() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool IsReadOnly() const override { return read_only_; }

    void Set() override;
    void Set(KeyRef key) override;
    void SetAt(KeyRef key) override;
    bool Reset(KeyRef key, Position position) override;
    bool ResetPast(KeyRef key, Position position, std::span<const uint8_t> record) override;
    bool Next() override;
    bool Previous() override;
    bool Get(KeyRef key) override;
    bool Get(Position position) override;
    bool Add() override;
    bool Put() override;
    bool Delete() override;
    int64_t Records() override;
    Position Pointer() const override { return current_; }
    bool Send(std::string_view instruction) override;

    // Adds the records laid end to end in `records` (whole records of this table, their memos
    // empty) inside the thread's running transaction, several to a statement: all or none. False,
    // with none of them added, when any cannot be added (DupKeyErr when a unique key holds one of
    // the values; NoLogoutActiveErr outside a transaction). A write error may roll the whole
    // transaction back, as it does for Add(). The record buffer and current record stay as they
    // were.
    bool AddAll(std::span<const uint8_t> records);

    // Takes the write lock of the file inside the thread's running transaction, waiting at most
    // wait_ms; used when a transaction is framed (tables/transaction.h).
    bool LockForTransaction(int wait_ms);

private:
    struct Statements;
    struct Row {
        Position id = 0;
        std::string rec;
        std::vector<std::string> memos;
        KeyValue kv;
    };
    // Where the sequence stands.
    struct Sequence {
        enum class Order { None, File, Key } order = Order::None;
        uint16_t key = 0;
        enum class At { Ends, Value, Record } at = At::Ends;
        KeyValue kv;
        Position id = 0;
        bool inclusive = false;
    };

    std::filesystem::path ResolvePath() const;
    bool Attach(const char* mode);
    bool Prepare();
    bool Fail(int code, std::string_view message = {}, int duplicate_key = -1);
    bool FailSqlite(int rc);
    bool Ready();
    bool Read(bool forward);
    // Reads the next block of rows of the sequence into ahead_.
    bool Fetch(bool forward);
    // Puts the row a statement stands on into `row`, keeping its storage; its key value comes
    // from `key_column`, none when that is -1.
    void FillRow(sqlite3_stmt* stmt, int key_column, Row* row) const;
    void DropAhead();
    // The file's commit counter; false when it cannot tell (a file in WAL mode).
    bool ReadChangeCounter(uint32_t* counter) const;
    // Whether the next row read ahead may be handed out: it is there, and with QUICKSCAN off
    // nobody has committed to the file since (nor has this thread changed anything).
    bool AheadStillValid() const;
    // The id, record and memos of the row a statement stands on (columns 0, 1, 2...).
    Row ColumnsRow(sqlite3_stmt* stmt) const;
    bool Load(const Row& row);
    bool Write(bool update);
    int FindDuplicate();
    void BindRecord(sqlite3_stmt* stmt);
    // The statement that adds `rows` records at once, prepared when first needed.
    sqlite3_stmt* AddRowsStatement(int rows);
    // Takes out every record after `last`, added by a statement that failed part way.
    bool RemoveAfter(Position last);

    std::filesystem::path path_;
    std::shared_ptr<Connection> conn_;
    std::string schema_;
    std::unique_ptr<Statements> st_;
    bool open_ = false;
    bool read_only_ = false;
    int recover_ms_ = 1000;
    bool quick_scan_ = false;
    Sequence seq_;
    sqlite3_file* db_file_ = nullptr;
    // Rows read ahead; ahead_[ahead_next_] is the next one to hand out.
    std::vector<Row> ahead_;
    size_t ahead_next_ = 0;
    size_t ahead_count_ = 0;
    int next_block_ = 8;
    bool ahead_forward_ = true;
    bool ahead_checked_ = false;
    uint32_t ahead_counter_ = 0;
    int64_t ahead_changes_ = 0;
    Position current_ = 0;
};

}  // namespace tables
