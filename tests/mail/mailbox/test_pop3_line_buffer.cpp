// The POP3 line reader's buffer: the same bytes fed whole and in every chunk size give the same
// lines; CRs are dropped wherever they stand; long lines are cut at the line limit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mail/mailbox/line_store.h"
#include "mail/mailbox/pop3_line_buffer.h"

namespace {

using namespace std::string_literals;

// Where the buffer keeps its bytes while the lines are taken: its own memory, or the room of a
// line store that gets every line, or every second line (a line not appended, such as a reply's
// terminator, is left behind in the room).
enum class Into { OwnMemory, StoreEveryLine, StoreEverySecondLine };

// Feeds `bytes` in chunks of `chunk` bytes and collects the complete lines, then what is left,
// and what the store got.
std::vector<std::string> Lines(const std::string& bytes, size_t chunk, size_t max_line,
                               std::string* partial = nullptr, Into into = Into::OwnMemory,
                               std::vector<std::string>* stored = nullptr) {
    kestrom::Pop3LineBuffer buffer(max_line);
    kestrom::LineStore store;
    std::optional<kestrom::Pop3LineBuffer::ReceiveIntoStore> receiving;
    if (into != Into::OwnMemory) receiving.emplace(buffer, store);
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        buffer.Append(std::string_view(bytes).substr(at, chunk));
        while (auto line = buffer.TakeLine()) {
            lines.emplace_back(*line);
            if (into == Into::StoreEveryLine ||
                (into == Into::StoreEverySecondLine && lines.size() % 2 == 1)) {
                EXPECT_TRUE(store.Append(*line));
            }
        }
    }
    const std::string_view rest = buffer.TakePartial();
    if (partial) *partial = std::string(rest);
    receiving.reset();
    if (stored) stored->assign(store.begin(), store.end());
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
        for (const Into into :
             {Into::OwnMemory, Into::StoreEveryLine, Into::StoreEverySecondLine}) {
            std::vector<std::string> expected_stored;
            for (size_t i = 0; i < c.lines.size(); ++i) {
                if (into == Into::StoreEveryLine ||
                    (into == Into::StoreEverySecondLine && i % 2 == 0))
                    expected_stored.push_back(c.lines[i]);
            }
            for (size_t chunk = 1; chunk <= c.bytes.size(); ++chunk) {
                const std::string where = std::string(c.name) + " in chunks of " +
                                          std::to_string(chunk) + ", mode " +
                                          std::to_string(static_cast<int>(into));
                std::string partial;
                std::vector<std::string> stored;
                EXPECT_EQ(Lines(c.bytes, chunk, c.max_line, &partial, into, &stored), c.lines)
                    << where;
                EXPECT_EQ(partial, c.partial) << where;
                EXPECT_EQ(stored, expected_stored) << where;
            }
        }
    }
}

TEST(Pop3LineBuffer, AReplyIsReceivedWhereItsLinesStay) {
    kestrom::Pop3LineBuffer buffer;
    // The status line came with the start of the message.
    buffer.Append("+OK 30 octets\r\nSubject: x\r\n\r\n..dot");
    EXPECT_EQ(buffer.TakeLine(), "+OK 30 octets");
    kestrom::LineStore store;
    {
        const kestrom::Pop3LineBuffer::ReceiveIntoStore into(buffer, store);
        while (auto line = buffer.TakeLine()) store.Append(*line);
        // A receive lands in the store's room, where the line then stays: no copy of its own.
        char* const received = buffer.ReceiveSpace(kestrom::kMaxPop3Line);
        const std::string_view rest = "ted\r\nbody line\r\n.\r\n+OK next";
        std::copy(rest.begin(), rest.end(), received);
        buffer.Commit(rest.size());
        const auto stuffed = buffer.TakeLine();
        ASSERT_TRUE(stuffed);
        EXPECT_EQ(*stuffed, "..dotted");
        store.Append(stuffed->substr(1));  // without its stuffed dot
        const auto body = buffer.TakeLine();
        ASSERT_TRUE(body);
        EXPECT_GE(body->data(), received);
        EXPECT_LT(body->data(), received + rest.size());
        store.Append(*body);
        EXPECT_GE(store.Line(store.Count()).data(), store.Line(1).data());
        EXPECT_LT(store.Line(store.Count()).data(), received + rest.size());
        EXPECT_EQ(buffer.TakeLine(), ".");  // the terminator, not stored
    }
    EXPECT_EQ(std::vector<std::string>(store.begin(), store.end()),
              (std::vector<std::string>{"Subject: x", "", ".dotted", "body line"}));
    // What came after the reply is back in the buffer's own memory.
    EXPECT_FALSE(buffer.Empty());
    EXPECT_FALSE(buffer.TakeLine());
    EXPECT_EQ(buffer.TakePartial(), "+OK next");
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
    for (const bool into_store : {false, true}) {
        kestrom::Pop3LineBuffer buffer;
        kestrom::LineStore store;
        std::optional<kestrom::Pop3LineBuffer::ReceiveIntoStore> receiving;
        if (into_store) receiving.emplace(buffer, store);
        std::vector<std::string> lines;
        // Many receives of odd sizes; the pending part of a line must survive each move to the
        // front.
        for (int i = 0; i < 2000; ++i) {
            const std::string line = "line " + std::to_string(i) + std::string(i % 97, 'y');
            const std::string bytes = line + "\r\n";
            for (size_t at = 0; at < bytes.size(); at += 7) {
                const std::string_view piece = std::string_view(bytes).substr(at, 7);
                char* space = buffer.ReceiveSpace(65536);
                std::copy(piece.begin(), piece.end(), space);
                buffer.Commit(piece.size());
                while (auto taken = buffer.TakeLine()) {
                    lines.emplace_back(*taken);
                    if (into_store) store.Append(*taken);
                }
            }
            EXPECT_EQ(lines.back(), line);
        }
        EXPECT_EQ(lines.size(), 2000u);
        receiving.reset();
        if (into_store) {
            EXPECT_EQ(std::vector<std::string>(store.begin(), store.end()), lines);
        }
    }
}

}  // namespace
