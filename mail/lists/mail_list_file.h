// MailListFile: a mail-list file on disk, read record by record or written record by record.
//
// Contract:
//   - Every open is unshared (platform::ExclusiveFile): while one opener holds the file, no other
//     can open it, and an open that meets the file held by another fails like a missing file.
//   - A path that is empty, holds "*" or "?" or ends in ":" names no file, whatever the file
//     system allows.
//   - Reading goes front to back through one 16384-byte buffer into the record reader of
//     mail_list_reader.h; only one record is held at a time, never the whole file. A failure to
//     read counts as the end of the data.
//   - Writing puts each text between double quotes, "," between the texts and CR LF after the
//     seventh, byte for byte: nothing is escaped, so a text holding a double quote does not read
//     back as written.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "mail/lists/mail_list_reader.h"
#include "platform/exclusive_file.h"

namespace kestrom {

class MailListFile {
public:
    static constexpr std::size_t kBufferSize = 16384;

    MailListFile();

    // Opens the file for reading. False when it cannot be opened: no such file, a folder, a path
    // that names no file (above), access refused, held open by another, not a plain file (a FIFO
    // or a device is never opened for reading, so it can neither block nor feed bytes for ever).
    [[nodiscard]] bool OpenForReading(const std::string& path);
    // After OpenForReading failed: true when something is there that could not be read (held by
    // another, access refused, not a plain file), false when there is no file at all (missing, a
    // folder, a path that names no file).
    [[nodiscard]] bool ExistsButUnreadable() const { return unreadable_; }

    // Reads the next record. False once the file has ended (the reader's end of data, or a
    // Ctrl-Z where a record begins); the file is then closed.
    [[nodiscard]] bool ReadRecord();

    // A field of the record that ReadRecord last read, cut to its capacity.
    [[nodiscard]] std::string_view Field(MailListField field) const { return reader_.Field(field); }

    void Close() { file_.Close(); }

    // Creates the file, or empties it when it exists; nothing stays open. False when the path
    // names no file (above) or a folder, or the file cannot be opened for writing.
    [[nodiscard]] static bool Create(const std::string& path);

    // True when the path names an existing plain file (never a folder; never a path that names no
    // file, above). The file is not opened.
    [[nodiscard]] static bool NamesExistingFile(const std::string& path);

    // Appends one record of seven texts at the end of an existing file. False when the file does
    // not exist or cannot be opened; once it is open, the result is true even if writing fails.
    [[nodiscard]] static bool AppendRecord(
        const std::string& path, const std::array<std::string_view, kMailListFieldCount>& texts);

private:
    void Refill();

    platform::ExclusiveFile file_;
    MailListReader reader_;
    std::unique_ptr<char[]> buffer_;
    const char* cursor_ = nullptr;
    const char* end_ = nullptr;
    bool data_ended_ = false;
    bool unreadable_ = false;
};

}  // namespace kestrom
