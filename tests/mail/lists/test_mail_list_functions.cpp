// The mail-list functions of the real libkestrom.so, each scenario in a fresh process
// (kestrom_probe) with its own home: writing lists with KSMAILCREATECSV / KSMAILSELECTCSV /
// KSMAILAPPENDCSV, reading them with KSSENDMAILFROMFILE (rejections, sent log, default sender and
// attachments, a full queue, a list held open by another opener), and lists sent end to end to a
// loopback SMTP server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mail/lists/mail_list_file.h"
#include "tests/mail/lists/mail_list_records.h"
#include "tests/mail/lists/mail_list_reference.h"
#include "tests/mail/probe_runner.h"
#include "tests/support/file_holder.h"
#include "tests/support/sent_log_reader.h"
#include "tests/support/temp_home.h"

namespace kestrom {
namespace {

namespace fs = std::filesystem;
using testing::MailListFields;

// What each command printed after its name: the results, in order.
std::vector<std::string> Results(const probe::Lines& lines) {
    std::vector<std::string> results;
    for (const auto& line : lines) results.push_back(line.size() > 1 ? line[1] : std::string());
    return results;
}

std::string Quoted(const MailListFields& fields) {
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) record += (i ? ",\"" : "\"") + fields[i] + "\"";
    return record + "\r\n";
}

class MailListFunctions : public ::testing::Test {
protected:
    std::vector<std::string> Run(const std::vector<std::string>& commands) {
        return Results(probe::RunProbeOk(home_, commands));
    }
    std::string Path(const std::string& name) const { return folder_.Join(name); }
    std::string Write(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(test_support::WriteFile(Path(name), bytes));
        return Path(name);
    }
    std::string ReadBack(const std::string& name) const {
        return test_support::ReadFile(Path(name)).value_or("<missing>");
    }
    // The sent log's records without their date and time: sender, recipient, subject, saved copy
    // and status.
    std::vector<std::vector<std::string>> SentLog() const {
        std::vector<std::vector<std::string>> records;
        for (const auto& r : test_support::ReadSentLog(Path("sent.log")))
            records.push_back({r.sender, r.recipient, r.subject, r.saved_copy, r.status});
        return records;
    }

