// The import line splitter and the number fields, as pure functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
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

// The block holds exactly the fifteen characters with no terminator after them. The splitter is
// given only data and size, so any look past the end for a delimiter or a terminating character
// would read outside this heap block.
TEST(SplitLine, ShortLineInABufferOfItsOwnSizeIsReadWithinIt) {
    // A heap block of exactly the line's size: a read past it is caught by the sanitizers.
    const std::string text = "Acme,John,Smith";
    std::vector<char> block(text.begin(), text.end());
    // The line has two delimiters and none after "Smith", so the third field must end at the
    // block's end and not at a delimiter.
    const ImportFields fields = SplitImportLine({block.data(), block.size()}, ',');
    EXPECT_EQ(fields[2], "Smith");
    // The fourth field is empty because the line ran out inside the third; no field after that may
    // hold anything.
    EXPECT_TRUE(fields[3].empty());
}

// Only 'P' gives the pipe. The blank case shows that an unset flag also gives a comma.
TEST(ImportDelimiter, PipeForPCommaOtherwise) {
    EXPECT_EQ(loadmere::ImportDelimiter('P'), '|');
    EXPECT_EQ(loadmere::ImportDelimiter('C'), ',');
    EXPECT_EQ(loadmere::ImportDelimiter(' '), ',');
}

// One number case: the text, the places kept after the point, and the expected integer. That
// integer is the value times ten to the power of places, rounded; e.g. "100.50" with 2 places
// gives 10050, and "501" with 0 places gives 501.
struct NumberCase {
    const char* name;
    const char* text;
    int places;
    int64_t scaled;
};

// Lets gtest print a failing number case by its name.
std::ostream& operator<<(std::ostream& out, const NumberCase& c) {
    return out << c.name;
}

class ImportScaled : public ::testing::TestWithParam<NumberCase> {};

// Cases such as "1.005" have a nearest double slightly below the half. Expecting 101 there
// requires the rounding to work on the decimal digits as written, not on a floating-point value.
TEST_P(ImportScaled, ReadsPlainDecimalsAndRoundsTheirDigitsHalfAwayFromZero) {
    EXPECT_EQ(loadmere::ImportScaled(GetParam().text, GetParam().places), GetParam().scaled);
}

// The saturation value for results that would not fit. Negative overflow is expected at minus this
// value, not at the type's minimum.
constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
// Four hundred digits overflow any 64-bit accumulation long before the text ends. The case expects
// saturation, not a wrapped value.
const std::string kManyNines(400, '9');

// Worked edges: "92233720368547758.07" with 2 places is 9223372036854775807, exactly kLargest, and
// ".08" is one past it, so it clamps. ".075" rounds up to ".08" and so clamps as well. Text that
// is not a plain decimal gives 0: a zip with a dash, an exponent, "inf", an inner blank, two
// signs, or a lone sign or point.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportScaled,
    ::testing::Values(
        NumberCase{"whole", "501", 0, 501}, NumberCase{"decimal", "100.50", 2, 10050},
        NumberCase{"blanks_around", "  42  ", 2, 4200}, NumberCase{"negative", "-3.25", 2, -325},
        NumberCase{"plus", "+7", 2, 700}, NumberCase{"point_first", ".5", 2, 50},
        NumberCase{"point_last", "5.", 2, 500}, NumberCase{"fewer_places_than_kept", "2.1", 2, 210},
        // Halves that binary floating point holds a little below or above the half.
        NumberCase{"half_up_from_below", "1.005", 2, 101},
        NumberCase{"half_negative", "-12.345", 2, -1235},
        NumberCase{"half_of_8_point_675", "8.675", 2, 868},
        NumberCase{"half_of_2_point_675", "2.675", 2, 268},
        NumberCase{"half_negative_small", "-0.125", 2, -13},
        NumberCase{"below_half", "1.00499999999", 2, 100},
        NumberCase{"just_above_half", "1.0050000001", 2, 101},
        NumberCase{"below_half_negative", "-1.0049", 2, -100},
        NumberCase{"rounds_into_the_whole", "9.995", 2, 1000},
        NumberCase{"half_to_whole_number", "501.5", 0, 502},
        NumberCase{"half_to_whole_negative", "-0.5", 0, -1},
        NumberCase{"negative_rounding_to_zero", "-0.004", 2, 0},
        NumberCase{"long_fraction", "0.12500000000000000000000001", 2, 13},
        NumberCase{"leading_zeros", "007.10", 2, 710}, NumberCase{"empty", "", 2, 0},
        NumberCase{"blank", "   ", 2, 0}, NumberCase{"letters", "IL", 0, 0},
        NumberCase{"zip_plus_four", "50123-4567", 0, 0}, NumberCase{"two_points", "1.2.3", 2, 0},
        NumberCase{"exponent", "1e5", 2, 0}, NumberCase{"infinity", "inf", 2, 0},
        NumberCase{"sign_only", "-", 2, 0}, NumberCase{"point_only", ".", 2, 0},
        NumberCase{"sign_and_point", "-.", 2, 0}, NumberCase{"inner_blank", "1 2", 2, 0},
        NumberCase{"two_signs", "--1", 2, 0},
        NumberCase{"largest_that_fits", "92233720368547758.07", 2, kLargest},
        NumberCase{"beyond_the_range", "92233720368547758.08", 2, kLargest},
        NumberCase{"beyond_the_range_negative", "-99999999999999999999", 0, -kLargest},
        NumberCase{"rounding_beyond_the_range", "92233720368547758.075", 2, kLargest},
        NumberCase{"many_digits", kManyNines.c_str(), 2, kLargest}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
