// The POP3 session against a real Dovecot on loopback: login, count, size, header and whole
// message loads (stuffed dots, "-ERR"-looking body lines, MIME boundaries), delete then quit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/mail/mailbox/mailbox_messages.h"
#include "tests/mail/mailbox/pop3_test_support.h"
#include "tests/support/dovecot_server.h"
#include "tests/support/message_shapes.h"
#include "tests/support/peak_memory.h"

namespace {

using kestrom::LoadedMessage;
using kestrom::Pop3Session;
using pop3_test::Login;
using pop3_test::Network;
using pop3_test::Texts;

// Twelve header lines, then the body.
const char kPlainMessage[] =
    "Return-Path: <billing@example.org>\r\n"
    "Delivered-To: alice@example.org\r\n"
    "Received: from mail.example.org\r\n"
    "\tby pop.example.org; Mon, 7 Dec 2026 10:00:00 +0100\r\n"
    "Date: Mon, 7 Dec 2026 10:00:00 +0100\r\n"
    "From: Billing <billing@example.org>\r\n"
    "To: alice@example.org\r\n"
    "Subject: =?utf-8?B?SW52b2ljZSAxMg==?=\r\n"
    "Message-ID: <invoice-12@example.org>\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "X-Mailer: test\r\n"
    "\r\n"
    "Dear customer,\r\n"
    ".\r\n"
    "..two dots\r\n"
    ". blank after a dot\r\n"
    "-ERR this is body text\r\n"
    "+OK so is this\r\n"
    "\r\n"
    "The end.\r\n";

// Three header lines, then a multipart/mixed body whose first part declares its boundary on a
// folded continuation line. The test below expects only "outer-1" and "inner-2" as boundaries, so
// that folded parameter is not taken and "--folded-never-found" starts no part.
const char kMultipartMessage[] =
    "From: billing@example.org\r\n"
    "Subject: nested\r\n"
    "Content-Type: multipart/mixed; boundary=\"outer-1\"\r\n"
    "\r\n"
    "--outer-1\r\n"
    "Content-Type: multipart/alternative;\r\n"
    " boundary=\"folded-never-found\"\r\n"
    "\r\n"
    "--folded-never-found\r\n"
    "--outer-1\r\n"
    "Content-Type: multipart/alternative; boundary=inner-2\r\n"
    "\r\n"
    "--inner-2\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "plain\r\n"
    "--inner-2\r\n"
    "Content-Type: text/html\r\n"
    "\r\n"
    "<p>html</p>\r\n"
    "--inner-2--\r\n"
    "--outer-1--\r\n";

// Splits text at each CR LF into lines without their line ends, with an empty line giving an empty
// string. Every text passed here ends in CR LF, which the loop needs in order to consume the last
// line.
std::vector<std::string> CrLfLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return lines;
}

// SetUp adds both messages before the server starts, so kPlainMessage is message 1 and
// kMultipartMessage is message 2. Tests that add more get them as message 3 onwards.
class Pop3Dovecot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.AddMessage("alice", kPlainMessage));
        ASSERT_TRUE(server_.AddMessage("alice", kMultipartMessage));
        ASSERT_TRUE(server_.Start()) << server_.Error();
    }

    // Logs in as alice. A result of 0 means a session is open, and -6 means the server refused the
    // login.
    int32_t Connect(Pop3Session& session, const std::string& password = "secret") {
        return kestrom::Pop3Connect(session, Login(server_.Address(), "alice", password), Network);
    }

    test_support::DovecotServer server_;
};

TEST_F(Pop3Dovecot, CountsAndSizesTheMailbox) {
    Pop3Session session;
    ASSERT_EQ(Connect(session), 0) << server_.Log();
    EXPECT_EQ(kestrom::Pop3Count(session), 2);
    // Sizes count CR LF line ends, as the messages are stored here.
    EXPECT_EQ(kestrom::Pop3Size(session, 1), static_cast<int32_t>(sizeof kPlainMessage - 1));
    // As for message 1, sizeof includes the array's terminating zero byte, so one is taken off to
    // get the stored length.
    EXPECT_EQ(kestrom::Pop3Size(session, 2), static_cast<int32_t>(sizeof kMultipartMessage - 1));
    EXPECT_EQ(kestrom::Pop3Size(session, 3), -2);  // "-ERR There's no message 3."
    EXPECT_TRUE(session.IsOpen());
    EXPECT_EQ(kestrom::Pop3Disconnect(session), 0);
}

