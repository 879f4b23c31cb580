// The line text driver: a text file read as a table of lines.
//
// The record has one STRING field. Next() reads the next line (ended by LF, a CR before it is
// dropped; the last line needs no end) into the field, padded with blanks; a line longer than
// the field is cut at the field's length and the rest of it is skipped. A record's position is
// the byte offset of its line. The driver reads only: adding, changing and deleting lines and
// reading backwards are not supported. Sharing: deny write takes a shared lock on the file and
// deny all an exclusive one (flock), refused with AccessDeniedErr when another holds a lock
// that conflicts.
#pragma once

#include <cstdio>
#include <filesystem>

#include "tables/file.h"

namespace tables {

class TextFile : public File {
public:
    TextFile(const TableDef& def, void* record);
    ~TextFile() override;

    std::string FullPath() const override { return path_.string(); }
    bool Open(uint32_t mode = ReadWriteDenyWrite) override;
    bool Create() override;
    void Close() override;
    bool IsOpen() const override { return file_ != nullptr; }
    bool IsReadOnly() const override { return true; }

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

private:
    bool Fail(int code, std::string_view message = {});
    bool ReadLineAt(long offset);

    std::filesystem::path path_;
    FILE* file_ = nullptr;
    long next_offset_ = 0;
    // Positions are offsets plus one, so that 0 means no current record.
    Position current_ = 0;
};

}  // namespace tables
