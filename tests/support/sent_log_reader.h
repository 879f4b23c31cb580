// Reading the sent log back in tests.
//
// The library writes one record per line (mail/send/sent_log.h): seven fields, each between
// double quotes, joined by commas, ended by CR LF, nothing escaped. ReadSentLog splits each line
// at '","', so a field that itself holds '","' cannot be told apart; the tests' texts never do.
// A line that is not seven quoted fields fails the calling test (ADD_FAILURE) and is left out.
// A missing file has no records.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct SentLogRecord {
    std::string date;  // yyyy-mm-dd
    std::string time;  // hh:mm:ss
    std::string sender;
    std::string recipient;
    std::string subject;
    std::string saved_copy;
    std::string status;

    bool operator==(const SentLogRecord&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SentLogRecord& record);

[[nodiscard]] std::vector<SentLogRecord> ParseSentLog(std::string_view text);
[[nodiscard]] std::vector<SentLogRecord> ReadSentLog(const std::string& path);

// The status of every record, in order.
[[nodiscard]] std::vector<std::string> SentLogStatuses(const std::vector<SentLogRecord>& records);

}  // namespace test_support
