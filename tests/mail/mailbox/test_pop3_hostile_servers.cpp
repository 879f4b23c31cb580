// The mailbox family's exports in the real library (kestrom_probe in a child process) against
// scripted POP3 servers that stall, drip or never end a reply: the session never gets out of step
// with the server, every call ends in bounded time, and a connect works again afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/mail/probe_runner.h"
#include "tests/support/scripted_pop3_server.h"

namespace {

using test_support::Pop3Script;
using test_support::ScriptedPop3Server;
using Clock = std::chrono::steady_clock;

// Greets and accepts USER alice and PASS secret.
bool LogIn(Pop3Script& s) {
    return s.Send("+OK ready\r\n") && s.Expect("USER alice") && s.Send("+OK\r\n") &&
           s.Expect("PASS secret") && s.Send("+OK logged in\r\n");
}

std::string Message(int number) {
    const std::string n = std::to_string(number);
    return "Subject: message " + n + "\r\nContent-Type: text/plain\r\n\r\nbody of message " + n +
           "\r\n";
}

// Answers like a well-behaved server with three messages until the client leaves.
void ServeMailbox(Pop3Script& s) {
    std::string line;
    while (s.NextLine(&line)) {
        if (line.rfind("RETR ", 0) == 0) {
            s.Send("+OK\r\n" + Message(std::stoi(line.substr(5))) + ".\r\n");
        } else if (line == "STAT") {
            s.Send("+OK 3 300\r\n");
        } else if (line == "QUIT") {
            s.Send("+OK bye\r\n");
            return;
        } else {
            s.Send("+OK\r\n");
        }
    }
}

// The result field of every output line, and how long the run took.
struct ProbeResults {
    std::vector<std::string> results;
    double seconds = 0;
};
ProbeResults RunProbe(const std::vector<std::string>& commands) {
    test_support::TempHome home;
    const auto start = Clock::now();
    const probe::Lines lines = probe::RunProbeOk(home, commands);
    ProbeResults run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& line : lines) run.results.push_back(line.size() > 1 ? line[1] : "?");
    return run;
}

TEST(Pop3HostileServers, ReplyNotReadToItsEndClosesTheSession) {
    // The server stalls for 12 s in the middle of message 1: the load gives up after 10 s. The
    // rest of message 1 must never be taken for the reply to a later command (message 2's load,
    // STAT's count, or the DELE of a message the user never saw).
    int connection = 0;
    ScriptedPop3Server server([&connection](Pop3Script& s) {
        LogIn(s);
        if (++connection == 1 && s.Expect("RETR 1")) {
            s.Send("+OK\r\nSubject: message 1\r\n\r\nfirst half\r\n");
            if (!s.Pause(12000)) return;
            s.Send("second half\r\n.\r\n+OK\r\n" + Message(2) + ".\r\n+OK 42 4200\r\n");
        }
        ServeMailbox(s);
    });
    const std::string address = server.Address();
    const ProbeResults run = RunProbe({"KSPOP3CONNECT",
                                       address,
                                       "alice",
                                       "secret",
                                       "KSPOP3LOADEMAIL",
                                       "1",
                                       "KSPOP3LOADEMAIL",
                                       "2",
                                       "KSPOP3LOADEMAIL",
                                       "3",
                                       "KSPOP3LOADEMAIL",
                                       "4",
                                       "KSPOP3COUNT",
                                       "KSPOP3DELETE",
                                       "4",
                                       "KSPOP3GETPLAINTEXT",
                                       "KSPOP3CONNECT",
                                       address,
                                       "alice",
                                       "secret",
                                       "KSPOP3COUNT",
                                       "KSPOP3LOADEMAIL",
                                       "2",
                                       "KSPOP3GETPLAINTEXT",
                                       "KSPOP3DISCONNECT"});
    const std::vector<std::string> expected = {
        "0",
        "-4",  // the stall
        "-1",  // ... closed the session: nothing more is sent on that connection
        "-1", "-1", "-1",
        "-1",
        "",   // nothing of message 1's body was taken for text
        "0",  // a new connection
        "3",  "0",  "body of message 2\r\n",
        "0",
    };
    EXPECT_EQ(run.results, expected);
    const std::vector<std::string> sent = {"USER alice",  "PASS secret", "RETR 1", "USER alice",
                                           "PASS secret", "STAT",        "RETR 2", "QUIT"};
    EXPECT_EQ(server.Received(), sent);
}

