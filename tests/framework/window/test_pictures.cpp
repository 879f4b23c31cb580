/*
 * Tests the picture module. ParsePicture turns a picture string into a picture, FormatValue shows
 * a Value through it, and ParseInput reads typed text back into a Value or refuses it. DateSerial
 * and DateParts convert between calendar dates and day numbers. Two parameterized suites run table
 * cases that are named by their name field. The last test feeds formatted text back into
 * ParseInput and checks that it formats the same way again.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <string>

#include "framework/window/model/picture.h"

using window::FormatValue;
using window::ParseInput;
using window::ParsePicture;
using window::Value;

namespace {

// One display case: a picture string, a value, and the exact text FormatValue must give.
struct FormatCase {
    const char* name;
    const char* picture;
    Value value;
    const char* shown;
};
// Test names show the case name, not the bytes of the case.
inline void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(PictureFormat, ShowsTheValue) {
    const FormatCase& c = GetParam();
    auto picture = ParsePicture(c.picture);
    ASSERT_TRUE(picture) << c.picture;
    // The comparison is of exact strings, so any padding or trailing blank would fail.
    EXPECT_EQ(FormatValue(*picture, c.value), c.shown);
}

// Computed with DateSerial instead of being written as a number, so the Date case follows the day
// numbering that DateSerial uses.
const int32_t kJuly4th2024 = window::DateSerial(2024, 7, 4);

// The name lambda at the end names each instance after its case, so case names must be unique.
// NumberTooWide fills the width with # instead of cutting digits. MoneyNegative rounds -3.256 to
// two places and puts the minus before the dollar. ListColumnPicture shows that a picture wrapped
// in @ signs, as in list formats, is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureFormat,
    testing::Values(FormatCase{"TextDropsTrailingBlanks", "s15", Value::Text("John           "),
                               "John"},
                    FormatCase{"TextCutToWidth", "s5", Value::Text("Springfield"), "Sprin"},
                    FormatCase{"TextKeepsLeadingBlanks", "s10", Value::Text("  Acme"), "  Acme"},
                    FormatCase{"PlainNumber", "n3", Value::Number(14), "14"},
                    FormatCase{"NumberTooWide", "n3", Value::Number(1000), "###"},
                    FormatCase{"NegativeWithMinus", "N-3", Value::Number(-7), "-7"},
                    FormatCase{"GroupedWhenItFits", "n-14", Value::Number(1234567), "1,234,567"},
                    FormatCase{"UngroupedWhenOnlyThatFits", "n4", Value::Number(1234), "1234"},
                    FormatCase{"MoneyWithDollar", "N$8.2", Value::Number(100.5), "$100.50"},
                    FormatCase{"MoneyNegative", "N$8.2", Value::Number(-3.256), "-$3.26"},
                    FormatCase{"MoneyGrouped", "N$8.2", Value::Number(1234.5), "$1,234.50"},
                    FormatCase{"BlankZero", "N3b", Value::Number(0), ""},
                    FormatCase{"BlankZeroLowerCase", "n3b", Value::Number(25), "25"},
                    FormatCase{"ZeroShownWithoutB", "n4", Value::Number(0), "0"},
                    FormatCase{"NumberFromText", "n3", Value::Text("42"), "42"},
                    FormatCase{"ZipLeadingZeros", "p#####p", Value::Number(501), "00501"},
                    FormatCase{"ZipZero", "p#####p", Value::Number(0), "00000"},
                    FormatCase{"PhoneFromDigits", "p(###) ###-####p", Value::Text("5551234567"),
                               "(555) 123-4567"},
                    FormatCase{"PhoneAlreadyFormatted", "p(###) ###-####p",
                               Value::Text("(555) 123-4567"), "(555) 123-4567"},
                    FormatCase{"PhoneBlank", "p(###) ###-####p", Value::Text("              "), ""},
                    FormatCase{"PhoneTooManyDigitsShownAsIs", "p(###) ###-####p",
                               Value::Text("555123456789"), "555123456789"},
                    FormatCase{"Date", "d17", Value::Number(kJuly4th2024), "7/4/2024"},
                    FormatCase{"NoDate", "d17", Value::Number(0), ""},
                    FormatCase{"ListColumnPicture", "@n-14@", Value::Number(58), "58"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// One input case: a picture, the typed text, and the value ParseInput must return.
struct ParseCase {
    const char* name;
    const char* picture;
    const char* typed;
    std::optional<Value> value;  // nothing: refused
};
// Test names show the case name, not the bytes of the case.
inline void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureParse : public testing::TestWithParam<ParseCase> {};

TEST_P(PictureParse, ReadsWhatWasTyped) {
    const ParseCase& c = GetParam();
    auto picture = ParsePicture(c.picture);
    ASSERT_TRUE(picture) << c.picture;
    auto value = ParseInput(*picture, c.typed);
    // Whether the input is refused must match first, and only then are values compared. Numbers
    // use EXPECT_DOUBLE_EQ because rounded results such as 100.51 are not exact in binary.
    ASSERT_EQ(value.has_value(), c.value.has_value()) << c.typed;
    if (!value) return;
    EXPECT_EQ(value->is_number, c.value->is_number);
    if (value->is_number)
        EXPECT_DOUBLE_EQ(value->number, c.value->number);
    else
        EXPECT_EQ(value->text, c.value->text);
}

// NumberTooBig is refused because 1000 needs four digits where n3 allows three. A two-digit year
// of 99 reads as 1999. A blank date reads as 0, which NoDate shows as empty. Five-digit zip input
// is padded with leading zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureParse,
    testing::Values(ParseCase{"TextCutToWidth", "s5", "abcdefgh", Value::Text("abcde")},
                    ParseCase{"Number", "n3", "30", Value::Number(30)},
                    ParseCase{"NumberWithBlanks", "n4", "  30 ", Value::Number(30)},
                    ParseCase{"EmptyIsZero", "N3b", "", Value::Number(0)},
                    ParseCase{"NumberTooBig", "n3", "1000", std::nullopt},
                    ParseCase{"NotANumber", "n3", "1a", std::nullopt},
                    ParseCase{"Negative", "N-3", "-7", Value::Number(-7)},
                    ParseCase{"GroupedInput", "n-14", "1,234", Value::Number(1234)},
                    ParseCase{"MoneyWithDollarAndRounding", "N$8.2", "$100.505",
                              Value::Number(100.51)},
                    ParseCase{"DecimalsRefusedWithoutPlaces", "n3", "1.5", std::nullopt},
                    ParseCase{"ZipDigits", "p#####p", "501", Value::Text("00501")},
                    ParseCase{"ZipTooLong", "p#####p", "123456", std::nullopt},
                    ParseCase{"PhoneDigitsFormatted", "p(###) ###-####p", "555 123 4567",
                              Value::Text("(555) 123-4567")},
                    ParseCase{"PhoneBlank", "p(###) ###-####p", "", Value::Text("")},
                    ParseCase{"DateFourDigitYear", "d17", "7/4/2024",
                              Value::Number(window::DateSerial(2024, 7, 4))},
                    ParseCase{"DateTwoDigitYear", "d17", "12/31/99",
                              Value::Number(window::DateSerial(1999, 12, 31))},
                    ParseCase{"DateNoSuchDay", "d17", "2/30/2024", std::nullopt},
                    ParseCase{"DateLeapDay", "d17", "2/29/2024",
                              Value::Number(window::DateSerial(2024, 2, 29))},
                    ParseCase{"DateBlank", "d17", " ", Value::Number(0)}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(PictureTest, UnknownPicturesAreRefused) {
    // The cases cover an unknown type letter, types with no width, a stray or doubled decimal
    // point, trailing letters, incomplete or digit-free p patterns, and a date number that is not
    // accepted.
    for (const char* bad : {"x12", "s", "n", "n3.", "p###", "pabcp", "d99", "s12x", "n3.2.1"}) {
        EXPECT_FALSE(ParsePicture(bad)) << bad;
    }
}

TEST(PictureTest, DayNumbersStartOnTheTwentyEighthOfDecember1800) {
    // Day 1 is 28 December 1800, so 28 to 31 December are days 1 to 4 and 1 January 1801 is day 5.
    EXPECT_EQ(window::DateSerial(1800, 12, 28), 1);
    EXPECT_EQ(window::DateSerial(1801, 1, 1), 5);
    // For a spread of serials, DateParts followed by DateSerial must return the serial it started
    // from.
    for (int32_t serial : {1, 5, 36524, 81000, 80000 + 366}) {
        int y = 0, m = 0, d = 0;
        window::DateParts(serial, &y, &m, &d);
        EXPECT_EQ(window::DateSerial(y, m, d), serial);
    }
}

TEST(PictureTest, FormattedValuesReadBackTheSame) {
    const struct {
        const char* picture;
        Value value;
    } cases[] = {{"N$8.2", Value::Number(9999.99)},
                 {"n-14", Value::Number(-12345678)},
                 {"p#####p", Value::Text("02134")},
                 {"d17", Value::Number(window::DateSerial(1999, 1, 9))}};
    for (const auto& c : cases) {
        auto picture = ParsePicture(c.picture);
        ASSERT_TRUE(picture);
        // The check compares formatted text, not values, so that formatting, reading back and
        // formatting again gives the same display. The zip 02134, for example, must keep its
        // leading zero.
        auto back = ParseInput(*picture, FormatValue(*picture, c.value));
        ASSERT_TRUE(back) << c.picture;
        EXPECT_EQ(FormatValue(*picture, *back), FormatValue(*picture, c.value)) << c.picture;
    }
}

}  // namespace
