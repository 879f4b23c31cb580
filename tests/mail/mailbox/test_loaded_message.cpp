// The loaded message: its line store and the boundary and part-start rules of a whole-message
// load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mail/mailbox/loaded_message.h"

namespace {

using kestrom::LineStore;
using kestrom::LoadedMessage;

std::vector<std::string> Texts(const LineStore& store) {
    std::vector<std::string> texts;
    for (int32_t k = 1; k <= store.Count(); ++k) texts.emplace_back(store.Line(k));
    return texts;
}

std::vector<int32_t> Numbers(const kestrom::LineNumbers& numbers) {
    return std::vector<int32_t>(numbers.begin(), numbers.end());
}

TEST(LineStore, NumberedFromOne) {
    LineStore store;
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.Line(0), "");
    EXPECT_EQ(store.Line(1), "");
    store.Append("first");
    store.Append("");
    store.Append(std::string("a\0b", 3));
    EXPECT_EQ(store.Count(), 3);
    EXPECT_EQ(store.Line(0), "");
    EXPECT_EQ(store.Line(1), "first");
    EXPECT_EQ(store.Line(2), "");
    EXPECT_EQ(store.Line(3), std::string_view("a\0b", 3));
    EXPECT_EQ(store.Line(4), "");
    EXPECT_EQ(store.Line(-1), "");
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.Line(1), "");
}

TEST(LineStore, KeepsNoMoreThanItsCapacity) {
    LineStore store(3);
    EXPECT_TRUE(store.Append("1"));
    EXPECT_TRUE(store.Append("2"));
    EXPECT_TRUE(store.Append("3"));
    EXPECT_FALSE(store.Append("4"));
    EXPECT_EQ(Texts(store), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(LineStore, LinesStayWhereTheyAreWhileTheStoreGrows) {
    // Views taken early must still show their text after the store has grown past many blocks:
    // the lines are never moved (or copied) again.
    LineStore store;
    store.Append("the first line");
    const std::string_view first = store.Line(1);
    const std::string long_line(600 * 1000 + 3, 'L');
    size_t bytes = 14;
    for (int i = 0; i < 100000; ++i) {
        const std::string line = "line " + std::to_string(i);
        store.Append(line);
        bytes += line.size();
    }
    store.Append(long_line);
    for (int i = 0; i < 10; ++i) store.Append("after");
    EXPECT_EQ(first.data(), store.Line(1).data());
    EXPECT_EQ(first, "the first line");
    EXPECT_EQ(store.Line(50002), "line 50000");
    EXPECT_EQ(store.Line(100002), long_line);
    EXPECT_EQ(store.Count(), 100012);
    EXPECT_EQ(store.TextBytes(), bytes + long_line.size() + 50u);
    // Memory grows with the text: once the load is done the store holds its text, a byte or two
    // of length for each line and less than a page for each block.
    store.ShrinkToFit();
    EXPECT_LT(store.AllocatedBytes(), store.TextBytes() + 2 * 100012 + 256 * 1024);
}

// Lines of every length class (the lengths take 1, 2 or 3 bytes; some lines do not fit the room
// left in their block), read back in order, at random and in interleaved runs.
TEST(LineStore, EveryLineReadsBackHoweverItIsReached) {
    std::vector<std::string> lines;
    unsigned state = 7;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        const size_t lengths[] = {0, 0, 1, 63, 64, 76, 8191, 8192, 70000};
        const size_t length = lengths[(state >> 16) % (i % 97 == 0 ? 9 : 8)];
        lines.emplace_back(length, static_cast<char>('a' + i % 26));
        if (!lines.back().empty()) lines.back()[0] = static_cast<char>(i % 251);
    }
    LineStore store;
    for (const std::string& line : lines) ASSERT_TRUE(store.Append(line));
    EXPECT_EQ(Texts(store), lines);
    EXPECT_EQ(std::vector<std::string>(store.begin(), store.end()), lines);
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        const int32_t k = static_cast<int32_t>((state >> 8) % lines.size()) + 1;
        ASSERT_EQ(store.Line(k), lines[static_cast<size_t>(k) - 1]) << k;
    }
    // Three readers walking the lines side by side, as the body and attachment scans do.
    for (int32_t k = 1; k + 2 * 5000 <= store.Count(); ++k) {
        ASSERT_EQ(store.Line(k), lines[static_cast<size_t>(k) - 1]);
        ASSERT_EQ(store.Line(k + 5000), lines[static_cast<size_t>(k) + 4999]);
        ASSERT_EQ(store.Line(k + 10000), lines[static_cast<size_t>(k) + 9999]);
    }
}

