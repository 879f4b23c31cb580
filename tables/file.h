// A table as the programs use it: a record buffer, memo buffers, and the driver operations.
//
// Each thread has its own File object per table (its own buffer, open state and position).
// Operations report success as true and set the calling thread's error (tables/table_errors.h)
// either way. The sequence operations work as follows:
//   Set()            file order; Next() reads from the first record, Previous() from the last
//   Set(key)         key order from either end
//   SetAt(key)       key order from the value the key's field holds in the buffer: Next() reads
//                    the first record with a key value at or after it, Previous() the last at
//                    or before it
//   Reset(key, pos)  key order from the record at position pos (Next() reads that record)
//   ResetPast(key, pos, bytes)  key order from where the record with these bytes at position pos
//                    stands, as if it had just been read, whether or not the file still holds it:
//                    Next() reads the record after it, Previous() the one before
// Next() and Previous() fail with RecordNotAvailErr past the end. Get() reads one record by key
// value or position without changing the sequence. Put() and Delete() act on the current record:
// the last one read or added. Records with equal key values come in file order.
//
// Access modes: the low nibble is the access (0 read, 1 write, 2 read and write), the high nibble
// the sharing (0x00 and 0x40 deny none, 0x10 deny all, 0x20 deny write, 0x30 deny read).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/field_types.h"
#include "tables/table_def.h"

namespace tables {

inline constexpr uint32_t ReadOnlyDenyNone = 0x40;
inline constexpr uint32_t ReadWriteDenyNone = 0x42;
inline constexpr uint32_t ReadWriteDenyWrite = 0x22;

// A record's position in its file.
using Position = int64_t;

class File {
public:
    File(const TableDef& def, void* record, std::vector<Memo*> memos);
    virtual ~File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const TableDef& Def() const { return def_; }
    std::span<uint8_t> Record() { return {record_, def_.record_size}; }
    std::span<const uint8_t> Record() const { return {record_, def_.record_size}; }
    Memo& MemoAt(size_t i) { return *memos_[i]; }
    size_t MemoCount() const { return memos_.size(); }
    // The declared name ("CUSTOMER"); FullPath() the file on disk once it is open.
    std::string_view Name() const { return def_.file_name; }
    virtual std::string FullPath() const = 0;

    // Blanks the record buffer and empties the memos.
    void Clear();

    virtual bool Open(uint32_t mode = ReadWriteDenyWrite) = 0;
    // Makes an empty table file when none exists; an existing table of this layout is kept.
    virtual bool Create() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsReadOnly() const = 0;

    virtual void Set() = 0;
    virtual void Set(KeyRef key) = 0;
    virtual void SetAt(KeyRef key) = 0;
    virtual bool Reset(KeyRef key, Position position) = 0;
    virtual bool ResetPast(KeyRef key, Position position, std::span<const uint8_t> record) = 0;
    virtual bool Next() = 0;
    virtual bool Previous() = 0;
    virtual bool Get(KeyRef key) = 0;
    virtual bool Get(Position position) = 0;
    virtual bool Add() = 0;
    virtual bool Put() = 0;
    virtual bool Delete() = 0;
    // Number of records; -1 with the error set when it cannot be counted.
    virtual int64_t Records() = 0;
    // Position of the current record (0 when there is none).
    virtual Position Pointer() const = 0;
    // Driver instructions: "Recover=n" (seconds to wait for a lock), "QUICKSCAN=on|off",
    // "CACHE=n" (keyed tables: kibibytes of the file's pages kept in memory on this thread, 0 for
    // the default; for runs that change many records at once).
    virtual bool Send(std::string_view instruction) = 0;

protected:
    bool CheckKey(KeyRef key) const;

    const TableDef& def_;
    uint8_t* record_;
    std::vector<Memo*> memos_;
};

}  // namespace tables
