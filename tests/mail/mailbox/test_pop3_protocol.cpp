// The POP3 client's text rules: status lines, the numbers of STAT and LIST, command texts, the
// server text of the settings and stuffed dots.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "mail/mailbox/pop3_protocol.h"

namespace {

using kestrom::Pop3Status;

// A line is Accepted when it begins with "+OK" in exactly that case, whatever follows, so "+OKAY"
// counts and "+ok" or " +OK" do not. It is Error when it begins with "-ERR" in any case, so "-err"
// and "-ErRx" count. Anything else is NotAccepted, including the empty line and the cut-off
// prefixes "+O" and "-ER".
TEST(Pop3Protocol, StatusLinesAreJudgedByTheirFirstCharacters) {
    const struct {
        const char* line;
        Pop3Status status;
    } cases[] = {
        {"+OK", Pop3Status::Accepted},
        {"+OK 2 320", Pop3Status::Accepted},
        {"+OKAY", Pop3Status::Accepted},
        {"+ok", Pop3Status::NotAccepted},
        {"+Ok ready", Pop3Status::NotAccepted},
        {"", Pop3Status::NotAccepted},
        {"+O", Pop3Status::NotAccepted},
        {" +OK", Pop3Status::NotAccepted},
        {"220 smtp.example.org ESMTP", Pop3Status::NotAccepted},
        {"-ERR no such message", Pop3Status::Error},
        {"-err", Pop3Status::Error},
        {"-ErRx", Pop3Status::Error},
        {"-ER", Pop3Status::NotAccepted},
    };
    for (const auto& c : cases) {
        // The line is quoted in the message so an empty or blank-led case can be told apart in the
        // output.
        EXPECT_EQ(kestrom::ClassifyPop3Status(c.line), c.status) << '"' << c.line << '"';
        // IsPop3Error must agree with the classification exactly, so callers may use either one.
        EXPECT_EQ(kestrom::IsPop3Error(c.line), c.status == Pop3Status::Error) << c.line;
    }
}

// Words are split at each single blank and counted from 1, with "+OK" as word 1. Two blanks
// therefore enclose an empty word, which reads as 0. The number is made of the leading digits:
// none or a minus sign give 0, and text after the digits is ignored. A fraction is rounded to
// nearest, so 7.5 gives 8 and 7.49 gives 7. Values past INT32_MAX are clamped to it, and a tab
// ends the number.
TEST(Pop3Protocol, NumbersOfStatusLines) {
    const struct {
        const char* line;
        int word;
        int32_t number;
    } cases[] = {
        {"+OK 5 1200", 2, 5},
        {"+OK 1 96", 3, 96},
        {"+OK", 2, 0},
        {"+OK ", 2, 0},
        {"+OK  5 1200", 2, 0},  // two blanks enclose an empty word
        {"+OK  5 1200", 3, 5},
        {"+OK 12abc", 2, 12},
        {"+OK abc", 2, 0},
        {"+OK -3", 2, 0},
        {"+OK 7.5", 2, 8},
        {"+OK 7.49", 2, 7},
        {"+OK 7.", 2, 7},
        {"+OK 007", 2, 7},
        {"+OK 2147483647", 2, INT32_MAX},
        {"+OK 99999999999999999999", 2, INT32_MAX},
        {"+OK 1\t2", 2, 1},
        {"+OK 1 96 more", 3, 96},
    };
    for (const auto& c : cases) {
        // The message names both the line and the word index asked for.
        EXPECT_EQ(kestrom::Pop3StatusNumber(c.line, c.word), c.number)
            << '"' << c.line << "\" word " << c.word;
    }
}

// A number of zero or more is joined to the command with a blank, while a negative one uses its
// own minus sign in that place, so DELE with -1 gives "DELE-1". INT32_MIN is written in full. The
// optional third text is appended as it is, as with TOP's " 0".
TEST(Pop3Protocol, CommandsWriteTheNumberWithABlankOrItsMinusSign) {
    EXPECT_EQ(kestrom::Pop3Command("DELE", 7), "DELE 7");
    EXPECT_EQ(kestrom::Pop3Command("DELE", 0), "DELE 0");
    EXPECT_EQ(kestrom::Pop3Command("DELE", -1), "DELE-1");
    EXPECT_EQ(kestrom::Pop3Command("LIST", INT32_MIN), "LIST-2147483648");
    EXPECT_EQ(kestrom::Pop3Command("RETR", 120), "RETR 120");
    EXPECT_EQ(kestrom::Pop3Command("TOP", 3, " 0"), "TOP 3 0");
    EXPECT_EQ(kestrom::Pop3Command("TOP", -3, " 0"), "TOP-3 0");
}

// The host is the text before the first colon. The port is read from the leading digits after it:
// none, an empty text or 0 give 0, and the session tests treat 0 as the default service. Trailing
// text is ignored ("110x" gives 110). A value over 65535 gives -1. "::2110" gives 0 because the
// text after the first colon starts with a colon. An empty host is kept.
TEST(Pop3Protocol, ServerTextGivesHostAndPort) {
    const struct {
        const char* server;
        const char* host;
        int32_t port;
    } cases[] = {
        {"mail.example.org", "mail.example.org", 0},
        {"mail.example.org:1110", "mail.example.org", 1110},
        {"127.0.0.1:995", "127.0.0.1", 995},
        {"mail.example.org:", "mail.example.org", 0},
        {"mail.example.org:pop", "mail.example.org", 0},
        {"mail.example.org:0", "mail.example.org", 0},
        {"mail.example.org:110x", "mail.example.org", 110},
        {"mail.example.org:2110:junk", "mail.example.org", 2110},
        {"mail.example.org::2110", "mail.example.org", 0},
        {"mail.example.org:65535", "mail.example.org", 65535},
        {"mail.example.org:65536", "mail.example.org", -1},
        {"mail.example.org:99999999999999", "mail.example.org", -1},
        {":110", "", 110},
    };
    for (const auto& c : cases) {
        const kestrom::Pop3ServerAddress address = kestrom::ParsePop3Server(c.server);
        EXPECT_EQ(address.host, c.host) << c.server;
        EXPECT_EQ(address.port, c.port) << c.server;
    }
}

// Only a line of exactly one dot ends a reply. Unstuffing removes one dot only when the line
// starts with two, so ".." gives "." and "...x" gives "..x". A single leading dot, or dots later
// in the line, are left as they are.
TEST(Pop3Protocol, TerminatorAndStuffedDots) {
    EXPECT_TRUE(kestrom::IsPop3Terminator("."));
    EXPECT_FALSE(kestrom::IsPop3Terminator(".."));
    EXPECT_FALSE(kestrom::IsPop3Terminator(". "));
    EXPECT_FALSE(kestrom::IsPop3Terminator(""));
    EXPECT_EQ(kestrom::UnstuffPop3Line(".."), ".");
    EXPECT_EQ(kestrom::UnstuffPop3Line("..text"), ".text");
    EXPECT_EQ(kestrom::UnstuffPop3Line("...x"), "..x");
    EXPECT_EQ(kestrom::UnstuffPop3Line(".x"), ".x");
    EXPECT_EQ(kestrom::UnstuffPop3Line("text.."), "text..");
}

}  // namespace