TEST(LineStore, LinesWrittenInPlace) {
    // A reader writes bytes into the room after the last line, in pieces that do not follow the
    // lines, and makes lines of them; bytes written but not yet a line are carried over when the
    // room has to move to a new block.
    std::vector<std::string> expected;
    std::string stream;
    for (int i = 0; i < 3000; ++i) {
        expected.emplace_back(static_cast<size_t>(i % 7 == 0 ? 0 : 100 + i % 50), 'x');
        expected.back() += std::to_string(i);
        stream += expected.back() + "\n";
    }
    LineStore store;
    size_t pending = 0;
    for (size_t at = 0; at < stream.size(); at += 37) {
        const std::string_view piece = std::string_view(stream).substr(at, 37);
        char* room = store.TailSpace(pending + piece.size(), pending);
        std::memcpy(room + pending, piece.data(), piece.size());
        pending += piece.size();
        for (size_t lf; (lf = std::string_view(room, pending).find('\n')) != std::string::npos;) {
            ASSERT_TRUE(store.CommitTail(lf));
            // The bytes after the line's end stay where they were written: close the gap.
            std::memmove(room + lf, room + lf + 1, pending - lf - 1);
            room += lf;
            pending -= lf + 1;
        }
    }
    // A line can also be given as a view into the room, here one byte past its start.
    char* room = store.TailSpace(4);
    std::memcpy(room, ".abc", 4);
    ASSERT_TRUE(store.Append(std::string_view(room + 1, 3)));
    expected.emplace_back("abc");
    EXPECT_EQ(Texts(store), expected);
}

struct ScanCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> boundaries;
    std::vector<int32_t> part_starts;
};

TEST(LoadedMessage, BoundariesAndPartStartsOfAWholeMessage) {
    const ScanCase cases[] = {
        {"NotMultipart", {"Content-Type: text/plain", "", "--x"}, {}, {}},
        {"QuotedBoundary",
         {"Content-Type: multipart/mixed; boundary=\"b1\"", "", "--b1", "text", "--b1", "x",
          "--b1--"},
         {"b1"},
         {3, 5}},
        {"UnquotedBoundary", {"content-type: multipart/mixed; BOUNDARY=Ab", "--Ab"}, {"Ab"}, {2}},
        {"BoundaryCaseSensitive",
         {"Content-Type: m; boundary=Ab", "--ab", "--AB", "--Ab"},
         {"Ab"},
         {4}},
        {"FoldedBoundaryNotFound",
         {"Content-Type: multipart/mixed;", " boundary=\"b1\"", "--b1"},
         {},
         {}},
        {"ParameterAfterBoundaryKept",
         {"Content-Type: multipart/mixed; boundary=\"b1\"; charset=x", "--b1"},
         {"b1\"; charset=x"},
         {}},
        {"AllQuotesAtBothEndsRemoved", {"Content-Type: m; boundary=\"\"b\"\"", "--b"}, {"b"}, {2}},
        {"FieldNameMustStartTheLine",
         {" Content-Type: m; boundary=b", "X-Content-Type: boundary=c", "--b"},
         {},
         {}},
        {"DelimiterBeforeItsBoundaryIsNoPartStart",
         {"--b", "Content-Type: m; boundary=b", "--b"},
         {"b"},
         {3}},
        {"Nested",
         {"Content-Type: multipart/mixed; boundary=\"outer\"", "", "--outer",
          "Content-Type: multipart/alternative; boundary=\"inner\"", "", "--inner",
          "Content-Type: text/plain", "", "plain", "--inner", "Content-Type: text/html", "", "<p>",
          "--inner--", "--outer", "Content-Type: application/pdf", "", "JVBER", "--outer--"},
         {"outer", "inner"},
         {3, 6, 10, 15}},
        {"TrailingBlankIsNotTheBoundary",
         {"Content-Type: m; boundary=b", "--b ", "--b"},
         {"b"},
         {3}},
    };
    for (const ScanCase& c : cases) {
        LoadedMessage message;
        for (const std::string& line : c.lines) ASSERT_TRUE(message.AppendMessageLine(line));
        EXPECT_EQ(Texts(message.message_lines), c.lines) << c.name;
        EXPECT_EQ(Texts(message.boundaries), c.boundaries) << c.name;
        EXPECT_EQ(Numbers(message.part_starts), c.part_starts) << c.name;
    }
}

TEST(LoadedMessage, ClearMessageKeepsTheHeaderLines) {
    LoadedMessage message;
    message.header_lines.Append("Subject: kept");
    message.AppendMessageLine("Content-Type: m; boundary=b");
    message.AppendMessageLine("--b");
    message.attachment_names.Append("a.pdf");
    message.ClearMessage();
    EXPECT_EQ(message.header_lines.Count(), 1);
    EXPECT_EQ(message.message_lines.Count(), 0);
    EXPECT_EQ(message.boundaries.Count(), 0);
    EXPECT_EQ(message.part_starts.Count(), 0);
    EXPECT_EQ(message.attachment_names.Count(), 0);
    // The boundary is forgotten with its list: a delimiter line opens no part now.
    message.AppendMessageLine("--b");
    EXPECT_EQ(message.part_starts.Count(), 0);
    message.Clear();
    EXPECT_EQ(message.header_lines.Count(), 0);
    EXPECT_EQ(message.header_lines.Capacity(), kestrom::kHeaderLineCapacity);
}

}  // namespace
