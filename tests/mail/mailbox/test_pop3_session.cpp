// The POP3 session against a scripted server, for what a real server never sends: lower-case
// "+ok", a "-ERR" greeting, a bare "+OK" to STAT, silence, a connection closed in the middle of a
// message, overlong lines; and the exact command texts the client sends.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/mail/mailbox/pop3_test_support.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/scripted_pop3_server.h"

namespace {

using kestrom::LoadedMessage;
using kestrom::Pop3Session;
using pop3_test::Login;
using pop3_test::Network;
using pop3_test::Texts;
using test_support::Pop3Script;
using test_support::ScriptedPop3Server;

// Greets and accepts USER alice and PASS secret.
bool LogIn(Pop3Script& s) {
    // The && chain stops at the first failed send or unexpected line, so nothing more is sent to a
    // client that left or sent something else.
    return s.Send("+OK ready\r\n") && s.Expect("USER alice") && s.Send("+OK\r\n") &&
           s.Expect("PASS secret") && s.Send("+OK logged in\r\n");
}

// Returns Pop3Connect's code for a login built from the scripted server's address: 0 once logged
// in, or the negative codes shown by the cases below.
int32_t Connect(Pop3Session& session, const ScriptedPop3Server& server) {
    return kestrom::Pop3Connect(session, Login(server.Address()), Network);
}

// One row scripts the greeting and up to two replies, and gives the connect code they must
// produce.
struct LoginCase {
    const char* name;
    const char* greeting;
    const char* user_reply;  // null: USER is not expected
    const char* pass_reply;  // null: PASS is not expected
    int32_t result;
};

// The codes follow the stage that failed. A greeting that is not accepted gives -4, and USER
// refused with -ERR in any case gives -5. A USER reply that is neither accepted nor an error gives
// -4. A PASS reply gives -6 whether it is an error or merely not accepted, as "+ok" shows.
TEST(Pop3Session, ConnectResultsForEachLoginReply) {
    const LoginCase cases[] = {
        {"LoggedIn", "+OK ready\r\n", "+OK\r\n", "+OK\r\n", 0},
        {"GreetingErr", "-ERR busy\r\n", nullptr, nullptr, -4},
        {"GreetingLowerCaseOk", "+ok ready\r\n", nullptr, nullptr, -4},
        {"GreetingOfAnotherProtocol", "220 smtp ready\r\n", nullptr, nullptr, -4},
        {"GreetingEmpty", "\r\n", nullptr, nullptr, -4},
        {"UserErr", "+OK\r\n", "-ERR no such user\r\n", nullptr, -5},
        {"UserLowerCaseErr", "+OK\r\n", "-err no\r\n", nullptr, -5},
        {"UserLowerCaseOk", "+OK\r\n", "+ok\r\n", nullptr, -4},
        {"UserOtherReply", "+OK\r\n", "? what\r\n", nullptr, -4},
        {"PassErr", "+OK\r\n", "+OK\r\n", "-ERR [AUTH] Authentication failed.\r\n", -6},
        {"PassLowerCaseOk", "+OK\r\n", "+OK\r\n", "+ok\r\n", -6},
    };
    for (const LoginCase& c : cases) {
        ScriptedPop3Server server([&c](Pop3Script& s) {
            s.Send(c.greeting);
            if (c.user_reply && s.Expect("USER alice")) s.Send(c.user_reply);
            if (c.pass_reply && s.Expect("PASS secret")) s.Send(c.pass_reply);
            // After a good login, a short wait ends the script while the session is still open.
            // After a failure, the longer wait gives the client time to close the connection from
            // its side.
            s.WaitForClose(c.result == 0 ? 100 : 15000);
        });
        Pop3Session session;
        EXPECT_EQ(Connect(session, server), c.result) << c.name;
        // Only a successful connect leaves the session open; every failure code leaves it closed.
        EXPECT_EQ(session.IsOpen(), c.result == 0) << c.name;
    }
}

TEST(Pop3Session, FailedConnectLeavesNoSessionAndCanBeRepeated) {
    int connection = 0;
    ScriptedPop3Server server([&connection](Pop3Script& s) {
        // The counter, captured by reference, tells the script which connection it is serving.
        if (++connection == 1) {
            s.Send("-ERR not now\r\n");
            s.WaitForClose();
            return;
        }
        LogIn(s);
        if (s.Expect("STAT")) s.Send("+OK 5 1200\r\n");
        s.WaitForClose();
    });
    Pop3Session session;
    EXPECT_EQ(Connect(session, server), -4);
    // Counting without an open session gives -1 at once.
    EXPECT_EQ(kestrom::Pop3Count(session), -1);
    EXPECT_EQ(Connect(session, server), 0);
    EXPECT_EQ(kestrom::Pop3Count(session), 5);
    EXPECT_EQ(Connect(session, server), -2);  // open already: nothing sent, session unchanged
    // Closing lets the second connection's WaitForClose return, so the server's record is complete
    // before it is checked.
    session.Close();
    // The refused first connection never got USER, and the -2 connect sent nothing, so one login
    // and one STAT appear.
    const std::vector<std::string> expected = {"USER alice", "PASS secret", "STAT"};
    EXPECT_EQ(server.Received(), expected);
}

// Each call gives -1 before any socket is opened: without a login, with the NoNetwork handle, or
// with no network at all.
TEST(Pop3Session, NoLoginOrNoNetworkFailsBeforeConnecting) {
    // A plain listener: any connection made would wait in its queue.
    test_support::LoopbackSocket listener(/*listening=*/true, 8, SOCK_NONBLOCK);
    ASSERT_NE(listener.Port(), 0);
    const std::string server = listener.Address();

    Pop3Session session;
    EXPECT_EQ(kestrom::Pop3Connect(session, std::nullopt, Network), -1);
    EXPECT_EQ(kestrom::Pop3Connect(session, Login(server), pop3_test::NoNetwork), -1);
    EXPECT_EQ(kestrom::Pop3Connect(session, Login(server), nullptr), -1);
    EXPECT_FALSE(session.IsOpen());
    // accept on a SOCK_NONBLOCK listener with an empty queue fails with EAGAIN instead of
    // blocking. This shows no connection was attempted.
    EXPECT_LT(accept(listener.Fd(), nullptr, nullptr), 0);
    EXPECT_EQ(errno, EAGAIN);
}

// Every address that cannot be reached gives -3. A bound port with no listener refuses at once.
// Port 70000 parses to -1, a name under the .invalid domain never resolves, and ":110" has an
// empty host.
TEST(Pop3Session, ServerTextsThatCannotBeReached) {
    Pop3Session session;
    // No listener: refused at once.
    test_support::LoopbackSocket unused(/*listening=*/false);
    ASSERT_NE(unused.Port(), 0);
    EXPECT_EQ(kestrom::Pop3Connect(session, Login(unused.Address()), Network), -3);
    unused.Close();
    // ParsePop3Server gives -1 for ports over 65535, and the connect reports that as -3.
    EXPECT_EQ(kestrom::Pop3Connect(session, Login("127.0.0.1:70000"), Network), -3);
    EXPECT_EQ(kestrom::Pop3Connect(session, Login("no-such-host.invalid:110"), Network), -3);
    EXPECT_EQ(kestrom::Pop3Connect(session, Login(":110"), Network), -3);
    EXPECT_FALSE(session.IsOpen());
}

TEST(Pop3Session, ServerTextWithoutPortNumberUsesThePop3Service) {
    // The "pop3" service is port 110 in the service database: take it for a scripted server.
    ScriptedPop3Server server(
        [](Pop3Script& s) {
            LogIn(s);
            s.WaitForClose();
        },
        110);
    // Port() is 0 when the scripted server could not bind port 110, which often needs privileges,
    // so the test is skipped then.
    if (server.Port() == 0) GTEST_SKIP() << "port 110 is in use or cannot be had here";
    // All four texts parse to port 0: no colon, an empty port, non-digits, or an explicit 0. Each
    // must fall back to the service's port.
    for (const char* text : {"127.0.0.1", "127.0.0.1:", "127.0.0.1:pop", "127.0.0.1:0"}) {
        Pop3Session session;
        EXPECT_EQ(kestrom::Pop3Connect(session, Login(text), Network), 0) << text;
    }
}

TEST(Pop3Session, CommandTextsAndTheirNumbers) {
    ScriptedPop3Server server([](Pop3Script& s) {
        LogIn(s);
        std::string line;
        while (s.NextLine(&line)) {
            // Every LIST gets the same reply, so the size returned does not depend on the number
            // asked.
            if (line.rfind("LIST", 0) == 0) {
                s.Send("+OK 3 4711\r\n");
            } else if (line.rfind("TOP", 0) == 0 || line.rfind("RETR", 0) == 0) {
                s.Send("+OK\r\nSubject: x\r\n\r\n.\r\n");
            } else {
                s.Send("+OK\r\n");
            }
        }
    });
    Pop3Session session;
    LoadedMessage message;
    ASSERT_EQ(Connect(session, server), 0);
    EXPECT_EQ(kestrom::Pop3Delete(session, 7), 0);
    EXPECT_EQ(kestrom::Pop3Delete(session, 0), 0);
    EXPECT_EQ(kestrom::Pop3Delete(session, -1), 0);
    EXPECT_EQ(kestrom::Pop3Size(session, 3), 4711);
    // Pop3Size returns word 3 of the LIST reply, so it is 4711 for any number asked, even -12.
    // Negative numbers are still sent, as "LIST-12".
    EXPECT_EQ(kestrom::Pop3Size(session, -12), 4711);
    // The TOP reply holds "Subject: x" and the blank line before ".", and the result 2 counts
    // both.
    EXPECT_EQ(kestrom::Pop3LoadHeader(session, message, 2), 2);
    EXPECT_EQ(kestrom::Pop3LoadEmail(session, message, 4), 0);
    // Disconnect sends QUIT, returns 0 for an accepted reply, and closes the session.
    EXPECT_EQ(kestrom::Pop3Disconnect(session), 0);
    EXPECT_FALSE(session.IsOpen());
    const std::vector<std::string> expected = {"USER alice", "PASS secret", "DELE 7",  "DELE 0",
                                               "DELE-1",     "LIST 3",      "LIST-12", "TOP 2 0",
                                               "RETR 4",     "QUIT"};
    EXPECT_EQ(server.Received(), expected);
}

struct ReplyCase {
    const char* name;
    const char* reply;
    // These are the results of Pop3Count, Pop3Size and Pop3Delete for the same reply.
    int32_t count, size, deleted;  // results of Pop3Count, Pop3Size, Pop3Delete
};

// STAT, LIST 1 and DELE 1 each receive the one reply. An error gives -1, -2 and -2, and a reply
// that is not accepted gives -2, -3 and -3. "+OK" with missing numbers or non-numbers gives 0.
// With two blanks, word 2 is empty, so the count is 0, and word 3 is 5, so the size is 5.
TEST(Pop3Session, ResultsForEachStatusLine) {
    const ReplyCase cases[] = {
        {"CountAndSize", "+OK 5 1200\r\n", 5, 1200, 0},
        {"BareOk", "+OK\r\n", 0, 0, 0},
        {"LowerCaseOk", "+ok 5 1200\r\n", -2, -3, -3},
        {"Err", "-ERR no such message\r\n", -1, -2, -2},
        {"LowerCaseErr", "-err 5 1200\r\n", -1, -2, -2},
        {"TwoBlanks", "+OK  5 1200\r\n", 0, 5, 0},
        {"NotANumber", "+OK many lots\r\n", 0, 0, 0},
    };
    for (const ReplyCase& c : cases) {
        ScriptedPop3Server server([&c](Pop3Script& s) {
            LogIn(s);
            while (s.NextLine(nullptr)) s.Send(c.reply);
        });
        Pop3Session session;
        ASSERT_EQ(Connect(session, server), 0) << c.name;
        EXPECT_EQ(kestrom::Pop3Count(session), c.count) << c.name;
        EXPECT_EQ(kestrom::Pop3Size(session, 1), c.size) << c.name;
        EXPECT_EQ(kestrom::Pop3Delete(session, 1), c.deleted) << c.name;
        // Each reply came whole, whatever its status, so the session stays in step and open.
        EXPECT_TRUE(session.IsOpen()) << c.name;
    }
}

TEST(Pop3Session, DisconnectReleasesTheSessionWhateverQuitGets) {
    // The server ends the connection after QUIT whatever it answers; the result tells what the
    // QUIT got, and a new connect works after each.
    int quits = 0;
    ScriptedPop3Server server([&quits](Pop3Script& s) {
        LogIn(s);
        std::string line;
        if (!s.NextLine(&line)) return;
        // Only the third connection sends STAT; a failed send or read ends the script.
        if (line == "STAT" && (!s.Send("+OK 1 10\r\n") || !s.NextLine(&line))) return;
        if (line != "QUIT") return;
        // The first QUIT gets -ERR and Disconnect gives -2. The second gets "+ok", which is not
        // accepted, and gives -3. The third gives 0.
        s.Send(++quits == 1 ? "-ERR not yet\r\n" : quits == 2 ? "+ok\r\n" : "+OK bye\r\n");
    });
    Pop3Session session;
    ASSERT_EQ(Connect(session, server), 0);
    EXPECT_EQ(kestrom::Pop3Disconnect(session), -2);
    EXPECT_FALSE(session.IsOpen());
    ASSERT_EQ(Connect(session, server), 0);
    EXPECT_EQ(kestrom::Pop3Disconnect(session), -3);
    EXPECT_FALSE(session.IsOpen());
    ASSERT_EQ(Connect(session, server), 0);
    EXPECT_EQ(kestrom::Pop3Count(session), 1);
    EXPECT_EQ(kestrom::Pop3Disconnect(session), 0);
    // With the session already closed, Disconnect gives -1 and sends nothing.
    EXPECT_EQ(kestrom::Pop3Disconnect(session), -1);
}

TEST(Pop3Session, ServerThatClosedTheConnectionEndsTheSession) {
    // Without this, a session whose server had gone could never be closed, and every later
    // connect would report a session already open.
    int connection = 0;
    ScriptedPop3Server server([&connection](Pop3Script& s) {
        LogIn(s);
        // Returning ends the script, and this connection, right after the login.
        if (++connection == 1) return;  // closes right after the login
        if (s.Expect("STAT")) s.Send("+OK 2 20\r\n");
        s.WaitForClose();
    });
    Pop3Session session;
    ASSERT_EQ(Connect(session, server), 0);
    // QUIT finds the connection closed: failed (-2, reset) or not accepted (-3, no reply).
    const int32_t result = kestrom::Pop3Disconnect(session);
    EXPECT_TRUE(result == -2 || result == -3) << result;
    EXPECT_FALSE(session.IsOpen());
    // The new connect succeeds only because the failed QUIT still freed the session.
    EXPECT_EQ(Connect(session, server), 0);
    EXPECT_EQ(kestrom::Pop3Count(session), 2);
}

TEST(Pop3Session, ConnectionClosedInTheMiddleOfAMessage) {
    ScriptedPop3Server server([](Pop3Script& s) {
        LogIn(s);
        if (s.Expect("RETR 1")) s.Send("+OK\r\nSubject: cut\r\n\r\nfirst\r\nhalf a li");
    });
    Pop3Session session;
    LoadedMessage message;
    message.header_lines.Append("Subject: earlier header");
    ASSERT_EQ(Connect(session, server), 0);
    // A connection closed before the "." line gives -4 and closes the session.
    EXPECT_EQ(kestrom::Pop3LoadEmail(session, message, 1), -4);
    const std::vector<std::string> expected = {"Subject: cut", "", "first", "half a li"};
    // What arrived is kept, including the unterminated tail "half a li" as a last line.
    EXPECT_EQ(Texts(message.message_lines), expected);
    // LoadEmail fills message_lines only; the header line set before the call is untouched.
    EXPECT_EQ(Texts(message.header_lines), std::vector<std::string>{"Subject: earlier header"});
    EXPECT_FALSE(session.IsOpen());
}

TEST(Pop3Session, ServerThatSendsMoreThanItsReplyEndsTheSession) {
    // A "." line inside a message ends the reply early; what follows it would be read as the
    // reply to the next command. Found after the "." line, or waiting before the next command is
    // sent, it closes the session without another command being sent.
    ScriptedPop3Server server([](Pop3Script& s) {
        LogIn(s);
        if (s.Expect("RETR 1")) s.Send("+OK\r\nSubject: one\r\n\r\nfirst\r\n.\r\nsecond\r\n.\r\n");
        s.WaitForClose();
    });
    Pop3Session session;
    LoadedMessage message;
    ASSERT_EQ(Connect(session, server), 0);
    // The extra bytes after "." arrive in the same reply, so the load gives -4 and closes the
    // session, although the message itself was complete.
    EXPECT_EQ(kestrom::Pop3LoadEmail(session, message, 1), -4);
    EXPECT_FALSE(session.IsOpen());

    int connection = 0;
    ScriptedPop3Server late([&connection](Pop3Script& s) {
        LogIn(s);
        if (++connection > 1) {
            if (s.Expect("STAT")) s.Send("+OK 1 10\r\n");
            s.WaitForClose();
            return;
        }
        // Here the extra bytes follow the "." line after 200 ms, so the load has already finished
        // and returns 0 with three lines.
        if (s.Expect("RETR 1")) s.Send("+OK\r\nSubject: one\r\n\r\nfirst\r\n.\r\n");
        s.Pause(200);
        s.Send("second\r\n.\r\n");
        s.WaitForClose();
    });
    ASSERT_EQ(Connect(session, late), 0);
    EXPECT_EQ(kestrom::Pop3LoadEmail(session, message, 1), 0);
    EXPECT_EQ(Texts(message.message_lines),
              (std::vector<std::string>{"Subject: one", "", "first"}));
    // The wait lets the late bytes reach the client before the next command.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the late bytes are in
    // Finding unread bytes before sending, DELE gives -2 and closes the session; the server's
    // record shows no DELE was sent.
    EXPECT_EQ(kestrom::Pop3Delete(session, 1), -2);
    EXPECT_FALSE(session.IsOpen());
    EXPECT_EQ(Connect(session, late), 0);
    EXPECT_EQ(kestrom::Pop3Count(session), 1);
    // The second connection shows STAT right after the login, with nothing left over from the
    // first.
    const std::vector<std::string> sent = {"USER alice", "PASS secret", "RETR 1",
                                           "USER alice", "PASS secret", "STAT"};
    EXPECT_EQ(late.Received(), sent);
}

TEST(Pop3Session, HeaderClosedBeforeItsEndLine) {
    ScriptedPop3Server server([](Pop3Script& s) {
        LogIn(s);
        if (s.Expect("TOP 1 0")) s.Send("+OK\r\nSubject: cut\r\nFrom: a@b\r\n");
    });
    Pop3Session session;
    LoadedMessage message;
    ASSERT_EQ(Connect(session, server), 0);
    // A TOP reply cut before its "." line gives -3, unlike LoadEmail's -4 for the same cut, and
    // the lines that arrived are kept.
    EXPECT_EQ(kestrom::Pop3LoadHeader(session, message, 1), -3);
    const std::vector<std::string> expected = {"Subject: cut", "From: a@b"};
    EXPECT_EQ(Texts(message.header_lines), expected);
}

// Each load empties its own list before anything else, even with no session (-1) or after a
// refused command (-2). LoadEmail clears message_lines and attachment_names but leaves
// header_lines, and LoadHeader clears header_lines. A whole -ERR reply leaves the session open.
TEST(Pop3Session, LoadsWithoutSessionOrRefusedKeepTheirListsEmpty) {
    ScriptedPop3Server server([](Pop3Script& s) {
        LogIn(s);
        while (s.NextLine(nullptr)) s.Send("-ERR no such message\r\n");
    });
    Pop3Session session;
    LoadedMessage message;
    message.header_lines.Append("Subject: kept");
    message.AppendMessageLine("old");
    message.attachment_names.Append("old.pdf");
    EXPECT_EQ(kestrom::Pop3LoadEmail(session, message, 1), -1);
    EXPECT_EQ(message.message_lines.Count(), 0);
    EXPECT_EQ(message.attachment_names.Count(), 0);
    EXPECT_EQ(message.header_lines.Count(), 1);
    EXPECT_EQ(kestrom::Pop3LoadHeader(session, message, 1), -1);
    EXPECT_EQ(message.header_lines.Count(), 0);

    ASSERT_EQ(Connect(session, server), 0);
    message.header_lines.Append("Subject: kept");
    message.AppendMessageLine("old");
    EXPECT_EQ(kestrom::Pop3LoadEmail(session, message, 9), -2);
    EXPECT_EQ(message.message_lines.Count(), 0);
    EXPECT_EQ(message.header_lines.Count(), 1);
    EXPECT_EQ(kestrom::Pop3LoadHeader(session, message, 9), -2);
    EXPECT_EQ(message.header_lines.Count(), 0);
    EXPECT_TRUE(session.IsOpen());
}

TEST(Pop3Session, HeaderOfMoreThan32767LinesKeepsTheFirstAndStaysInStep) {
    // The header-line count is a 16-bit number: the first 32767 lines are kept, the rest is read
    // to the "." line so the next command gets its own reply.
    std::string reply = "+OK\r\n";
    // The 40000 lines exceed the 32767 that a 16-bit count can hold.
    for (int i = 1; i <= 40000; ++i) reply += "X-Line: " + std::to_string(i) + "\r\n";
    reply += "\r\n.\r\n";
    ScriptedPop3Server server([&reply](Pop3Script& s) {
        LogIn(s);
        if (s.Expect("TOP 1 0")) s.Send(reply);
        if (s.Expect("STAT")) s.Send("+OK 1 500000\r\n");
        s.WaitForClose();
    });
    Pop3Session session;
    LoadedMessage message;
    ASSERT_EQ(Connect(session, server), 0);
    // The result is capped at 32767, the last line kept is number 32767, and the remaining lines
    // are still read.
    EXPECT_EQ(kestrom::Pop3LoadHeader(session, message, 1), 32767);
    EXPECT_EQ(message.header_lines.Line(32767), "X-Line: 32767");
    // The correct STAT count proves the rest of the header was read up to ".", not taken as this
    // reply.
    EXPECT_EQ(kestrom::Pop3Count(session), 1);
}

TEST(Pop3Session, LinesLongerThan65536BytesArriveInPieces) {
    // The line is 69536 bytes, which is 4000 bytes past the 65536-byte cut.
    const std::string long_line(65536 + 4000, 'x');
    ScriptedPop3Server server([&long_line](Pop3Script& s) {
        LogIn(s);
        if (s.Expect("RETR 1")) s.Send("+OK\r\nSubject: long\r\n\r\n" + long_line + "\r\n.\r\n");
        s.WaitForClose();
    });
    Pop3Session session;
    LoadedMessage message;
    ASSERT_EQ(Connect(session, server), 0);
    EXPECT_EQ(kestrom::Pop3LoadEmail(session, message, 1), 0);
    // The long line is kept as two lines of 65536 and 4000 bytes, and its byte content is
    // unchanged.
    const std::vector<std::string> expected = {"Subject: long", "", std::string(65536, 'x'),
                                               std::string(4000, 'x')};
    EXPECT_EQ(Texts(message.message_lines), expected);
}

TEST(Pop3Session, ServerSilentForTenSecondsAfterCount) {
    ScriptedPop3Server server([](Pop3Script& s) {
        LogIn(s);
        s.WaitForClose(30000);
    });
    Pop3Session session;
    ASSERT_EQ(Connect(session, server), 0);
    // With no reply within the 10 s wait, Count gives -1.
    EXPECT_EQ(kestrom::Pop3Count(session), -1);
    // The reply may still come and be taken for the next command's: the session is closed.
    EXPECT_FALSE(session.IsOpen());
}

TEST(Pop3Session, ServerSilentForTenSecondsAfterDeleteAndSize) {
    ScriptedPop3Server server([](Pop3Script& s) {
        LogIn(s);
        // The 40 s hold leaves room for two 10 s waits, one per connection.
        s.WaitForClose(40000);
    });
    Pop3Session session;
    ASSERT_EQ(Connect(session, server), 0);
    // Silence gives Delete and Size -2, the same as their -ERR code, and closes the session, so
    // each needs a new connect.
    EXPECT_EQ(kestrom::Pop3Delete(session, 1), -2);
    EXPECT_FALSE(session.IsOpen());
    ASSERT_EQ(Connect(session, server), 0);
    EXPECT_EQ(kestrom::Pop3Size(session, 1), -2);
    EXPECT_FALSE(session.IsOpen());
}

TEST(Pop3Session, GreetingThatNeverComesFailsAfterTheWait) {
    ScriptedPop3Server server([](Pop3Script& s) { s.WaitForClose(30000); });
    Pop3Session session;
    // A greeting that never comes gives -4, the same code as a refused greeting.
    EXPECT_EQ(Connect(session, server), -4);
}

TEST(Pop3Session, ServerThatNeverAcceptsTheConnectionIsGivenUpAfterTheWait) {
    // A listener whose queue is full drops further connection requests unanswered, as a server
    // behind a black-holing firewall does: the connect gives up after its 10 s wait instead of
    // the system's minutes of retries. The bound checked is loose; it only tells the two apart.
    test_support::LoopbackSocket listener(/*listening=*/true, /*backlog=*/0);
    ASSERT_NE(listener.Port(), 0);
    // The filler connection takes the only place in the queue. It stays open until after the timed
    // connect.
    const int filler = test_support::ConnectToLoopback(listener.Port());
    ASSERT_GE(filler, 0);

    Pop3Session session;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kestrom::Pop3Connect(session, Login(listener.Address()), Network), -3);
    // One minute is far below the system's retry time and far above the 10 s wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    close(filler);
}

