// Mail lists sent end to end: the real libkestrom.so in a child process (kestrom_probe) reads a
// list with KSSENDMAILFROMFILE, and its send worker delivers every accepted mail to a real SMTP
// server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/mail/lists/mail_list_reference.h"
#include "tests/mail/probe_runner.h"
#include "tests/support/sent_log_reader.h"
#include "tests/support/smtp_server.h"
#include "tests/support/temp_home.h"

namespace kestrom {
namespace {

using testing::MailListFields;

std::string Quoted(const MailListFields& fields) {
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) record += (i ? ",\"" : "\"") + fields[i] + "\"";
    return record + "\r\n";
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class MailListSend : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.Start()) << server_.Error(); }
    void TearDown() override { server_.Stop(); }

    std::string Path(const std::string& name) const { return folder_.Join(name); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        EXPECT_TRUE(test_support::WriteFile(Path(name), bytes));
        return Path(name);
    }

    // Runs the probe with the server and the sent log set, then the commands, then waits until
    // the library is idle. Returns each command's result.
    std::vector<std::string> Run(const std::vector<std::string>& commands) {
        std::vector<std::string> all = {"KSSETMAILSERVER", "127.0.0.1",
                                        std::to_string(server_.Port()), "KSSETMAILLOG",
                                        probe::Escape(Path("sent.log"))};
        all.insert(all.end(), commands.begin(), commands.end());
        all.insert(all.end(), {"waitidle", "30000"});
        std::vector<std::string> results;
        for (const auto& line : probe::RunProbeOk(home_, all))
            results.push_back(line.size() > 1 ? line[1] : "");
        EXPECT_GE(results.size(), 3u);
        if (results.size() < 3) return results;
        EXPECT_EQ(results.back(), "1") << "the library did not become idle";
        return std::vector<std::string>(results.begin() + 2, results.end() - 1);
    }

    // Sender, recipient, subject and status of every sent-log record.
    std::vector<std::vector<std::string>> SentLog() const {
        std::vector<std::vector<std::string>> records;
        for (const auto& r : test_support::ReadSentLog(Path("sent.log")))
            records.push_back({r.sender, r.recipient, r.subject, r.status});
        return records;
    }

    test_support::TempHome home_;
    test_support::TempFolder folder_{"mail-list-send"};
    test_support::SmtpServer server_;
};

// Every accepted record arrives with its addresses, subject, body and attachments; the default
// sender and default attachments fill empty fields; the one-shot high priority reaches every
// mail queued before the worker composed one; a rejected record is only logged.
TEST_F(MailListSend, AcceptedRecordsArriveRejectedOnesAreLogged) {
    Write("inv1.pdf", "%PDF-1.4 invoice one");
    Write("terms.txt", "terms and conditions");
    const std::string list =
        Write("Sendinv.csv",
              Quoted({"billing@example.com", "anna@example.org", "copy@example.org",
                      "hidden@example.org", "Invoice 1",
                      "Dear Anna,\r\nplease find your invoice attached.", Path("inv1.pdf")}) +
                  Quoted({"billing@example.com", "not an address", "", "", "Invoice 2",
                          "never sent", ""}) +
                  Quoted({"", "bob@example.org", "", "", "Reminder 3",
                          "Dear Bob,\r\nthis is a reminder.", ""}));

    EXPECT_EQ(Run({"KSSETFROMREPLYTO", "default@example.com", "", "KSHIGHPRIORITY",
                   "KSSENDMAILFROMFILE", probe::Escape(list), probe::Escape(Path("terms.txt"))}),
              (std::vector<std::string>{"1", "1", "1"}));

    const auto mails = server_.WaitForMessages(2);
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].mail_from, "billing@example.com");
    EXPECT_EQ(mails[0].rcpt_tos.size(), 3u);
    for (const char* to : {"anna@example.org", "copy@example.org", "hidden@example.org"})
        EXPECT_TRUE(Contains(mails[0].rcpt_tos, to)) << to;
    EXPECT_NE(mails[0].data.find("Subject: Invoice 1"), std::string::npos);
    EXPECT_NE(mails[0].data.find("please find your invoice attached."), std::string::npos);
    EXPECT_NE(mails[0].data.find("inv1.pdf"), std::string::npos);
    EXPECT_EQ(mails[0].data.find("terms.txt"), std::string::npos)
        << "default attachments on a mail with its own";
    EXPECT_EQ(mails[0].data.find("hidden@example.org"), std::string::npos) << "blind copy shown";

    EXPECT_EQ(mails[1].mail_from, "default@example.com");
    EXPECT_EQ(mails[1].rcpt_tos, std::vector<std::string>{"bob@example.org"});
    EXPECT_NE(mails[1].data.find("Subject: Reminder 3"), std::string::npos);
    EXPECT_NE(mails[1].data.find("terms.txt"), std::string::npos);
    for (const auto& mail : mails) EXPECT_NE(mail.data.find("X-Priority: 2"), std::string::npos);

    const std::vector<std::vector<std::string>> expected = {
        {"billing@example.com", "not an address", "Invoice 2",
         "Invalid TO Address: not an address"},
        {"billing@example.com", "anna@example.org", "Invoice 1", "Email Sent Successfully"},
        {"default@example.com", "bob@example.org", "Reminder 3", "Email Sent Successfully"},
    };
    EXPECT_EQ(SentLog(), expected);
}

// A worker already busy with earlier mails takes the list's mails as they are queued: the call
// returns 0 and every mail arrives, in order.
TEST_F(MailListSend, ActiveWorkerTakesTheListsMails) {
    std::string bytes;
    for (int i = 0; i < 3; ++i)
        bytes += Quoted(
            {"list@example.com", "to@example.org", "", "", "List " + std::to_string(i), "b", ""});
    const std::string list = Write("list.csv", bytes);
    std::vector<std::string> commands;
    for (int i = 0; i < 4; ++i)
        commands.insert(commands.end(), {"KSSENDMAIL", "single@example.com", "to@example.org", "",
                                         "", "Single " + std::to_string(i), "b", ""});
    commands.insert(commands.end(), {"KSSENDMAILFROMFILE", probe::Escape(list), ""});
    EXPECT_EQ(Run(commands), (std::vector<std::string>{"1", "0", "0", "0", "0"}));

    const auto mails = server_.WaitForMessages(7);
    ASSERT_EQ(mails.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const std::string subject =
            i < 4 ? "Single " + std::to_string(i) : "List " + std::to_string(i - 4);
        EXPECT_NE(mails[i].data.find("Subject: " + subject + "\r\n"), std::string::npos) << i;
    }
}

}  // namespace
}  // namespace kestrom
