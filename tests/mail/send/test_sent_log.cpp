// The sent log: the record format, and appending to real files (missing folder, a file held by
// another opener, several appenders at once).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "mail/send/sent_log.h"
#include "mail/state/shared_state.h"
#include "platform/exclusive_file.h"
#include "tests/support/temp_home.h"

namespace {

using kestrom::AppendSentLogRecord;
using kestrom::FormatSentLogRecord;
using kestrom::LocalDateTime;

void SetSentLogFile(const std::string& path) {
    kestrom::SharedStateLock lock;
    lock.Settings().SentLogFile = path;
}

struct FormatCase {
    const char* name;
    const char* sender;
    const char* recipient;
    const char* subject;
    const char* saved;
    const char* status;
    const char* record;
};

TEST(SentLogFormat, SevenQuotedFieldsOnOneLine) {
    const LocalDateTime when{2024, 3, 7, 9, 5, 2};
    const FormatCase cases[] = {
        {"Sent", "a@x.org", "b@y.org", "Invoice 12", "/copies/20240307-3270200.eml",
         "Email Sent Successfully",
         "\"2024-03-07\",\"09:05:02\",\"a@x.org\",\"b@y.org\",\"Invoice 12\","
         "\"/copies/20240307-3270200.eml\",\"Email Sent Successfully\"\r\n"},
        {"NoCopy", "a@x.org", "b@y.org", "s", "", "Email Sent Successfully",
         "\"2024-03-07\",\"09:05:02\",\"a@x.org\",\"b@y.org\",\"s\",\"\",\"Email Sent Successfully\"\r\n"},
        {"StatusOfTwoLines", "", "", "", "", "first\r\nsecond",
         "\"2024-03-07\",\"09:05:02\",\"\",\"\",\"\",\"\",\"firstsecond\"\r\n"},
        {"LoneCrAndLf", "", "", "", "", "\ra\nb\r", "\"2024-03-07\",\"09:05:02\",\"\",\"\",\"\",\"\",\"ab\"\r\n"},
        {"QuotesUnchanged", "\"Me\" <a@x>", "b@y", "say \"hi\"", "", "ok",
         "\"2024-03-07\",\"09:05:02\",\"\"Me\" <a@x>\",\"b@y\",\"say \"hi\"\",\"\",\"ok\"\r\n"},
        // A line break in another field is one blank: the record stays one line.
        {"SubjectOfTwoLines", "a", "b", "one\r\ntwo", "", "x\ny",
         "\"2024-03-07\",\"09:05:02\",\"a\",\"b\",\"one two\",\"\",\"xy\"\r\n"},
        {"LineBreaksInEveryField", "a\nb", "c\rd", "\r\nSubject\r", "/x\r\n\r\ny", "ok",
         "\"2024-03-07\",\"09:05:02\",\"a b\",\"c d\",\" Subject \",\"/x  y\",\"ok\"\r\n"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatSentLogRecord(when, c.sender, c.recipient, c.subject, c.saved, c.status), c.record)
            << c.name;
    }
    EXPECT_EQ(FormatSentLogRecord({1999, 12, 31, 23, 59, 59}, "", "", "", "", "").substr(0, 26),
              "\"1999-12-31\",\"23:59:59\",\"\"");
}

class SentLogFile : public ::testing::Test {
protected:
    void TearDown() override { SetSentLogFile(""); }
    test_support::TempFolder folder{"sentlog"};
};

std::string Stamp(const LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

TEST_F(SentLogFile, AppendsRecordsAfterWhatTheFileHolds) {
    const std::string path = folder.Join("sent.csv");
    ASSERT_TRUE(test_support::WriteFile(path, "earlier line\r\n"));
    SetSentLogFile(path);
    const std::string before = Stamp(kestrom::LocalDateTimeNow());
    AppendSentLogRecord("a@x.org", "b@y.org", "one", "", "Email Sent Successfully");
    AppendSentLogRecord("", "", "", "", "eMail Save Folder invalid: /nowhere");
    const std::string after = Stamp(kestrom::LocalDateTimeNow());

    const std::string content = test_support::ReadFile(path).value_or("");
    const std::string first_tail = ",\"a@x.org\",\"b@y.org\",\"one\",\"\",\"Email Sent Successfully\"\r\n";
    const std::string second_tail = ",\"\",\"\",\"\",\"\",\"eMail Save Folder invalid: /nowhere\"\r\n";
    const size_t record = std::string("\"yyyy-mm-dd\",\"hh:mm:ss\"").size();
    ASSERT_EQ(content.size(), 14 + 2 * record + first_tail.size() + second_tail.size()) << content;
    EXPECT_EQ(content.substr(0, 14), "earlier line\r\n");
    EXPECT_EQ(content.substr(14 + record, first_tail.size()), first_tail);
    EXPECT_EQ(content.substr(content.size() - second_tail.size()), second_tail);
    // The date and time of the record are local and taken while it was written.
    const std::string stamp = content.substr(15, 10) + " " + content.substr(28, 8);
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
}

TEST_F(SentLogFile, NoPathWritesNothingAnywhere) {
    SetSentLogFile("");
    AppendSentLogRecord("a@x.org", "b@y.org", "s", "", "Email Sent Successfully");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(SentLogFile, AMissingFolderDropsTheRecordSilently) {
    SetSentLogFile(folder.Join("no/such/folder/sent.csv"));
    AppendSentLogRecord("a@x.org", "b@y.org", "s", "", "Email Sent Successfully");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(SentLogFile, AFileHeldByAnotherOpenerLosesTheRecord) {
    const std::string path = folder.Join("sent.csv");
    SetSentLogFile(path);
    {
        platform::FileHolder holder(path);
        ASSERT_TRUE(holder.Holding());
        AppendSentLogRecord("a@x.org", "b@y.org", "lost", "", "Email Sent Successfully");
    }
    AppendSentLogRecord("a@x.org", "b@y.org", "kept", "", "Email Sent Successfully");
    const std::string content = test_support::ReadFile(path).value_or("");
    EXPECT_EQ(content.find("lost"), std::string::npos);
    EXPECT_NE(content.find("\"kept\""), std::string::npos);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1);
}

TEST_F(SentLogFile, AppendersOnSeveralThreadsNeverLoseOrMixRecords) {
    const std::string path = folder.Join("sent.csv");
    SetSentLogFile(path);
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string subject = "thread " + std::to_string(t) + " mail " + std::to_string(i);
                AppendSentLogRecord("a@x.org", "b@y.org", subject, "", std::string(200, 'x'));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    // Every record is whole: its own line, its fields in order, and each one there once.
    const std::string content = test_support::ReadFile(path).value_or("");
    const std::string tail = ",\"\",\"" + std::string(200, 'x') + "\"";
    std::set<std::string> subjects;
    for (size_t start = 0; start < content.size();) {
        const size_t end = content.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = content.substr(start, end - start);
        const size_t subject = line.find(",\"a@x.org\",\"b@y.org\",\"");
        ASSERT_EQ(subject, 23u) << line;
        ASSERT_EQ(line.compare(line.size() - tail.size(), tail.size(), tail), 0) << line;
        const size_t first = subject + 22;  // after ,"a@x.org","b@y.org","
        subjects.insert(line.substr(first, line.size() - tail.size() - 1 - first));
        start = end + 2;
    }
    EXPECT_EQ(subjects.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(subjects.count("thread 3 mail 49"), 1u);
}

}  // namespace
