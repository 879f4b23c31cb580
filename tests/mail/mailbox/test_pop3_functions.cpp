// The mailbox family's exports in the real library (loaded by kestrom_probe in a child process
// with a temporary home) against a real Dovecot on loopback: which account a connect uses, the
// session's results, the header getters, and the QUIT sent when the library is unloaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mail/probe_runner.h"
#include "tests/support/dovecot_server.h"
#include "tests/support/eventually.h"

namespace {

using probe::Lines;

const char kInvoice[] =
    "Return-Path: <billing@example.org>\r\n"
    "Date: Mon, 7 Dec 2026 10:00:00 +0100\r\n"
    "From: =?utf-8?B?QmlsbGluZyA8YmlsbGluZ0BleGFtcGxlLm9yZz4=?=\r\n"
    "Subject:=?utf-8?B?UmVjaG51bmcgTnIuIDEy?=\r\n"
    "Message-ID: <invoice-12@example.org>\r\n"
    "\r\n"
    "Body\r\n";

const char kOddFields[] =
    "Subject: =?utf-8?B?SGk=?=\r\n"
    "Subject: second\r\n"
    "From:=?utf-8?B?SGk=?= =?utf-8?B?WW8=?=\r\n"
    "Date:\r\n"
    "Date: later\r\n"
    "\r\n"
    "Body\r\n";

class Pop3Functions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.AddMessage("alice", kInvoice));
        ASSERT_TRUE(server_.AddMessage("alice", kOddFields));
        ASSERT_TRUE(server_.Start()) << server_.Error();
    }

    // The result field of every output line.
    std::vector<std::string> Results(const std::vector<std::string>& commands) {
        const Lines lines = probe::RunProbeOk(home_, commands);
        std::vector<std::string> results;
        for (const auto& line : lines) results.push_back(line.size() > 1 ? line[1] : "?");
        return results;
    }

    test_support::TempHome home_;
    test_support::DovecotServer server_;
};

TEST_F(Pop3Functions, ConnectsWithTheStoredAccount) {
    const auto results =
        Results({"KSPOP3SETSERVER", server_.Address(), "KSPOP3SETUSER", "alice",
                 "KSPOP3SETPASSWORD", "secret", "KSPOP3CONNECT", "", "", "", "KSPOP3COUNT",
                 "KSPOP3CONNECT", "", "", "", "KSPOP3COUNT", "KSPOP3DISCONNECT", "KSPOP3COUNT"});
    const std::vector<std::string> expected = {"0", "0", "0", "0", "2", "-2", "2", "0", "-1"};
    EXPECT_EQ(results, expected);
}

TEST_F(Pop3Functions, GivenValuesWinOverStoredOnes) {
    const auto results =
        Results({"KSPOP3SETSERVER", "127.0.0.1:1", "KSPOP3SETUSER", "bob", "KSPOP3SETPASSWORD",
                 "wrong", "KSPOP3CONNECT", server_.Address(), "alice", "secret", "KSPOP3COUNT"});
    EXPECT_EQ(results, (std::vector<std::string>{"0", "0", "0", "0", "2"}));
}

TEST_F(Pop3Functions, FallsBackToTheSmtpAccount) {
    const auto results =
        Results({"KSSETMAILSECURITY", "alice", "secret", "1", "0", "KSPOP3SETSERVER",
                 server_.Address(), "KSPOP3CONNECT", "@null", "@null", "@null", "KSPOP3COUNT"});
    EXPECT_EQ(results, (std::vector<std::string>{"1", "0", "0", "2"}));
}

TEST_F(Pop3Functions, MissingServerUserOrPasswordFailsAtOnce) {
    const auto results =
        Results({"KSPOP3CONNECT", "", "", "", "KSPOP3SETUSER", "alice", "KSPOP3CONNECT", "", "", "",
                 "KSPOP3CONNECT", server_.Address(), "", "", "KSPOP3CONNECT", server_.Address(),
                 "alice", "", "KSPOP3COUNT"});
    EXPECT_EQ(results, (std::vector<std::string>{"-1", "0", "-1", "-1", "-1", "-1"}));
    EXPECT_EQ(server_.Log().find("Login:"), std::string::npos) << server_.Log();
}

