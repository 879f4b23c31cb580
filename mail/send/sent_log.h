// SentLog: the record of what became of every mail, appended to the file named by SentLogFile.
//
// One record is seven fields, each between double quotes, joined by commas, ended by CR LF:
//   date (yyyy-mm-dd, local), time (hh:mm:ss, local, 24-hour), sender, recipient, subject,
//   saved-copy path, status.
// Nothing is escaped, but a record is always one line: in fields 3 to 6 each line break (CR LF,
// a lone CR or a lone LF) is written as one blank; the status loses every CR and every LF,
// wherever they stand.
//
// AppendSentLogRecord:
//   - reads SentLogFile under LibraryLock; empty: nothing is written;
//   - takes the local date and time, then opens the file unshared (created when missing, content
//     kept), writes the record at its end in one write and closes it again;
//   - another program that shares the log (a second program using the library, a reader) holds
//     it open for a moment now and then: the append waits for it, up to kSentLogWaitLimit;
//   - a file that cannot be opened (missing folder, no permission, not a plain file, or still
//     held by another program when the wait is over) drops the record silently;
//   - the library's own appends are made one at a time under a lock that serves the sent log
//     only; LibraryLock is never held while the file is open.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "mail/send/local_time.h"

namespace kestrom {

// How long an append waits for a log that another program holds open.
inline constexpr std::chrono::milliseconds kSentLogWaitLimit{5000};

// The bytes of one record, CR LF included. Pure.
[[nodiscard]] std::string FormatSentLogRecord(const LocalDateTime& when, std::string_view sender,
                                              std::string_view recipient, std::string_view subject,
                                              std::string_view saved_copy, std::string_view status);

void AppendSentLogRecord(std::string_view sender, std::string_view recipient,
                         std::string_view subject, std::string_view saved_copy,
                         std::string_view status);

}  // namespace kestrom
