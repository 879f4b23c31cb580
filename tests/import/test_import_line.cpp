// The import line splitter and the number fields, as pure functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_line.h"

namespace {

using loadmere::ImportFields;
using loadmere::SplitImportLine;

struct SplitCase {
    const char* name;
    std::string line;
    char delimiter;
    std::vector<std::string> fields;  // the first fields; the rest must be empty
};

std::ostream& operator<<(std::ostream& out, const SplitCase& c) {
    return out << c.name;
}

class SplitLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLine, GivesTheFieldsInOrder) {
    const SplitCase& c = GetParam();
    const ImportFields fields = SplitImportLine(c.line, c.delimiter);
    for (size_t f = 0; f < loadmere::kImportFieldCount; ++f) {
        const std::string expected = f < c.fields.size() ? c.fields[f] : "";
        EXPECT_EQ(fields[f], expected) << "field " << f + 1;
        // Every field is a piece of the line itself.
        if (!fields[f].empty()) {
            EXPECT_GE(fields[f].data(), c.line.data());
            EXPECT_LE(fields[f].data() + fields[f].size(), c.line.data() + c.line.size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLine,
    ::testing::Values(
        SplitCase{"example_comma",
                  "Acme Tools,John,Smith,12 Main St,,Springfield,IL,501,100.50,Jane Doe,,,sales,",
                  ',',
                  {"Acme Tools", "John", "Smith", "12 Main St", "", "Springfield", "IL", "501",
                   "100.50", "Jane Doe", "", "", "sales"}},
        SplitCase{"example_pipe",
                  "Acme Tools|John|Smith|12 Main St||Springfield|IL|501|100.50|Jane Doe|||sales|",
                  '|',
                  {"Acme Tools", "John", "Smith", "12 Main St", "", "Springfield", "IL", "501",
                   "100.50", "Jane Doe", "", "", "sales"}},
        // The comma line read with the pipe has no delimiter at all: one field of all of it.
        SplitCase{
            "comma_line_with_pipe", "Acme Tools,John,Smith,", '|', {"Acme Tools,John,Smith,"}},
        SplitCase{"leading_delimiter", ",John,Smith,", ',', {"", "John", "Smith"}},
        SplitCase{
            "comma_in_company", "Acme, Inc.,John,Smith,", ',', {"Acme", " Inc.", "John", "Smith"}},
        SplitCase{"blanks_kept", " a , b ,", ',', {" a ", " b "}},
        SplitCase{"text_after_thirteenth_ignored",
                  "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,",
                  ',',
                  {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}},
        SplitCase{
            "last_field_without_delimiter",
            "1,2,3,4,5,6,7,8,9,10,11,12,mail@example.com",
            ',',
            {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "mail@example.com"}},
        SplitCase{"short_line_rest_into_open_field", "Acme,John", ',', {"Acme", "John"}},
        SplitCase{"short_line_ending_with_delimiter", "Acme,John,", ',', {"Acme", "John"}},
        SplitCase{"empty_line", "", ',', {}},
        SplitCase{"only_delimiters", ",,,,,,,,,,,,,,,,", ',', {}},
        SplitCase{"single_delimiter", ",", ',', {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitLine, ShortLineInABufferOfItsOwnSizeIsReadWithinIt) {
    // A heap block of exactly the line's size: a read past it is caught by the sanitizers.
    const std::string text = "Acme,John,Smith";
    std::vector<char> block(text.begin(), text.end());
    const ImportFields fields = SplitImportLine({block.data(), block.size()}, ',');
    EXPECT_EQ(fields[2], "Smith");
    EXPECT_TRUE(fields[3].empty());
}

TEST(ImportDelimiter, PipeForPCommaOtherwise) {
    EXPECT_EQ(loadmere::ImportDelimiter('P'), '|');
    EXPECT_EQ(loadmere::ImportDelimiter('C'), ',');
    EXPECT_EQ(loadmere::ImportDelimiter(' '), ',');
}

struct NumberCase {
    const char* name;
    const char* text;
    double value;
};

std::ostream& operator<<(std::ostream& out, const NumberCase& c) {
    return out << c.name;
}

class ImportNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ImportNumber, ReadsPlainDecimalsOnly) {
    EXPECT_DOUBLE_EQ(loadmere::ImportNumber(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportNumber,
    ::testing::Values(NumberCase{"whole", "501", 501}, NumberCase{"decimal", "100.50", 100.5},
                      NumberCase{"blanks_around", "  42  ", 42},
                      NumberCase{"negative", "-3.25", -3.25}, NumberCase{"plus", "+7", 7},
                      NumberCase{"point_first", ".5", 0.5}, NumberCase{"point_last", "5.", 5},
                      NumberCase{"empty", "", 0}, NumberCase{"blank", "   ", 0},
                      NumberCase{"letters", "IL", 0}, NumberCase{"zip_plus_four", "50123-4567", 0},
                      NumberCase{"two_points", "1.2.3", 0}, NumberCase{"exponent", "1e5", 0},
                      NumberCase{"infinity", "inf", 0}, NumberCase{"sign_only", "-", 0},
                      NumberCase{"point_only", ".", 0}, NumberCase{"inner_blank", "1 2", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImportNumber, DigitsBeyondAnyDoubleGiveTheLargestValue) {
    EXPECT_EQ(loadmere::ImportNumber(std::string(400, '9')), std::numeric_limits<double>::max());
}

}  // namespace