    test_support::TempHome home_;
    test_support::TempFolder folder_{"mail-lists"};
};

// Texts with commas, line breaks and TABs read back mail for mail; a text holding a double quote
// is written byte for byte, and reading it back moves every later field one place on.
TEST_F(MailListFunctions, WrittenListsReadBackMailForMail) {
    const std::string list = Path("list.csv");
    const MailListFields first = {"a@x.com",
                                  "b@y.com, c@y.com",
                                  "",
                                  "d@w.com",
                                  "Invoice 7, March",
                                  "Dear customer,\r\n\tplease pay.\nThanks",
                                  "/srv/a.pdf;/srv/b.pdf"};
    const MailListFields second = {"", "", "", "", "", "", ""};
    std::vector<std::string> commands = {"KSMAILCREATECSV", probe::Escape(list), "KSMAILAPPENDCSV"};
    for (const auto& text : first) commands.push_back(probe::Escape(text));
    commands.push_back("KSMAILAPPENDCSV");
    for (const auto& text : second) commands.push_back(probe::Escape(text));
    commands.insert(commands.end(),
                    {"KSMAILAPPENDCSV", "x@y.com", "z@y.com", "", "", "say \"hi\"", "body", "att"});
    commands.insert(commands.end(), {"KSMAILAPPENDCSV", "@null", "@null", "@null", "@null", "@null",
                                     "@null", "@null"});
    EXPECT_EQ(Run(commands), (std::vector<std::string>{"1", "1", "1", "1", "1"}));

    const std::string bytes = ReadBack("list.csv");
    EXPECT_EQ(bytes, Quoted(first) + Quoted(second) +
                         "\"x@y.com\",\"z@y.com\",\"\",\"\",\"say \"hi\"\",\"body\",\"att\"\r\n" +
                         Quoted(second));

    MailListFile file;
    ASSERT_TRUE(file.OpenForReading(list));
    const std::vector<MailListFields> records = testing::ReadAllRecords(file);
    const std::vector<MailListFields> expected = {
        first, second, {"x@y.com", "z@y.com", "", "", "say ", "hi\"\"", "body"}, {"att"}, second};
    EXPECT_EQ(records, expected);
}

TEST_F(MailListFunctions, CurrentListIsKeptWhenANewOneIsRefused) {
    const std::string first = Write("first.csv", "old content\r\n");
    Write("first*.csv", "a file whose name holds a wildcard");
    fs::create_directory(Path("folder"));
    EXPECT_EQ(Run({"KSMAILAPPENDCSV",
                   "a",
                   "b",
                   "c",
                   "d",
                   "e",
                   "f",
                   "g",  // none chosen yet
                   "KSMAILCREATECSV",
                   probe::Escape(first),  // empties it
                   "KSMAILSELECTCSV",
                   probe::Escape(Path("folder")),  // refused: a folder
                   "KSMAILSELECTCSV",
                   probe::Escape(Path("first*.csv")),  // refused: wildcard
                   "KSMAILSELECTCSV",
                   probe::Escape(Path("missing.csv")),
                   "KSMAILSELECTCSV",
                   "",
                   "KSMAILCREATECSV",
                   probe::Escape(Path("folder")),
                   "KSMAILCREATECSV",
                   probe::Escape(Path("new?.csv")),
                   "KSMAILCREATECSV",
                   probe::Escape(Path("no-folder/list.csv")),
                   "KSMAILAPPENDCSV",
                   "a",
                   "b",
                   "c",
                   "d",
                   "e",
                   "f",
                   "g"}),
              (std::vector<std::string>{"0", "1", "0", "0", "0", "0", "0", "0", "0", "1"}));
    EXPECT_EQ(ReadBack("first.csv"), "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"\r\n");
    EXPECT_FALSE(fs::exists(Path("new?.csv")));
    EXPECT_FALSE(fs::exists(Path("missing.csv")));
}

TEST_F(MailListFunctions, AppendingToAListThatVanishedCreatesNothing) {
    const std::string list = Write("list.csv", "");
    const std::string other = Write("other.csv", "x");
    EXPECT_EQ(Run({"KSMAILSELECTCSV", probe::Escape(list), "remove", probe::Escape(list),
                   "KSMAILAPPENDCSV", "a", "", "", "", "", "", "", "KSMAILSELECTCSV",
                   probe::Escape(list),  // gone: the current list stays the same
                   "KSMAILSELECTCSV", probe::Escape(other)}),
              (std::vector<std::string>{"1", "1", "0", "0", "1"}));
    EXPECT_FALSE(fs::exists(list));
    EXPECT_EQ(ReadBack("other.csv"), "x") << "selecting changed the file";
}

// Another opener holds the file: every function refuses it and changes nothing, and the status
// text of an earlier call stays as it was. Reading tells the held list (-1) from a missing one (0).
TEST_F(MailListFunctions, ListHeldOpenByAnotherOpener) {
    const std::string list =
        Write("list.csv", Quoted({"a@x.com", "b@y.com", "", "", "s", "b", ""}));
    EXPECT_EQ(Run({"KSMAILSELECTCSV", probe::Escape(list), "KSMAILSTATUS"}),
              (std::vector<std::string>{"1", "0"}));
    test_support::FileHolder holder(list);
    ASSERT_TRUE(holder.Holding());
    EXPECT_EQ(Run({"threads",
                   "fail",
                   "KSSENDMAIL",
                   "",
                   "not an address",
                   "",
                   "",
                   "s",
                   "b",
                   "",  // sets the status text
                   "KSSENDMAILFROMFILE",
                   probe::Escape(list),
                   "",
                   "KSSENDMAILFROMFILE",
                   probe::Escape(Path("missing.csv")),
                   "",
                   "KSSENDMAILFROMFILE",
                   probe::Escape(Path("list.cs?")),
                   "",
                   "KSSENDMAILFROMFILE",
                   "@null",
                   "@null",
                   "KSMAILSTATUS",
                   "KSMAILLASTERROR",
                   "KSMAILSELECTCSV",
                   probe::Escape(list),  // not opened: selecting works
                   "KSMAILAPPENDCSV",
                   "a",
                   "",
                   "",
                   "",
                   "",
                   "",
                   "",
                   "KSMAILCREATECSV",
                   probe::Escape(list)}),
              (std::vector<std::string>{"fail", "-2", "-1", "0", "0", "0", "0",
                                        "Invalid TO Address: not an address", "1", "0", "0"}));
    EXPECT_EQ(ReadBack("list.csv"), Quoted({"a@x.com", "b@y.com", "", "", "s", "b", ""}));
}

// A list must be a plain file. A FIFO with no writer would block the open for ever and /dev/zero
// would feed the reader without end; both are lists that cannot be read: nothing queued, the
// status text unchanged, the list named in the sent log, and the result tells it from a missing
// list. The held list of the test above is named the same way.
TEST_F(MailListFunctions, ListsThatAreThereButCannotBeReadAreNamedInTheSentLog) {
    const std::string log = Path("sent.log");
    const std::string fifo = Path("fifo.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string held =
        Write("held.csv", Quoted({"a@x.com", "b@y.com", "", "", "s", "b", ""}));
    test_support::FileHolder holder(held);
    ASSERT_TRUE(holder.Holding());
    EXPECT_EQ(Run({"threads",
                   "fail",
                   "KSSETMAILLOG",
                   probe::Escape(log),
                   "KSSENDMAIL",
                   "",
                   "not an address",
                   "",
                   "",
                   "s",
                   "b",
                   "",
                   "KSSENDMAILFROMFILE",
                   probe::Escape(fifo),
                   "",
                   "KSSENDMAILFROMFILE",
                   "/dev/zero",
                   "",
                   "KSSENDMAILFROMFILE",
                   probe::Escape(held),
                   "",
                   "KSSENDMAILFROMFILE",
                   probe::Escape(Path("missing.csv")),
                   "",
                   "KSMAILSTATUS",
                   "KSMAILLASTERROR"}),
              (std::vector<std::string>{"fail", "1", "-2", "-1", "-1", "-1", "0", "0",
                                        "Invalid TO Address: not an address"}));
    const std::vector<std::vector<std::string>> expected = {
        {"", "", "", "", "Could not read mail list: " + fifo},
        {"", "", "", "", "Could not read mail list: /dev/zero"},
        {"", "", "", "", "Could not read mail list: " + held},
    };
    EXPECT_EQ(SentLog(), expected);
}

// With no worker able to start, the queue keeps what was accepted, so KSMAILSTATUS counts it.
TEST_F(MailListFunctions, RejectedRecordsAreLoggedAndSkipped) {
    const std::string log = Path("sent.log");
    const std::string list = Write(
        "list.csv",
        Quoted({"bad sender", "ok@y.com", "", "", "Subject 1", "b", ""}) +
            Quoted({"bad sender", "bad recipient", "", "", "Subject 2", "b", ""}) +
            Quoted({"", "bad\r\nrecipient", "not checked", "not checked", "Subject 3", "b", ""}) +
            Quoted({"", "", "", "", "accepted", "b", ""}) +
            Quoted({"ok@x.com", "ok@y.com", "", "", "accepted too", "b", ""}) +
            Quoted({"a@x.com", "no at sign", "", "", "last", "b", ""}));
    EXPECT_EQ(
        Run({"threads", "fail", "KSSETMAILLOG", probe::Escape(log), "KSSETFROMREPLYTO",
             "default@example.com", "", "KSSENDMAILFROMFILE", probe::Escape(list), "",
             "KSMAILSTATUS", "KSMAILLASTERROR"}),
        (std::vector<std::string>{"fail", "1", "1", "0", "2", "Invalid TO Address: no at sign"}));
    const std::vector<std::vector<std::string>> expected = {
        {"bad sender", "ok@y.com", "Subject 1", "", "Invalid FROM Address: bad sender"},
        {"bad sender", "bad recipient", "Subject 2", "", "Invalid TO Address: bad recipient"},
        // The record stays one line: the recipient's line break is a blank, the status's is gone.
        {"default@example.com", "bad recipient", "Subject 3", "",
         "Invalid TO Address: badrecipient"},
        {"a@x.com", "no at sign", "last", "", "Invalid TO Address: no at sign"},
    };
    EXPECT_EQ(SentLog(), expected);
}

// The status text holds what the last record left: empty after an accepted one.
TEST_F(MailListFunctions, StatusTextIsEmptyAfterAnAcceptedLastRecord) {
    const std::string list = Write("list.csv", Quoted({"bad", "", "", "", "", "", ""}) +
                                                   Quoted({"a@x.com", "", "", "", "", "", ""}));
    EXPECT_EQ(
        Run({"threads", "fail", "KSSENDMAILFROMFILE", probe::Escape(list), "", "KSMAILLASTERROR"}),
        (std::vector<std::string>{"fail", "0", ""}));
    EXPECT_FALSE(fs::exists(Path("sent.log")));
}

// An empty list queues nothing, and the worker it starts ends at once; a list ending in an empty
// line queues one more mail, all of whose fields are empty but the default sender.
TEST_F(MailListFunctions, EmptyListsAndTrailingEmptyLines) {
    const std::string empty = Write("empty.csv", "");
    const std::string trailing =
        Write("trailing.csv", Quoted({"a@x.com", "b@y.com", "", "", "s", "b", ""}) + "\r\n");
    const std::string ctrl_z =
        Write("ctrl-z.csv", "\x1a" + Quoted({"a@x.com", "b@y.com", "", "", "s", "b", ""}));
    EXPECT_EQ(Run({"KSSENDMAILFROMFILE", probe::Escape(empty), "", "waitidle", "10000", "threads",
                   "fail", "KSSENDMAILFROMFILE", probe::Escape(ctrl_z), "", "KSMAILSTATUS",
                   "KSSENDMAILFROMFILE", probe::Escape(trailing), "", "KSMAILSTATUS"}),
              (std::vector<std::string>{"1", "1", "fail", "0", "0", "0", "2"}));
}

// More records than the queue holds, with no worker able to start: the queue is filled to its
// capacity, and each record beyond it is named in the sent log and the status text, never dropped
// silently. Once a worker can start, a further list waits for room and is queued.
TEST_F(MailListFunctions, ListLongerThanTheQueue) {
    std::string bytes;
    for (int i = 0; i < 32767 + 2; ++i)
        bytes += "\"\",\"to" + std::to_string(i) + "@y.com\",,,,,\r\n";
    const std::string list = Write("long.csv", bytes);
    const std::string one =
        Write("one.csv", Quoted({"a@x.com", "last@y.com", "", "", "s", "b", ""}));
    // The worker's mails fail at once on a closed port; it still takes them one by one.
    const auto results =
        Run({"threads", "fail", "KSSETMAILLOG", probe::Escape(Path("sent.log")), "KSSETMAILSERVER",
             "127.0.0.1", "1", "KSSENDMAILFROMFILE", probe::Escape(list), "", "KSMAILSTATUS",
             "KSMAILLASTERROR", "threads", "work", "KSSENDMAILFROMFILE", probe::Escape(one), "",
             "KSMAILSTATUS", "abandon"});
    ASSERT_EQ(results.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(results.begin(), results.begin() + 8),
              (std::vector<std::string>{"fail", "1", "1", "0", "32767",
                                        "Send queue full, email not queued", "work", "1"}));
    // The worker made room for the last mail and goes on taking mails.
    EXPECT_GE(std::stoi(results[8]), 32000);
    EXPECT_LE(std::stoi(results[8]), 32767);
    auto log = SentLog();
    ASSERT_GE(log.size(), 2u);
    log.resize(2);  // then come the records of the worker's failed mails
    const std::vector<std::vector<std::string>> expected = {
        {"", "to32767@y.com", "", "", "Send queue full, email not queued"},
        {"", "to32768@y.com", "", "", "Send queue full, email not queued"},
    };
    EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace kestrom
