#include "mail/lists/mail_list_file.h"

#include "platform/paths.h"

namespace kestrom {
namespace {

// Paths that name no file whatever the file system holds: the empty path, wildcards, and a path
// ending in ":" (a drive designator, never a file, where these lists come from).
bool UsablePath(const std::string& path) {
    return !path.empty() && !platform::HasWildcards(path) && path.back() != ':';
}

}  // namespace

MailListFile::MailListFile() : buffer_(new char[kBufferSize]) {}

bool MailListFile::OpenForReading(const std::string& path) {
    reader_ = MailListReader();
    cursor_ = end_ = buffer_.get();
    data_ended_ = false;
    unreadable_ = false;
    if (!UsablePath(path)) return false;
    if (file_.Open(path, platform::OpenMode::Read)) return true;
    unreadable_ = file_.Error() != platform::OpenError::Missing;
    return false;
}

void MailListFile::Refill() {
    const long got = file_.IsOpen() ? file_.Read(buffer_.get(), kBufferSize) : -1;
    cursor_ = buffer_.get();
    end_ = buffer_.get() + (got > 0 ? got : 0);
    data_ended_ = got <= 0;
}

bool MailListFile::ReadRecord() {
    for (;;) {
        switch (reader_.Next(cursor_, end_, data_ended_)) {
        case MailListReader::Step::Record:
            return true;
        case MailListReader::Step::Ended:
            file_.Close();
            return false;
        case MailListReader::Step::NeedMore:
            Refill();
            break;
        }
    }
}

bool MailListFile::Create(const std::string& path) {
    if (!UsablePath(path)) return false;
    platform::ExclusiveFile file;
    return file.Open(path, platform::OpenMode::CreateAlways);
}

bool MailListFile::NamesExistingFile(const std::string& path) {
    return UsablePath(path) && platform::FileExists(path);
}

bool MailListFile::AppendRecord(const std::string& path,
                                const std::array<std::string_view, kMailListFieldCount>& texts) {
    if (!NamesExistingFile(path)) return false;
    platform::ExclusiveFile file;
    if (!file.Open(path, platform::OpenMode::ReadWrite) || !file.SeekEnd()) return false;
    std::string record;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i != 0) record += ',';
        record += '"';
        record += texts[i];
        record += '"';
    }
    record += "\r\n";
    // A failure while writing is not reported: the caller learns only whether the file opened.
    (void)file.Write(record);
    return true;
}

}  // namespace kestrom