TEST(Pop3HostileServers, DisconnectAlwaysFreesTheSession) {
    // The first connection answers nothing after the login, the second refuses QUIT, the third
    // works: each disconnect frees the session, so the next connect works.
    int connection = 0;
    ScriptedPop3Server server([&connection](Pop3Script& s) {
        LogIn(s);
        ++connection;
        if (connection == 1) {
            s.WaitForClose(30000);
        } else if (connection == 2) {
            if (s.Expect("QUIT")) s.Send("-ERR cannot remove the deleted messages\r\n");
        } else {
            ServeMailbox(s);
        }
    });
    const std::string address = server.Address();
    const ProbeResults run =
        RunProbe({"KSPOP3CONNECT", address, "alice", "secret", "KSPOP3DISCONNECT", "KSPOP3CONNECT",
                  address, "alice", "secret", "KSPOP3DISCONNECT", "KSPOP3CONNECT", address, "alice",
                  "secret", "KSPOP3COUNT", "KSPOP3DISCONNECT"});
    EXPECT_EQ(run.results, (std::vector<std::string>{"0", "-2", "0", "-2", "0", "3", "0"}));
    EXPECT_LT(run.seconds, 20);
}

TEST(Pop3HostileServers, DrippedGreetingIsGivenUpAfterTheTimeLimit) {
    // One byte every 8 s: each byte arrives within the 10 s wait, but the greeting as a whole
    // does not come within it.
    ScriptedPop3Server server([](Pop3Script& s) {
        for (const char c : std::string("+OK ready\r\n")) {
            if (!s.Send(std::string(1, c)) || !s.Pause(8000)) return;
        }
    });
    const ProbeResults run = RunProbe({"KSPOP3CONNECT", server.Address(), "alice", "secret"});
    EXPECT_EQ(run.results, std::vector<std::string>{"-4"});
    EXPECT_LT(run.seconds, 15);
}

TEST(Pop3HostileServers, MessageThatKeepsComingLoadsOneThatDripsDoesNot) {
    // Message 1 comes at 10 KiB/s for 13 s: longer than the time limit, but at a steady rate.
    // Message 2 comes one line every 5 s and would never end.
    std::string chunk;  // 16 KiB of lines
    for (int i = 0; i < 4; ++i) chunk += std::string(4095, 'x') + "\n";
    ScriptedPop3Server server([&chunk](Pop3Script& s) {
        LogIn(s);
        if (!s.Expect("RETR 1") || !s.Send("+OK\r\nSubject: steady\r\n\r\n")) return;
        for (int i = 0; i < 8; ++i) {
            if (!s.Send(chunk) || !s.Pause(1600)) return;
        }
        if (!s.Send(".\r\n") || !s.Expect("RETR 2") || !s.Send("+OK\r\nSubject: drip\r\n")) return;
        for (int i = 0; i < 12; ++i) {
            if (!s.Pause(5000) || !s.Send("line " + std::to_string(i) + "\r\n")) return;
        }
        s.Send(".\r\n");
        ServeMailbox(s);
    });
    const ProbeResults run =
        RunProbe({"KSPOP3CONNECT", server.Address(), "alice", "secret", "KSPOP3LOADEMAIL", "1",
                  "KSPOP3LOADEMAIL", "2", "KSPOP3COUNT"});
    EXPECT_EQ(run.results, (std::vector<std::string>{"0", "0", "-4", "-1"}));
    EXPECT_LT(run.seconds, 13 + 15);
}

