/*
 * Reads a text file line by line into the record buffer through one FILE* that stays open from
 * Open to Close. ReadLineAt does all the reading: it fills the record, sets current_ to the line's
 * offset plus one and moves next_offset_ past the line. Next reads from next_offset_.
 * Get(Position) reads at a given offset and then puts next_offset_ back, and Records scans the
 * whole file and then puts the read position back. Every key, backward and write operation fails
 * with NotSupportedErr.
 */
#include "tables/text_file.h"

#include <sys/file.h>

#include <cerrno>
#include <cstring>

#include "tables/table_errors.h"

namespace tables {

// The text driver keeps no memos, so it passes an empty list.
TextFile::TextFile(const TableDef& def, void* record) : File(def, record, {}) {}

TextFile::~TextFile() {
    Close();
}

// Returns false, so that callers can end with return Fail(...).
bool TextFile::Fail(int code, std::string_view message) {
    SetError(code, def_.file_name, message);
    return false;
}

bool TextFile::Open(uint32_t mode) {
    ClearError();
    if (file_) return Fail(FileAlreadyOpenErr);
    std::error_code ec;
    // When the absolute path cannot be made, the name is used as given, relative to the working
    // folder.
    path_ = std::filesystem::absolute(std::string(def_.file_name), ec);
    if (ec) path_ = std::string(def_.file_name);
    file_ = std::fopen(path_.c_str(), "rb");
    if (!file_) {
        const int err = errno;
        if (err == ENOENT) {
            // A missing file in a folder that exists is FileNotFoundErr; a missing folder is
            // PathNotFoundErr.
            return Fail(std::filesystem::is_directory(path_.parent_path(), ec) ? FileNotFoundErr
                                                                               : PathNotFoundErr);
        }
        return Fail(err == EACCES || err == EPERM ? AccessDeniedErr : FileSystemErr,
                    std::strerror(err));
    }
    // Only the share bits matter. 0x10 takes an exclusive lock, 0x20 and 0x30 take a shared one,
    // and any other value takes none; for example, mode 0x22 gives a shared lock. LOCK_NB makes a
    // conflicting lock fail at once instead of waiting for it.
    const uint32_t share = mode & 0xF0;
    int lock = 0;
    if (share == 0x10) lock = LOCK_EX;
    if (share == 0x20 || share == 0x30) lock = LOCK_SH;
    if (lock != 0 && flock(fileno(file_), lock | LOCK_NB) != 0) {
        std::fclose(file_);
        file_ = nullptr;
        return Fail(AccessDeniedErr, "another program holds the file");
    }
    next_offset_ = 0;
    current_ = 0;
    return true;
}

bool TextFile::Create() {
    ClearError();
    if (file_) return Fail(FileAlreadyOpenErr);
    std::error_code ec;
    path_ = std::filesystem::absolute(std::string(def_.file_name), ec);
    // A file that already exists is left as it is and counts as made. Opening with "ab" makes an
    // empty file without cutting one short.
    if (std::filesystem::exists(path_, ec)) return true;
    FILE* f = std::fopen(path_.c_str(), "ab");
    if (!f) {
        const int err = errno;
        // Every failure other than a missing folder is reported as AccessDeniedErr.
        return Fail(err == ENOENT ? PathNotFoundErr : AccessDeniedErr, std::strerror(err));
    }
    std::fclose(f);
    return true;
}

void TextFile::Close() {
    if (file_) std::fclose(file_);  // closing releases the lock
    file_ = nullptr;
    current_ = 0;
}

void TextFile::Set() {
    ClearError();
    // Only the reading place goes back to the start; the current record and its position stay.
    next_offset_ = 0;
}

void TextFile::Set(KeyRef) {
    Fail(NotSupportedErr, "the text driver has no keys");
}
void TextFile::SetAt(KeyRef) {
    Fail(NotSupportedErr, "the text driver has no keys");
}
bool TextFile::Reset(KeyRef, Position) {
    return Fail(NotSupportedErr, "the text driver has no keys");
}
bool TextFile::ResetPast(KeyRef, Position, std::span<const uint8_t>) {
    return Fail(NotSupportedErr, "the text driver has no keys");
}
bool TextFile::Get(KeyRef) {
    return Fail(NotSupportedErr, "the text driver has no keys");
}
bool TextFile::Previous() {
    return Fail(NotSupportedErr, "the text driver reads forwards only");
}
bool TextFile::Add() {
    return Fail(NotSupportedErr, "the text driver only reads");
}
bool TextFile::Put() {
    return Fail(NotSupportedErr, "the text driver only reads");
}
bool TextFile::Delete() {
    return Fail(NotSupportedErr, "the text driver only reads");
}

// Traces: with a width of 4, "ab\r\n" gives "ab" and two blanks, because the CR is held back and
// then dropped at the LF, while "a\rb" keeps the CR inside the line. A line "\n" gives all blanks.
// Only an offset at the end of the file gives RecordNotAvailErr. Characters beyond the width are
// read but not stored, so next_offset_ still lands after the LF.
bool TextFile::ReadLineAt(long offset) {
    if (std::fseek(file_, offset, SEEK_SET) != 0) return Fail(FileSystemErr, std::strerror(errno));
    const size_t width = def_.record_size;
    size_t used = 0;
    bool any = false;
    bool previous_cr = false;
    int c;
    // The file is this thread's alone: no lock around each character.
    while ((c = getc_unlocked(file_)) != EOF) {
        any = true;
        if (c == '\n') break;
        // A CR is kept back until we know it does not end the line.
        if (previous_cr && used < width) record_[used++] = '\r';
        previous_cr = c == '\r';
        if (!previous_cr && used < width) record_[used++] = static_cast<uint8_t>(c);
    }
    if (std::ferror(file_)) return Fail(FileSystemErr, std::strerror(errno));
    if (!any) return Fail(RecordNotAvailErr);
    std::memset(record_ + used, ' ', width - used);
    // current_ is the offset plus one, so a line at offset 0 has position 1.
    current_ = offset + 1;
    next_offset_ = std::ftell(file_);
    return true;
}

bool TextFile::Next() {
    ClearError();
    if (!file_) return Fail(FileNotOpenErr);
    return ReadLineAt(next_offset_);
}

// A position is an offset plus one, as Pointer() returns it. The sequence of Next is kept:
// next_offset_ is restored whether or not the read succeeds.
bool TextFile::Get(Position position) {
    ClearError();
    if (!file_) return Fail(FileNotOpenErr);
    if (position <= 0) return Fail(RecordNotFoundErr);
    const long keep = next_offset_;
    const bool ok = ReadLineAt(static_cast<long>(position - 1));
    next_offset_ = keep;
    // Reading at or past the end is reported as RecordNotFoundErr here, not as the end of a
    // sequence.
    if (!ok && ErrorCode() == RecordNotAvailErr) return Fail(RecordNotFoundErr);
    return ok;
}

int64_t TextFile::Records() {
    ClearError();
    if (!file_) {
        Fail(FileNotOpenErr);
        return -1;
    }
    const long keep = std::ftell(file_);
    std::rewind(file_);
    int64_t lines = 0;
    int c;
    int last = '\n';
    // The file is this thread's alone: no lock around each character.
    while ((c = getc_unlocked(file_)) != EOF) {
        if (c == '\n') ++lines;
        last = c;
    }
    // A last line without an LF still counts. An empty file stays at 0 because last starts as LF.
    // For example, "a\nb" counts 2 and "a\n" counts 1.
    if (last != '\n') ++lines;
    // Returning to the saved offset also clears the end-of-file state the scan left, so Next goes
    // on from where it was.
    std::fseek(file_, keep, SEEK_SET);
    return lines;
}

bool TextFile::Send(std::string_view instruction) {
    ClearError();
    std::string upper(instruction);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Reading is buffered anyway; quick scan changes nothing for a text file.
    if (upper == "QUICKSCAN=ON" || upper == "QUICKSCAN=OFF") return true;
    // RECOVER is accepted with any value and has no effect here.
    if (upper.rfind("RECOVER=", 0) == 0) return true;
    return Fail(NotSupportedErr, instruction);
}

}  // namespace tables
