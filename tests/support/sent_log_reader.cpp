/*
 * ParseSentLog splits text at CR LF into lines, and each line into seven fields. ReadSentLog feeds
 * it a file's text, and SentLogStatuses takes the last field of each record. operator<< lets gtest
 * print records in failed comparisons.
 */
#include "tests/support/sent_log_reader.h"

#include <gtest/gtest.h>

#include "tests/support/temp_home.h"

namespace test_support {

std::ostream& operator<<(std::ostream& out, const SentLogRecord& record) {
    return out << '{' << record.date << ' ' << record.time << " | " << record.sender << " | "
               << record.recipient << " | " << record.subject << " | " << record.saved_copy << " | "
               << record.status << '}';
}

std::vector<SentLogRecord> ParseSentLog(std::string_view text) {
    std::vector<SentLogRecord> records;
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        const std::string_view line = text.substr(0, end);
        // A last line without CR LF is still parsed, and text ending in CR LF leaves no empty line
        // behind.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
        std::vector<std::string> fields;
        // Outer quotes are stripped and the rest split at "," so "a","b" gives a and b. A line
        // without outer quotes gives zero fields.
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
            const std::string_view inner = line.substr(1, line.size() - 2);
            size_t start = 0;
            for (size_t at; (at = inner.find("\",\"", start)) != std::string_view::npos;
                 start = at + 3) {
                fields.emplace_back(inner.substr(start, at - start));
            }
            fields.emplace_back(inner.substr(start));
        }
        // Any field count but seven fails the test and is skipped, including an empty line between
        // two CR LFs.
        if (fields.size() != 7) {
            ADD_FAILURE() << "a sent-log line that is not seven quoted fields: " << line;
            continue;
        }
        records.push_back(
            {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
    }
    return records;
}

std::vector<SentLogRecord> ReadSentLog(const std::string& path) {
    return ParseSentLog(ReadFile(path).value_or(""));
}

std::vector<std::string> SentLogStatuses(const std::vector<SentLogRecord>& records) {
    std::vector<std::string> statuses;
    for (const SentLogRecord& record : records) statuses.push_back(record.status);
    return statuses;
}

}  // namespace test_support