// Given texts are used when server, user and password are all given. When all three are empty, the
// stored account supplies them. Its POP user and password are used, or its SMTP user and password
// when the POP ones are empty. If a text is missing and nothing is stored, there is no login, and
// the connect gives -1.
TEST(Pop3Session, ChoosingTheLogin) {
    // The fields are, in order, the server, the POP user and password, then the SMTP user and
    // password.
    const kestrom::Pop3StoredAccount stored{"pop.example.org", "pop-user", "pop-pass", "smtp-user",
                                            "smtp-pass"};
    const kestrom::Pop3StoredAccount smtp_only{"pop.example.org", "", "", "smtp-user", "smtp-pass"};
    const kestrom::Pop3StoredAccount none{};
    struct Case {
        const char* name;
        const char *server, *user, *password;
        // This is a reference to one of the accounts above, which outlive the table.
        const kestrom::Pop3StoredAccount& stored;
        std::optional<std::vector<std::string>> login;
    } cases[] = {
        {"Given", "s", "u", "p", stored, std::vector<std::string>{"s", "u", "p"}},
        {"Stored", "", "", "", stored,
         std::vector<std::string>{"pop.example.org", "pop-user", "pop-pass"}},
        {"SmtpAccount", "", "", "", smtp_only,
         std::vector<std::string>{"pop.example.org", "smtp-user", "smtp-pass"}},
        {"NoServer", "", "u", "p", none, std::nullopt},
        {"NoUser", "s", "", "p", none, std::nullopt},
        {"NoPassword", "s", "u", "", none, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto login = kestrom::ChoosePop3Login(c.server, c.user, c.password, c.stored);
        ASSERT_EQ(login.has_value(), c.login.has_value()) << c.name;
        // The login's server, user and password must match the expected three exactly, in that
        // order.
        if (login) {
            EXPECT_EQ((std::vector<std::string>{login->server, login->user, login->password}),
                      *c.login)
                << c.name;
        }
    }
}

}  // namespace
