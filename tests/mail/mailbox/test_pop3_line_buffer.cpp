// The POP3 line reader's buffer: the same bytes fed whole and in every chunk size give the same
// lines; CRs are dropped wherever they stand; long lines are cut at the line limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/mailbox/pop3_line_buffer.h"

namespace {

using namespace std::string_literals;

// Feeds `bytes` in chunks of `chunk` bytes and collects the complete lines, then what is left.
std::vector<std::string> Lines(const std::string& bytes, size_t chunk, size_t max_line,
                               std::string* partial = nullptr) {
    kestrom::Pop3LineBuffer buffer(max_line);
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        buffer.Append(std::string_view(bytes).substr(at, chunk));
        while (auto line = buffer.TakeLine()) lines.emplace_back(*line);
    }
    const std::string_view rest = buffer.TakePartial();
    if (partial) *partial = std::string(rest);
    return lines;
}

struct LineCase {
    const char* name;
    std::string bytes;
    size_t max_line;
    std::vector<std::string> lines;
    std::string partial;
};

TEST(Pop3LineBuffer, TableOfByteStreams) {
    const LineCase cases[] = {
        {"CrLf", "+OK ready\r\nline\r\n", 100, {"+OK ready", "line"}, ""},
        {"LfOnly", "a\nb\n", 100, {"a", "b"}, ""},
        {"EmptyLines", "\r\n\n\r\n", 100, {"", "", ""}, ""},
        {"CrInsideDropped", "a\rb\r\r\nc\r", 100, {"ab"}, "c"},
        {"CrOnlyNoLine", "\r\r\r", 100, {}, ""},
        {"PartialKept", "abc", 100, {}, "abc"},
        {"ZeroBytesKept", "a\0b\n"s, 100, {"a\0b"s}, ""},
        {"ExactlyLimit", "abcd\r\nef\n", 4, {"abcd", "ef"}, ""},
        {"OverLimitCut", "abcdefghij\n", 4, {"abcd", "efgh", "ij"}, ""},
        {"TwiceLimitThenLf", "abcdefgh\r\n", 4, {"abcd", "efgh"}, ""},
        {"LimitThenCrsThenText", "abcd\r\r\refg\n", 4, {"abcd", "efg"}, ""},
        {"CrsDoNotCountTowardsLimit", "a\rb\rc\rd\n", 4, {"abcd"}, ""},
        {"LimitPartial", "abcdef", 4, {"abcd"}, "ef"},
        {"LimitReachedAtEndStaysPartial", "abcd", 4, {}, "abcd"},
        {"DotLinesUntouched", "..x\r\n.\r\n", 100, {"..x", "."}, ""},
    };
    for (const LineCase& c : cases) {
        for (size_t chunk = 1; chunk <= c.bytes.size(); ++chunk) {
            std::string partial;
            EXPECT_EQ(Lines(c.bytes, chunk, c.max_line, &partial), c.lines)
                << c.name << " in chunks of " << chunk;
            EXPECT_EQ(partial, c.partial) << c.name << " in chunks of " << chunk;
        }
    }
}

TEST(Pop3LineBuffer, LineOverTheSessionLimitArrivesAsTwoLines) {
    const std::string long_line(kestrom::kMaxPop3Line + 10, 'x');
    const std::vector<std::string> lines =
        Lines(long_line + "\r\nnext\r\n", 65536, kestrom::kMaxPop3Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(kestrom::kMaxPop3Line, 'x'));
    EXPECT_EQ(lines[1], std::string(10, 'x'));
    EXPECT_EQ(lines[2], "next");
}

TEST(Pop3LineBuffer, PartialLineThenRestArrivesAsTwoLines) {
    kestrom::Pop3LineBuffer buffer;
    buffer.Append("+OK wai");
    EXPECT_FALSE(buffer.TakeLine());
    EXPECT_EQ(buffer.TakePartial(), "+OK wai");
    EXPECT_TRUE(buffer.Empty());
    buffer.Append("ting\r\n");
    EXPECT_EQ(buffer.TakeLine(), "ting");
    EXPECT_FALSE(buffer.TakeLine());
    EXPECT_EQ(buffer.TakePartial(), "");
}

TEST(Pop3LineBuffer, ReceivingIntoTheBufferKeepsPendingBytes) {
    kestrom::Pop3LineBuffer buffer;
    std::string expected;
    std::vector<std::string> lines;
    // Many receives of odd sizes; the pending part of a line must survive each move to the front.
    for (int i = 0; i < 2000; ++i) {
        const std::string line = "line " + std::to_string(i) + std::string(i % 97, 'y');
        const std::string bytes = line + "\r\n";
        for (size_t at = 0; at < bytes.size(); at += 7) {
            const std::string_view piece = std::string_view(bytes).substr(at, 7);
            char* space = buffer.ReceiveSpace(65536);
            std::copy(piece.begin(), piece.end(), space);
            buffer.Commit(piece.size());
            while (auto taken = buffer.TakeLine()) lines.emplace_back(*taken);
        }
        EXPECT_EQ(lines.back(), line);
    }
    EXPECT_EQ(lines.size(), 2000u);
}

}  // namespace
