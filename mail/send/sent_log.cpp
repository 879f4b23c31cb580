#include "mail/send/sent_log.h"

#include <cstdio>
#include <mutex>

#include "mail/state/shared_state.h"
#include "platform/exclusive_file.h"

namespace kestrom {
namespace {

// Serves the sent log only, so the worker and a mail-list sender never find the file held by
// each other. Constant-initialised and never destroyed.
constinit std::mutex sent_log_lock;

void AppendQuoted(std::string& out, std::string_view field) {
    out += '"';
    out += field;
    out += '"';
}

// A field on one line: each line break (CR LF, a lone CR or a lone LF) becomes one blank, so a
// subject of two lines cannot split its record.
void AppendQuotedOnOneLine(std::string& out, std::string_view field) {
    out += '"';
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // CR LF is one line break: its CR is passed over and its LF becomes the blank.
        if (c == '\r' && i + 1 < field.size() && field[i + 1] == '\n') continue;
        out += c == '\r' || c == '\n' ? ' ' : c;
    }
    out += '"';
}

}  // namespace

std::string FormatSentLogRecord(const LocalDateTime& when, std::string_view sender,
                                std::string_view recipient, std::string_view subject,
                                std::string_view saved_copy, std::string_view status) {
    char date[32];
    char time[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", when.year, when.month, when.day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", when.hour, when.minute, when.second);
    std::string status_line;
    status_line.reserve(status.size());
    for (const char c : status) {
        if (c != '\r' && c != '\n') status_line += c;
    }
    std::string record;
    record.reserve(sender.size() + recipient.size() + subject.size() + saved_copy.size() +
                   status_line.size() + 48);
    AppendQuoted(record, date);
    record += ',';
    AppendQuoted(record, time);
    for (const std::string_view field : {sender, recipient, subject, saved_copy}) {
        record += ',';
        AppendQuotedOnOneLine(record, field);
    }
    record += ',';
    AppendQuoted(record, status_line);
    record += "\r\n";
    return record;
}

void AppendSentLogRecord(std::string_view sender, std::string_view recipient,
                         std::string_view subject, std::string_view saved_copy,
                         std::string_view status) {
    std::string path;
    {
        SharedStateLock lock;
        path = lock.Settings().SentLogFile;
    }
    if (path.empty()) return;
    const std::string record =
        FormatSentLogRecord(LocalDateTimeNow(), sender, recipient, subject, saved_copy, status);
    std::lock_guard<std::mutex> one_at_a_time(sent_log_lock);
    platform::ExclusiveFile file;
    if (!file.OpenWhenFree(path, platform::OpenMode::OpenAlways, kSentLogWaitLimit)) return;
    if (!file.SeekEnd()) return;
    file.Write(record);
}

}  // namespace kestrom
