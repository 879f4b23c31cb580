// The mail-list record reader against a table of grammar cases. Every case is read whole, byte by
// byte and in uneven pieces (empty ones included), and must give the same records each time and
// the same as the plain oracle reading of the grammar.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "mail/lists/mail_list_reader.h"
#include "tests/mail/lists/mail_list_reference.h"

namespace kestrom {
namespace {

using testing::MailListFields;
using testing::ReadMailListInPieces;
using testing::ReferenceReadMailList;

// One grammar case: the name used for its test, the bytes to read, and the records every reading
// must give.
struct GrammarCase {
    const char* name;
    std::string data;
    std::vector<MailListFields> records;
};
// Test names show the case name, not the bytes of the case.
inline void PrintTo(const GrammarCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// Fields left out are empty, so a record read from a short or cut line can be written with just
// its leading fields.
MailListFields Rec(std::string a = "", std::string b = "", std::string c = "", std::string d = "",
                   std::string e = "", std::string f = "", std::string g = "") {
    return {a, b, c, d, e, f, g};
}

// A record as the writer produces it: all seven fields quoted, ending in CR LF.
const std::string kLine =
    "\"a@x.com\",\"b@y.com\",\"c@z.com\",\"d@w.com\",\"Subject\",\"Body\",\"/tmp/f.pdf\"\r\n";
const MailListFields kLineRec =
    Rec("a@x.com", "b@y.com", "c@z.com", "d@w.com", "Subject", "Body", "/tmp/f.pdf");

// A quote inside quoted text ends the field early. In QuoteInTextShiftsLaterFields the field "say
// " closes at the quote before hi, the text up to the comma, hi" now", is read unquoted, and att
// spills into a second record. An LF alone does not end unquoted text and is dropped, so g LF h
// reads as gh. A 1500-byte sender is cut to 1024 bytes, but all of it is consumed, so the next
// field stays second.
std::vector<GrammarCase> Cases() {
    using namespace std::string_literals;
    // The s literals keep the bytes after an embedded zero; a string built from a plain char
    // pointer would stop at the zero.
    return {
        {"EmptyData", "", {}},
        {"OneWrittenRecord", kLine, {kLineRec}},
        {"TwoWrittenRecords", kLine + kLine, {kLineRec, kLineRec}},
        {"EmptyQuotedFields", "\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n", {Rec()}},
        {"CommasLineBreaksTabsInQuotedText",
         "\"a\",\"b\",\"c,d\",\"e\r\nf\",\"g\th\",\"line1\r\nline2\n\",\"x;y\"\r\n",
         {Rec("a", "b", "c,d", "e\r\nf", "g\th", "line1\r\nline2\n", "x;y")}},
        {"QuoteInTextShiftsLaterFields",
         "\"a\",\"b\",\"\",\"\",\"say \"hi\" now\",\"body\",\"att\"\r\n",
         {Rec("a", "b", "", "", "say ", "hi\" now\"", "body"), Rec("att")}},
        {"ShortLineTakesFieldsFromNextLine",
         "\"a\",\"b\",\"c\"\r\n\"d\",\"e\",\"f\",\"g\"\r\n\"h\",\"i\"\r\n",
         {Rec("a", "b", "c", "d", "e", "f", "g"), Rec("h", "i")}},
        {"LongLineGivesExtraFieldsToNextRecord",
         "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\"\r\n\"9\"\r\n",
         {Rec("1", "2", "3", "4", "5", "6", "7"), Rec("8", "9")}},
        {"LfLineEndsAfterQuotedFields",
         "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"\n\"h\",\"i\",\"j\",\"k\",\"l\",\"m\",\"n\"\n",
         {Rec("a", "b", "c", "d", "e", "f", "g"), Rec("h", "i", "j", "k", "l", "m", "n")}},
        {"LfLineEndsRunUnquotedLastFieldOn",
         "a,b,c,d,e,f,g\nh,i,j,k,l,m,n\n",
         {Rec("a", "b", "c", "d", "e", "f", "gh"), Rec("i", "j", "k", "l", "m", "n")}},
        {"CrAloneSeparatesLikeCrLf",
         "a,b\rc,d,e,f,g\r\"h\"\r\"i\"\r",
         {Rec("a", "b", "c", "d", "e", "f", "g"), Rec("h", "i")}},
        {"CrFollowedByOtherByte", "\"a\"\r\"b\"\r\n", {Rec("a", "b")}},
        {"BlankLineIsOneEmptyField",
         kLine + "\r\n" + kLine,
         {kLineRec, Rec("", "a@x.com", "b@y.com", "c@z.com", "d@w.com", "Subject", "Body"),
          Rec("/tmp/f.pdf")}},
        {"TrailingEmptyLineYieldsEmptyRecord", kLine + "\r\n", {kLineRec, Rec()}},
        {"TrailingBlanksYieldEmptyRecord", kLine + "   ", {kLineRec, Rec()}},
        {"CtrlZWhereRecordBeginsEndsData", kLine + "\x1a" + kLine, {kLineRec}},
        {"CtrlZAfterBlanksEndsData", kLine + "  \x1a" + kLine, {kLineRec, Rec()}},
        {"CtrlZInUnquotedFieldEndsRecordAndData",
         "a,b,c\x1a"
         "d,e\r\n" +
             kLine,
         {Rec("a", "b", "c")}},
        {"CtrlZInQuotedFieldIsText",
         "\"a\x1a"
         "b\",\"c\"\r\n",
         {Rec("a\x1a"
              "b",
              "c")}},
        {"CtrlZAfterQuotedFieldEndsRecordAndData", "\"a\"\x1a\"b\"", {Rec("a")}},
        {"DataEndsMidRecord", "\"a\",\"b\"", {Rec("a", "b")}},
        {"DataEndsInsideQuotes", "\"a\",\"bc", {Rec("a", "bc")}},
        {"DataEndsAfterComma", "\"a\",", {Rec("a")}},
        {"UnquotedLosesLeadingBlanksTabsLfsKeepsTrailingBlanksAndQuotes",
         "   x\ty\n \"z\"  ,\"w\"",
         {Rec("xy \"z\"  ", "w")}},
        {"ByteOrderMarkMakesFieldUnquoted",
         "\xEF\xBB\xBF\"a\",\"b\"",
         {Rec("\xEF\xBB\xBF\"a\"", "b")}},
        {"LeadingTabMakesFieldUnquoted", "\t\"a\",\"b\"", {Rec("\"a\"", "b")}},
        {"LettersAfterClosingQuoteStartNextField", "\"abc\"def,\"x\"", {Rec("abc", "def", "x")}},
        {"SeparatorSkipsBlanksTabsLfs", "\"a\" \t\n , \"b\"  \t\r\n\"c\"", {Rec("a", "b", "c")}},
        {"CrLfBeforeCommaLeavesEmptyField", "\"a\"\r\n,\"b\"", {Rec("a", "", "b")}},
        {"UnquotedEmptyBetweenCommas", ",,x,,", {Rec("", "", "x", "", "")}},
        {"ZeroByteEndsQuotedText", "\"ab\0cd\",\"e\""s, {Rec("ab", "e")}},
        {"ZeroByteEndsUnquotedText", "ab\0cd,e"s, {Rec("ab", "e")}},
        {"ZeroByteFirst", "\"\0x\",\"e\""s, {Rec("", "e")}},
        {"OverlongSenderKeepsCapacityNextFieldInPlace",
         "\"" + Repeat('s', 1500) + "\",\"to@x.com\"\r\n",
         {Rec(Repeat('s', 1024), "to@x.com")}},
        {"OverlongUnquotedSender",
         Repeat('s', 1500) + ",to@x.com",
         {Rec(Repeat('s', 1024), "to@x.com")}},
        {"FieldAtExactCapacity",
         "\"" + Repeat('s', 1024) + "\",\"t\"",
         {Rec(Repeat('s', 1024), "t")}},
        {"OverlongBodyAndAttachments",
         ",,,,,\"" + Repeat('b', 40000) + "\",\"" + Repeat('a', 20000) + "\",\"next\"",
         {Rec("", "", "", "", "", Repeat('b', 32768), Repeat('a', 16384)), Rec("next")}},
        {"ZeroAfterCapacityChangesNothing",
         "\"" + Repeat('s', 1100) + std::string(1, '\0') + "\",\"t\"",
         {Rec(Repeat('s', 1024), "t")}},
    };
}

class MailListGrammar : public ::testing::TestWithParam<GrammarCase> {};

// An empty size list hands all the data as one piece, and {1} hands one byte at a time. The list
// {3, 0, 7, 1, 16384} cycles and includes an empty piece, so pieces end at varying offsets. The
// oracle check keeps the table and the plain reading in agreement.
TEST_P(MailListGrammar, ReadsTheSameRecordsForEverySplit) {
    const GrammarCase& c = GetParam();
    EXPECT_EQ(ReadMailListInPieces(c.data, {}), c.records) << "read whole";
    EXPECT_EQ(ReadMailListInPieces(c.data, {1}), c.records) << "read byte by byte";
    EXPECT_EQ(ReadMailListInPieces(c.data, {3, 0, 7, 1, 16384}), c.records) << "read in pieces";
    EXPECT_EQ(ReferenceReadMailList(c.data), c.records) << "oracle";
}

// Test names come from the case names; GoogleTest accepts only letters, digits and underscores
// there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, MailListGrammar, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A CR at the very end of one piece and its LF at the start of the next must still be taken as
// one line end, not as a line end and an empty field.
TEST(MailListReader, CrLfSplitAcrossPieces) {
    const std::string data = "\"a\"\r\n\"b\"";
    // Every cut from 0 to the full size is tried, with the remainder handed next. At cut 4 the
    // first piece ends with the CR and the second starts with the LF; at cut 0 the first piece is
    // empty.
    for (std::size_t cut = 0; cut <= data.size(); ++cut) {
        EXPECT_EQ(ReadMailListInPieces(data, {cut, data.size()}), std::vector{Rec("a", "b")})
            << "cut at " << cut;
    }
}

// Once the reader has reported Ended, later calls keep returning Ended and consume nothing, even
// when handed a full record.
TEST(MailListReader, EndedStaysEnded) {
    MailListReader reader;
    const char* cursor = nullptr;
    // cursor serves as both ends here: an empty range with no data after it.
    EXPECT_EQ(reader.Next(cursor, cursor, true), MailListReader::Step::Ended);
    const std::string more = kLine;
    const char* p = more.data();
    EXPECT_EQ(reader.Next(p, more.data() + more.size(), true), MailListReader::Step::Ended);
    // The cursor is untouched, so no byte of the second record was taken.
    EXPECT_EQ(p, more.data());
}

}  // namespace
}  // namespace kestrom
