// The loaded message: its line store and the boundary and part-start rules of a whole-message
// load.
#include <gtest/gtest.h>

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
    const std::string long_line(LineStore::kBlockSize * 2 + 3, 'L');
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
    // Memory grows with the text: the blocks hold at most one block's slack beyond each line
    // that did not fit, and the index at most twice its lines.
    EXPECT_LT(store.AllocatedBytes(), store.TextBytes() + 2 * LineStore::kBlockSize +
                                          2 * 100012 * sizeof(std::string_view) +
                                          (store.TextBytes() / LineStore::kBlockSize + 1) * 64);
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