TEST_F(Pop3Dovecot, LoadsTheHeaderWithItsClosingEmptyLine) {
    Pop3Session session;
    LoadedMessage message;
    ASSERT_EQ(Connect(session), 0);
    // 13 is the twelve header lines, with the folded Received continuation counted as its own
    // line, plus the empty line that ends the header.
    EXPECT_EQ(kestrom::Pop3LoadHeader(session, message, 1), 13);
    const std::vector<std::string> all = CrLfLines(kPlainMessage);
    const std::vector<std::string> header(all.begin(), all.begin() + 13);
    EXPECT_EQ(Texts(message.header_lines), header);
    // A message that doesn't exist gives -2 and empties the header lines loaded just before, yet
    // the session stays open.
    EXPECT_EQ(kestrom::Pop3LoadHeader(session, message, 7), -2);
    EXPECT_EQ(message.header_lines.Count(), 0);
    EXPECT_TRUE(session.IsOpen());
}

TEST_F(Pop3Dovecot, LoadsTheWholeMessageAsItWasStored) {
    Pop3Session session;
    LoadedMessage message;
    ASSERT_EQ(Connect(session), 0);
    // 4 is message 2's three header lines plus the empty line after them.
    ASSERT_EQ(kestrom::Pop3LoadHeader(session, message, 2), 4);
    EXPECT_EQ(kestrom::Pop3LoadEmail(session, message, 1), 0);
    // Dovecot stuffs every line that begins with "."; the stored lines are the message's own.
    EXPECT_EQ(Texts(message.message_lines), CrLfLines(kPlainMessage));
    // kPlainMessage is text/plain, so no boundaries or part starts are recorded for it.
    EXPECT_EQ(message.boundaries.Count(), 0);
    EXPECT_EQ(message.part_starts.Count(), 0);
    // The header lines are those of the header loaded before, of another message.
    EXPECT_EQ(message.header_lines.Line(2), "Subject: nested");
    // The session goes on after the message.
    EXPECT_EQ(kestrom::Pop3Count(session), 2);
}

TEST_F(Pop3Dovecot, FindsTheBoundariesAndPartStartsOfNestedParts) {
    Pop3Session session;
    LoadedMessage message;
    ASSERT_EQ(Connect(session), 0);
    // Message 2 is loaded whole without a header load first.
    ASSERT_EQ(kestrom::Pop3LoadEmail(session, message, 2), 0);
    EXPECT_EQ(Texts(message.message_lines), CrLfLines(kMultipartMessage));
    EXPECT_EQ(Texts(message.boundaries), (std::vector<std::string>{"outer-1", "inner-2"}));
    // Four part starts, one per opening delimiter line: the two "--outer-1" and the two
    // "--inner-2". The closing "--inner-2--" and "--outer-1--" add none.
    EXPECT_EQ(std::vector<int32_t>(message.part_starts.begin(), message.part_starts.end()),
              (std::vector<int32_t>{5, 10, 13, 17}));
    // A failed load empties all three lists, not only the message lines.
    EXPECT_EQ(kestrom::Pop3LoadEmail(session, message, 3), -2);
    EXPECT_EQ(message.message_lines.Count(), 0);
    EXPECT_EQ(message.boundaries.Count(), 0);
    EXPECT_EQ(message.part_starts.Count(), 0);
}

TEST_F(Pop3Dovecot, WrongPasswordThenRightOne) {
    Pop3Session session;
    // A refused login gives -6 and leaves the session closed. An unknown user below is refused the
    // same way, and the same session object can still connect afterwards.
    EXPECT_EQ(Connect(session, "wrong"), -6);
    EXPECT_FALSE(session.IsOpen());
    EXPECT_EQ(kestrom::Pop3Connect(session, Login(server_.Address(), "nobody-here"), Network), -6);
    EXPECT_EQ(Connect(session), 0);
    EXPECT_EQ(kestrom::Pop3Count(session), 2);
}

TEST_F(Pop3Dovecot, DeletedMessageIsGoneOnlyAfterQuit) {
    Pop3Session session;
    ASSERT_EQ(Connect(session), 0);
    // Deleting only marks the message. A second delete of message 1 gives -2, the same as a
    // message that doesn't exist.
    EXPECT_EQ(kestrom::Pop3Delete(session, 1), 0);
    EXPECT_EQ(kestrom::Pop3Delete(session, 1), -2);  // marked already
    EXPECT_EQ(kestrom::Pop3Delete(session, 9), -2);
    // The server still holds both messages until the disconnect's QUIT removes the marked one.
    EXPECT_EQ(server_.MessageCount("alice"), 2u);
    EXPECT_EQ(kestrom::Pop3Disconnect(session), 0);
    EXPECT_EQ(server_.MessageCount("alice"), 1u);
    ASSERT_EQ(Connect(session), 0);
    EXPECT_EQ(kestrom::Pop3Count(session), 1);
}

