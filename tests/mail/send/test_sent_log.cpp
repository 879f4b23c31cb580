// The sent log: the record format, and appending to real files (missing folder, a file held by
// another opener, several appenders at once).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "mail/send/sent_log.h"
#include "mail/state/shared_state.h"
#include "tests/mail/probe_runner.h"
#include "tests/support/file_holder.h"
#include "tests/support/temp_home.h"

namespace {

using kestrom::AppendSentLogRecord;
using kestrom::FormatSentLogRecord;
using kestrom::LocalDateTime;

// Takes SharedStateLock to change the shared SentLogFile setting that AppendSentLogRecord reads.
// An empty path turns the log off.
void SetSentLogFile(const std::string& path) {
    kestrom::SharedStateLock lock;
    lock.Settings().SentLogFile = path;
}

// One formatting case: its label for failure output, the five text fields, and the exact record
// expected.
struct FormatCase {
    const char* name;
    const char* sender;
    const char* recipient;
    const char* subject;
    const char* saved;
    const char* status;
    const char* record;
};

// Each field is wrapped in double quotes, and quotes inside a field are kept as they are. The
// status loses every CR and LF. In the other fields, a CRLF pair, a lone CR or a lone LF each
// becomes one blank. For example, "one\r\ntwo" gives "one two", and "/x\r\n\r\ny" gives "/x  y".
// Each record ends with CRLF.
TEST(SentLogFormat, SevenQuotedFieldsOnOneLine) {
    const LocalDateTime when{2024, 3, 7, 9, 5, 2};
    const FormatCase cases[] = {
        {"Sent", "a@x.org", "b@y.org", "Invoice 12", "/copies/20240307-3270200.eml",
         "Email Sent Successfully",
         "\"2024-03-07\",\"09:05:02\",\"a@x.org\",\"b@y.org\",\"Invoice 12\","
         "\"/copies/20240307-3270200.eml\",\"Email Sent Successfully\"\r\n"},
        {"NoCopy", "a@x.org", "b@y.org", "s", "", "Email Sent Successfully",
         "\"2024-03-07\",\"09:05:02\",\"a@x.org\",\"b@y.org\",\"s\",\"\",\"Email Sent "
         "Successfully\"\r\n"},
        {"StatusOfTwoLines", "", "", "", "", "first\r\nsecond",
         "\"2024-03-07\",\"09:05:02\",\"\",\"\",\"\",\"\",\"firstsecond\"\r\n"},
        {"LoneCrAndLf", "", "", "", "", "\ra\nb\r",
         "\"2024-03-07\",\"09:05:02\",\"\",\"\",\"\",\"\",\"ab\"\r\n"},
        {"QuotesUnchanged", "\"Me\" <a@x>", "b@y", "say \"hi\"", "", "ok",
         "\"2024-03-07\",\"09:05:02\",\"\"Me\" <a@x>\",\"b@y\",\"say \"hi\"\",\"\",\"ok\"\r\n"},
        // A line break in another field is one blank: the record stays one line.
        {"SubjectOfTwoLines", "a", "b", "one\r\ntwo", "", "x\ny",
         "\"2024-03-07\",\"09:05:02\",\"a\",\"b\",\"one two\",\"\",\"xy\"\r\n"},
        {"LineBreaksInEveryField", "a\nb", "c\rd", "\r\nSubject\r", "/x\r\n\r\ny", "ok",
         "\"2024-03-07\",\"09:05:02\",\"a b\",\"c d\",\" Subject \",\"/x  y\",\"ok\"\r\n"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatSentLogRecord(when, c.sender, c.recipient, c.subject, c.saved, c.status),
                  c.record)
            << c.name;
    }
    // The first 26 characters check the zero padding: 13 for the quoted date and comma, 11 for the
    // quoted time and comma, and 2 for the opening of the empty sender field.
    EXPECT_EQ(FormatSentLogRecord({1999, 12, 31, 23, 59, 59}, "", "", "", "", "").substr(0, 26),
              "\"1999-12-31\",\"23:59:59\",\"\"");
}

// TearDown clears the log path, so that later tests never append into this test's temporary folder
// after it is removed.
class SentLogFile : public ::testing::Test {
protected:
    void TearDown() override { SetSentLogFile(""); }
    test_support::TempFolder folder{"sentlog"};
};

// Zero padding makes these stamps compare as strings in time order, which the bounds checks below
// rely on.
std::string Stamp(const LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// The existing line must survive, which shows the log is appended to and not truncated.
TEST_F(SentLogFile, AppendsRecordsAfterWhatTheFileHolds) {
    const std::string path = folder.Join("sent.csv");
    ASSERT_TRUE(test_support::WriteFile(path, "earlier line\r\n"));
    SetSentLogFile(path);
    const std::string before = Stamp(kestrom::LocalDateTimeNow());
    AppendSentLogRecord("a@x.org", "b@y.org", "one", "", "Email Sent Successfully");
    AppendSentLogRecord("", "", "", "", "eMail Save Folder invalid: /nowhere");
    const std::string after = Stamp(kestrom::LocalDateTimeNow());

    const std::string content = test_support::ReadFile(path).value_or("");
    const std::string first_tail =
        ",\"a@x.org\",\"b@y.org\",\"one\",\"\",\"Email Sent Successfully\"\r\n";
    const std::string second_tail =
        ",\"\",\"\",\"\",\"\",\"eMail Save Folder invalid: /nowhere\"\r\n";
    // The quoted date, the comma and the quoted time take 12 + 1 + 10 = 23 characters. Each tail
    // starts at the comma that follows them.
    const size_t record = std::string("\"yyyy-mm-dd\",\"hh:mm:ss\"").size();
    ASSERT_EQ(content.size(), 14 + 2 * record + first_tail.size() + second_tail.size()) << content;
    EXPECT_EQ(content.substr(0, 14), "earlier line\r\n");
    EXPECT_EQ(content.substr(14 + record, first_tail.size()), first_tail);
    EXPECT_EQ(content.substr(content.size() - second_tail.size()), second_tail);
    // The date and time of the record are local and taken while it was written.
    const std::string stamp = content.substr(15, 10) + " " + content.substr(28, 8);
    // `before` is taken before the first append and `after` after the second. The first record's
    // stamp must lie between them.
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
}

TEST_F(SentLogFile, NoPathWritesNothingAnywhere) {
    SetSentLogFile("");
    AppendSentLogRecord("a@x.org", "b@y.org", "s", "", "Email Sent Successfully");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// No folder levels are created for the log, and the call reports nothing.
TEST_F(SentLogFile, AMissingFolderDropsTheRecordSilently) {
    SetSentLogFile(folder.Join("no/such/folder/sent.csv"));
    AppendSentLogRecord("a@x.org", "b@y.org", "s", "", "Email Sent Successfully");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// Another program that shares the log holds it for a moment: the append waits and writes.
TEST_F(SentLogFile, AFileHeldForAMomentIsWaitedFor) {
    // The holder is kept in a unique_ptr so that the other thread can release it after 300 ms
    // while this thread is inside the append.
    const std::string path = folder.Join("sent.csv");
    SetSentLogFile(path);
    auto holder = std::make_unique<test_support::FileHolder>(path);
    ASSERT_TRUE(holder->Holding());
    std::thread other_program([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.reset();
    });
    // This call is expected to return only once it has written, which is after the holder is gone.
    AppendSentLogRecord("a@x.org", "b@y.org", "waited", "", "Email Sent Successfully");
    other_program.join();
    const std::string content = test_support::ReadFile(path).value_or("");
    EXPECT_NE(content.find("\"waited\""), std::string::npos) << content;
    // Exactly one line shows the record was written once, and not repeated after the wait.
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1);
}

// Held for longer than the wait, the log truly cannot be written: that record is lost, and the
// next one, once the log is free, is written.
TEST_F(SentLogFile, AFileHeldBeyondTheWaitLosesTheRecord) {
    // The holder lives only inside the inner block. The first append runs while it is held, and
    // the second after it is released.
    const std::string path = folder.Join("sent.csv");
    SetSentLogFile(path);
    {
        test_support::FileHolder holder(path);
        ASSERT_TRUE(holder.Holding());
        AppendSentLogRecord("a@x.org", "b@y.org", "lost", "", "Email Sent Successfully");
    }
    AppendSentLogRecord("a@x.org", "b@y.org", "kept", "", "Email Sent Successfully");
    const std::string content = test_support::ReadFile(path).value_or("");
    EXPECT_EQ(content.find("lost"), std::string::npos);
    EXPECT_NE(content.find("\"kept\""), std::string::npos);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1);
}

// Two programs that use the library share one sent log, each writing a record for every mail of
// its list (here every record is rejected): no record of either is lost, none is mixed.
TEST_F(SentLogFile, TwoProgramsSharingOneLogLoseNoRecord) {
    // Two probe processes, each with its own home, send lists of 1000 rows each whose address is
    // "not an address". Each rejection appends a record to the one shared log at the same time as
    // the other process.
    constexpr int kEach = 1000;
    const std::string log = folder.Join("shared.csv");
    std::vector<std::string> lists;
    for (const char* program : {"A", "B"}) {
        std::string bytes;
        for (int i = 0; i < kEach; ++i) {
            // Each row carries its program's letter and its index, so every logged record is
            // distinct.
            bytes += "\"\",\"not an address\",\"\",\"\",\"" + std::string(program) + " " +
                     std::to_string(i) + "\",\"b\",\"\"\r\n";
        }
        lists.push_back(folder.Join(std::string("list-") + program + ".csv"));
        ASSERT_TRUE(test_support::WriteFile(lists.back(), bytes));
    }
    test_support::TempHome home_a, home_b;
    std::vector<std::string> results(2);
    auto program = [&](const test_support::TempHome& home, const std::string& list,
                       std::string& result) {
        const probe::Lines lines = probe::RunProbeOk(
            home, {"threads", "fail", "KSSETMAILLOG", log, "KSSENDMAILFROMFILE", list, ""});
        // The third output line holds the send-from-file result. "no result" marks a run that
        // printed some other number of lines.
        result = lines.size() == 3 ? lines[2].at(1) : "no result";
    };
    // Both probes run on their own threads so that their appends overlap.
    std::thread a(program, std::cref(home_a), lists[0], std::ref(results[0]));
    std::thread b(program, std::cref(home_b), lists[1], std::ref(results[1]));
    a.join();
    b.join();
    EXPECT_EQ(results, (std::vector<std::string>{"0", "0"}));

    std::set<std::string> subjects;
    size_t lines = 0;
    const std::string content = test_support::ReadFile(log).value_or("");
    // Each line must end in CRLF, and its sender and recipient must start at offset 23, right
    // after the date and time. A record spliced into another would break that offset. The subject
    // is read up to its closing quote.
    for (size_t start = 0; start < content.size(); ++lines) {
        const size_t end = content.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = content.substr(start, end - start);
        const std::string head = ",\"\",\"not an address\",\"";
        const size_t subject = line.find(head);
        ASSERT_EQ(subject, 23u) << line;
        const size_t first = subject + head.size();
        subjects.insert(line.substr(first, line.find('"', first) - first));
        start = end + 2;
    }
    // 2000 lines with 2000 distinct subjects means every record of both programs arrived.
    EXPECT_EQ(lines, static_cast<size_t>(2 * kEach));
    EXPECT_EQ(subjects.size(), static_cast<size_t>(2 * kEach));
}

// Four threads each append 50 records in one process. The 200-character status makes each record
// long, so interleaved writes would show up inside a line.
TEST_F(SentLogFile, AppendersOnSeveralThreadsNeverLoseOrMixRecords) {
    const std::string path = folder.Join("sent.csv");
    SetSentLogFile(path);
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string subject =
                    "thread " + std::to_string(t) + " mail " + std::to_string(i);
                AppendSentLogRecord("a@x.org", "b@y.org", subject, "", std::string(200, 'x'));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    // Every record is whole: its own line, its fields in order, and each one there once.
    const std::string content = test_support::ReadFile(path).value_or("");
    // The tail is the empty saved field followed by the quoted status. It excludes the CRLF, which
    // is already cut off.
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
        // The extra -1 drops the subject's closing quote, which sits just before the tail.
        subjects.insert(line.substr(first, line.size() - tail.size() - 1 - first));
        start = end + 2;
    }
    // 200 distinct subjects means every thread's records are all present.
    EXPECT_EQ(subjects.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(subjects.count("thread 3 mail 49"), 1u);
}

}  // namespace