// Sends message lines without end (up to `bytes`, then the "." line); false when the client left.
bool SendEndlessMessage(Pop3Script& s, size_t bytes) {
    std::string lines;
    while (lines.size() < (size_t{1} << 20)) lines += std::string(62, 'y') + "\r\n";
    if (!s.Send("+OK\r\nSubject: endless\r\n\r\n")) return false;
    for (size_t sent = 0; sent < bytes; sent += lines.size()) {
        if (!s.Send(lines)) return false;
    }
    return s.Send(".\r\n");
}

constexpr size_t kBeyondTheCeiling = size_t{300} << 20;

TEST(Pop3HostileServers, ReplyThatNeverEndsIsGivenUpAtItsBound) {
    // Message 1's size was asked for (5000 bytes): its load stops soon after that. Message 2's was
    // not: its load stops at the ceiling. Each time the rest of the reply is left unread and the
    // session is closed.
    ScriptedPop3Server server([](Pop3Script& s) {
        LogIn(s);
        std::string line;
        while (s.NextLine(&line)) {
            if (line == "LIST 1") {
                s.Send("+OK 1 5000\r\n");
            } else if (line.rfind("RETR", 0) == 0 || line.rfind("TOP", 0) == 0) {
                if (!SendEndlessMessage(s, kBeyondTheCeiling)) return;
            } else {
                s.Send("+OK 2 10000\r\n");
            }
        }
    });
    const std::string address = server.Address();
    const ProbeResults run = RunProbe({"KSPOP3CONNECT",
                                       address,
                                       "alice",
                                       "secret",
                                       "KSPOP3SIZE",
                                       "1",
                                       "KSPOP3LOADEMAIL",
                                       "1",
                                       "KSPOP3COUNT",
                                       "KSPOP3CONNECT",
                                       address,
                                       "alice",
                                       "secret",
                                       "KSPOP3SIZE",
                                       "1",
                                       "KSPOP3LOADHEADER",
                                       "1",
                                       "KSPOP3COUNT",
                                       "KSPOP3CONNECT",
                                       address,
                                       "alice",
                                       "secret",
                                       "KSPOP3LOADEMAIL",
                                       "2",
                                       "KSPOP3COUNT"});
    EXPECT_EQ(run.results, (std::vector<std::string>{"0", "5000", "-4", "-1", "0", "5000", "-3",
                                                     "-1", "0", "-4", "-1"}));
    const std::vector<std::string> sent = {"USER alice", "PASS secret", "LIST 1", "RETR 1",
                                           "USER alice", "PASS secret", "LIST 1", "TOP 1 0",
                                           "USER alice", "PASS secret", "RETR 2"};
    EXPECT_EQ(server.Received(), sent);
}

TEST(Pop3HostileServers, AllocationFailureInTheMiddleOfAMessageClosesTheSession) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
    // 200 MiB of message in a process that may take 64 MiB more: the load fails part-way and the
    // session is closed there, as for a server that closed the connection; no QUIT is sent into
    // the rest of the reply.
    ScriptedPop3Server server([](Pop3Script& s) {
        LogIn(s);
        if (s.Expect("RETR 1")) SendEndlessMessage(s, size_t{200} << 20);
        ServeMailbox(s);
    });
    const ProbeResults run = RunProbe({"memory", "64", "KSPOP3CONNECT", server.Address(), "alice",
                                       "secret", "KSPOP3LOADEMAIL", "1", "KSPOP3DISCONNECT"});
    EXPECT_EQ(run.results, (std::vector<std::string>{"64", "0", "-4", "-1"}));
    EXPECT_EQ(server.Received(), (std::vector<std::string>{"USER alice", "PASS secret", "RETR 1"}));
}

}  // namespace