TEST_F(Pop3Dovecot, LargeMessageLoadsWhole) {
    std::string big = "Subject: big\r\n\r\n";
    // Every fifth line (i = 0, 5, ..., 39995, so 8000 lines) begins with a dot, which the server
    // must stuff on the wire. Each line is "line ", its number and 60 'z' before CR LF.
    for (int i = 0; i < 40000; ++i) {
        big += (i % 5 == 0 ? "." : "") + std::string("line ") + std::to_string(i) +
               std::string(60, 'z') + "\r\n";
    }
    ASSERT_TRUE(server_.AddMessage("alice", big));
    Pop3Session session;
    LoadedMessage message;
    ASSERT_EQ(Connect(session), 0);
    // Message 3, added after SetUp's two, is loaded without its size being asked first.
    ASSERT_EQ(kestrom::Pop3LoadEmail(session, message, 3), 0);
    EXPECT_EQ(Texts(message.message_lines), CrLfLines(big));
    // Its size asked first, the load is bounded by it; the stuffed dots the server adds beyond
    // that size are within the bound.
    ASSERT_EQ(kestrom::Pop3Size(session, 3), static_cast<int32_t>(big.size()));
    // 2 is the Subject line plus the empty line that ends the header.
    ASSERT_EQ(kestrom::Pop3LoadHeader(session, message, 3), 2);
    ASSERT_EQ(kestrom::Pop3LoadEmail(session, message, 3), 0);
    EXPECT_EQ(Texts(message.message_lines), CrLfLines(big));
}

TEST_F(Pop3Dovecot, ALoadedMessageCostsAboutItsSizeWhateverItsLines) {
    // The message's size on the wire (line ends included), against what the loaded lists hold.
    std::vector<std::string> messages;
    // One message per line shape, built by MessageOfShape with 4 * 1000 * 1000. They are numbered
    // from 3, after SetUp's two messages.
    for (const auto& shape : test_support::kLineShapes) {
        messages.push_back(test_support::MessageOfShape(shape, 4 * 1000 * 1000));
        ASSERT_TRUE(server_.AddMessage("alice", messages.back()));
    }
    Pop3Session session;
    ASSERT_EQ(Connect(session), 0);
    for (size_t i = 0; i < messages.size(); ++i) {
        LoadedMessage message;
        ASSERT_EQ(kestrom::Pop3LoadEmail(session, message, static_cast<int32_t>(i) + 3), 0);
        // The loaded bytes over the message's length must stay under 1.15, so a 1 000 000-byte
        // message may load fewer than 1 150 000 bytes.
        const double ratio = static_cast<double>(mailbox_test::LoadedBytes(message)) /
                             static_cast<double>(messages[i].size());
        EXPECT_LT(ratio, 1.15) << test_support::kLineShapes[i].name;
    }
}

TEST_F(Pop3Dovecot, ALoadNeverHoldsMuchMoreThanTheMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own memory (shadow, quarantine) hides the work's peak";
#endif
    // RETR of 20 MB, connect to disconnect, in a process of its own: the peak over the message.
    const std::string big =
        test_support::MessageOfShape(test_support::kLineShapes[0], 20 * 1000 * 1000);
    ASSERT_TRUE(server_.AddMessage("alice", big));
    // The lambda reports whether every step succeeded and whether the loaded text, plus two bytes
    // per line for the CR LF removed from each, adds up to the message's size.
    const std::optional<size_t> peak = test_support::PeakMemoryOf([&] {
        Pop3Session session;
        LoadedMessage message;
        return Connect(session) == 0 && kestrom::Pop3LoadEmail(session, message, 3) == 0 &&
               message.message_lines.TextBytes() + 2 * message.message_lines.Count() ==
                   big.size() &&
               kestrom::Pop3Disconnect(session) == 0;
    });
    ASSERT_TRUE(peak);
    // A 20 000 000-byte message must peak below 30 000 000 bytes.
    EXPECT_LT(static_cast<double>(*peak), 1.5 * static_cast<double>(big.size())) << *peak;
}

}  // namespace