TEST_F(Pop3Functions, WrongPasswordThenRightOne) {
    const auto results =
        Results({"KSPOP3CONNECT", server_.Address(), "alice", "wrong", "KSPOP3COUNT",
                 "KSPOP3CONNECT", server_.Address(), "alice", "secret", "KSPOP3SIZE", "1"});
    EXPECT_EQ(results,
              (std::vector<std::string>{"-6", "-1", "0", std::to_string(sizeof kInvoice - 1)}));
}

TEST_F(Pop3Functions, HeaderGettersReadTheLoadedHeader) {
    const Lines lines = probe::RunProbeOk(home_, {"KSPOP3GETSUBJECT",
                                                  "KSPOP3LOADHEADER",
                                                  "1",
                                                  "KSPOP3CONNECT",
                                                  server_.Address(),
                                                  "alice",
                                                  "secret",
                                                  "KSPOP3LOADHEADER",
                                                  "1",
                                                  "KSPOP3GETDATE",
                                                  "KSPOP3GETFROM",
                                                  "KSPOP3GETSUBJECT",
                                                  "KSPOP3GETRETURNPATH",
                                                  "KSPOP3GETMESSAGEID",
                                                  "KSPOP3LOADEMAIL",
                                                  "2",
                                                  "KSPOP3GETSUBJECT",
                                                  "KSPOP3LOADHEADER",
                                                  "2",
                                                  "KSPOP3GETSUBJECT",
                                                  "KSPOP3GETFROM",
                                                  "KSPOP3GETDATE",
                                                  "KSPOP3GETRETURNPATH",
                                                  "KSPOP3LOADHEADER",
                                                  "9",
                                                  "KSPOP3GETSUBJECT"});
    std::vector<std::string> results;
    for (const auto& line : lines) results.push_back(line.size() > 1 ? line[1] : "?");
    const std::vector<std::string> expected = {
        "@null",  // no header loaded
        "-1",     // no session
        "0",
        "6",
        " Mon, 7 Dec 2026 10:00:00 +0100",
        " =?utf-8?B?QmlsbGluZyA8YmlsbGluZ0BleGFtcGxlLm9yZz4=?=",  // after a blank: not decoded
        "Rechnung Nr. 12",
        " <billing@example.org>",
        " <invoice-12@example.org>",
        "0",                // a whole message load keeps the header lines
        "Rechnung Nr. 12",  // ... so the getters still answer from message 1's header
        "6",
        " =?utf-8?B?SGk=?=",  // the first Subject line counts
        "Hi ",                // the second word's "=" becomes a zero byte, where the copy ends
        "@null",              // the first Date line is empty
        "@null",              // no such field
        "-2",                 // no message 9: the header lines are emptied
        "@null",
    };
    EXPECT_EQ(results, expected);
}

TEST_F(Pop3Functions, UnloadingWithAnOpenSessionSendsQuit) {
    // The server removes a message marked for deletion only when QUIT comes: the unload's QUIT is
    // what deletes it. A process that ends without unloading the library leaves it.
    Results(
        {"KSPOP3CONNECT", server_.Address(), "alice", "secret", "KSPOP3DELETE", "2", "abandon"});
    EXPECT_EQ(server_.MessageCount("alice"), 2u);
    const auto results =
        Results({"KSPOP3CONNECT", server_.Address(), "alice", "secret", "KSPOP3DELETE", "2"});
    EXPECT_EQ(results, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(server_.MessageCount("alice"), 1u);
    // The server logs how the session ended only after it has answered the QUIT.
    EXPECT_TRUE(test_support::Eventually([&] {
        return server_.Log().find("del=1/") != std::string::npos;
    })) << server_.Log();
}

TEST_F(Pop3Functions, WithoutSessionEveryFunctionSaysSo) {
    const auto results =
        Results({"KSPOP3DISCONNECT", "KSPOP3DELETE", "1", "KSPOP3COUNT", "KSPOP3SIZE", "1",
                 "KSPOP3LOADHEADER", "1", "KSPOP3LOADEMAIL", "1"});
    EXPECT_EQ(results, (std::vector<std::string>{"-1", "-1", "-1", "-1", "-1", "-1"}));
}

}  // namespace
