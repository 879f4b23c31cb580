// The line text driver over real files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tables/table_errors.h"
#include "tables/text_file.h"
#include "tests/support/tables_scratch.h"

namespace {

#pragma pack(push, 1)
// Checks TextFile, which reads lines.txt as 8-byte records laid out by LINE_RECORD and described
// by LINE_FIELDS and LINE_DEF. Lines are cut or blank-padded to 8 bytes, read forward only with
// Set and Next, and can be read again by Position. WriteFile writes lines.txt by its relative
// name, so each test makes a ScratchFolder first and relies on it being the current directory.
// ReadLines reads from the start until Next fails and expects that failure to be
// RecordNotAvailErr, the normal end, rather than any other error.
struct LINE_RECORD {
    char text[8];
};
#pragma pack(pop)
inline constexpr tables::FieldDef LINE_FIELDS[] = {
    {"LIN:TEXT", tables::FieldType::String, 0, 8, 0}};
// The record length 8 here and the field's 8 must match sizeof(LINE_RECORD), which is its 8 bytes
// of text.
inline constexpr tables::TableDef LINE_DEF{"LINES", "LIN",       "lines.txt", tables::Driver::Text,
                                           8,       LINE_FIELDS, {},          {}};

void WriteFile(const std::string& bytes) {
    std::ofstream("lines.txt", std::ios::binary) << bytes;
}

std::vector<std::string> ReadLines(tables::TextFile& file, LINE_RECORD& rec) {
    std::vector<std::string> lines;
    file.Set();
    while (file.Next()) lines.emplace_back(rec.text, sizeof rec.text);
    EXPECT_EQ(tables::ErrorCode(), tables::RecordNotAvailErr);
    return lines;
}

TEST(TextFile, LinesBecomeBlankPaddedRecords) {
    tables_test::ScratchFolder folder;
    LINE_RECORD rec{};
    tables::TextFile file(LINE_DEF, &rec);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // "0123456789ABC" keeps its first 8 bytes, "01234567", and the rest, "89ABC", is skipped, so
    // the next record is "next"; only the CR of a CR LF end is dropped.
    const std::vector<Case> cases = {
        {"LF and CR LF ends", "one\r\ntwo\nthree\n", {"one     ", "two     ", "three   "}},
        {"last line without an end", "a\nb", {"a       ", "b       "}},
        {"long line cut, its rest skipped", "0123456789ABC\nnext\n", {"01234567", "next    "}},
        {"empty lines are records", "\n\nx\n", {"        ", "        ", "x       "}},
        {"a CR inside a line is kept", "a\rb\n", {"a\rb     "}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.bytes);
        ASSERT_TRUE(file.Open());
        EXPECT_EQ(ReadLines(file, rec), c.lines);
        EXPECT_EQ(file.Records(), static_cast<int64_t>(c.lines.size()));
        file.Close();
    }
}

// A text field's value is its text without the blanks that pad it, however many (the driver's
// line field is mostly blanks).
TEST(TextFile, FieldValueDropsTheTrailingBlanksOnly) {
    // Value keeps leading and inner blanks and drops only the trailing ones: text 3 with blanks 2
    // stores "  x  " and must give back "  x"; text 0 gives an all-blank field whose value is
    // empty.
    for (size_t text = 0; text <= 20; ++text) {
        for (size_t blanks = 0; text + blanks <= 24; ++blanks) {
            tables::String<24> field;
            const std::string value = text == 0 ? "" : std::string(text - 1, ' ') + "x";
            field = value + std::string(blanks, ' ');
            EXPECT_EQ(field.Value(), value) << text << " " << blanks;
        }
    }
    tables::String<16> field;
    field = "a b  c";
    EXPECT_EQ(field.Value(), "a b  c");
    field = std::string(16, ' ');
    EXPECT_EQ(field.Value(), "");
}

TEST(TextFile, PositionsReadALineAgainWithoutMovingTheSequence) {
    tables_test::ScratchFolder folder;
    LINE_RECORD rec{};
    tables::TextFile file(LINE_DEF, &rec);
    WriteFile("first\nsecond\nthird\n");
    ASSERT_TRUE(file.Open());
    file.Set();
    ASSERT_TRUE(file.Next());
    ASSERT_TRUE(file.Next());
    const tables::Position second = file.Pointer();
    // Get by position reloads the second line, yet the following Next still gives the third, so
    // Get does not move the sequence.
    ASSERT_TRUE(file.Get(second));
    EXPECT_EQ(std::string(rec.text, 6), "second");
    ASSERT_TRUE(file.Next());
    EXPECT_EQ(std::string(rec.text, 5), "third");
    EXPECT_FALSE(file.Previous());
    EXPECT_EQ(tables::ErrorCode(), tables::NotSupportedErr);
    EXPECT_FALSE(file.Add());
    EXPECT_TRUE(file.Send("QUICKSCAN=on"));
}

TEST(TextFile, MissingFileIsCreatedEmptyOnRequest) {
    tables_test::ScratchFolder folder;
    LINE_RECORD rec{};
    tables::TextFile file(LINE_DEF, &rec);
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(tables::ErrorCode(), tables::FileNotFoundErr);
    ASSERT_TRUE(file.Create());
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.Records(), 0);
}

TEST(TextFile, SharingModesConflictAsDenyWriteAndDenyAll) {
    tables_test::ScratchFolder folder;
    WriteFile("x\n");
    LINE_RECORD rec1{}, rec2{};
    tables::TextFile a(LINE_DEF, &rec1);
    tables::TextFile b(LINE_DEF, &rec2);
    ASSERT_TRUE(a.Open(tables::ReadWriteDenyWrite));
    EXPECT_TRUE(b.Open(tables::ReadWriteDenyWrite));  // two readers that deny writing agree
    b.Close();
    // After b closes, a still has the file open, so b's open with 0x12 is refused; once a closes,
    // b's open succeeds, and then a's own open is refused.
    EXPECT_FALSE(b.Open(0x12));  // deny all while another has it open
    EXPECT_EQ(tables::ErrorCode(), tables::AccessDeniedErr);
    a.Close();
    EXPECT_TRUE(b.Open(0x12));
    EXPECT_FALSE(a.Open(tables::ReadWriteDenyWrite));
}

}  // namespace
