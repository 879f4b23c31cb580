// Packed decimals: every width, the edges of each digit range and the sign.
#include <gtest/gtest.h>

#include <vector>

#include "tables/field_types.h"
#include "tables/packed_decimal.h"

namespace {

// Checks the packed decimal encoding and the typed field wrappers. RoundTrip pairs a byte width
// with a scaled integer; for each width from 1 to 9 the first test takes 0, 1, 9, half the limit,
// one below the limit and the limit itself, each also negated, and expects EncodeDecimal into that
// many bytes and then DecodeDecimal to give the value back. The limits shown hold 2n-1 nines for n
// bytes (3 bytes give 99999), and one past either limit is refused. In the byte form the first
// nibble is the sign, 0 or F, and the digits follow two per byte: 12345 becomes 01 23 45, and -501
// becomes F0 05 01. A digit nibble above 9, a sign nibble of 5, or no bytes at all decode to
// nothing. Decimal<5,2> keeps 100.50 as 10050. Out-of-range values return false and clamp, so
// 123456 in Decimal<3,0> leaves 99999. String<N> pads with blanks and cuts long text, and
// CString<N> keeps its last byte zero.
struct RoundTrip {
    size_t bytes;
    int64_t scaled;
};

TEST(PackedDecimal, ValuesRoundTripAcrossTheWholeDigitRange) {
    std::vector<RoundTrip> cases;
    for (size_t bytes = 1; bytes <= 9; ++bytes) {
        const int64_t limit = tables::DecimalLimit(bytes);
        for (int64_t v : {int64_t{0}, int64_t{1}, int64_t{9}, limit / 2, limit - 1, limit}) {
            cases.push_back({bytes, v});
            cases.push_back({bytes, -v});
        }
    }
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, " << c.scaled);
        uint8_t buffer[9] = {};
        ASSERT_TRUE(tables::EncodeDecimal(c.scaled, {buffer, c.bytes}));
        EXPECT_EQ(tables::DecodeDecimal({buffer, c.bytes}), c.scaled);
    }
}

TEST(PackedDecimal, DigitCountsOfTheTableWidths) {
    const std::pair<size_t, int64_t> widths[] = {
        {2, 999}, {3, 99999}, {5, 999999999}, {6, 99999999999}, {9, 99999999999999999}};
    for (const auto& [bytes, limit] : widths) {
        EXPECT_EQ(tables::DecimalLimit(bytes), limit);
        uint8_t buffer[9] = {};
        EXPECT_FALSE(tables::EncodeDecimal(limit + 1, {buffer, bytes}));
        EXPECT_FALSE(tables::EncodeDecimal(-limit - 1, {buffer, bytes}));
    }
}

TEST(PackedDecimal, ByteFormIsSignNibbleThenDigits) {
    uint8_t b[3] = {};
    ASSERT_TRUE(tables::EncodeDecimal(12345, b));
    EXPECT_EQ(b[0], 0x01);
    EXPECT_EQ(b[1], 0x23);
    EXPECT_EQ(b[2], 0x45);
    ASSERT_TRUE(tables::EncodeDecimal(-501, b));
    EXPECT_EQ(b[0], 0xF0);
    EXPECT_EQ(b[1], 0x05);
    EXPECT_EQ(b[2], 0x01);
}

TEST(PackedDecimal, BytesThatAreNoPackedDecimalAreRefused) {
    const std::vector<std::vector<uint8_t>> bad = {{0x1A, 0x00}, {0x00, 0xA0}, {0x50, 0x00}, {}};
    for (const auto& b : bad) EXPECT_FALSE(tables::DecodeDecimal(b).has_value());
}

TEST(PackedDecimal, TypedFieldsScaleClampAndRound) {
    tables::Decimal<5, 2> credit{};
    credit = 100.50;
    EXPECT_EQ(credit.Scaled(), 10050);
    EXPECT_DOUBLE_EQ(credit.Value(), 100.50);
    credit = -0.004;  // rounds to zero, stored positive
    EXPECT_EQ(credit.Scaled(), 0);
    EXPECT_EQ(credit.bytes[0] >> 4, 0);
    tables::Decimal<3, 0> zip{};
    EXPECT_TRUE(zip.Set(99999));
    EXPECT_FALSE(zip.Set(123456));  // too many digits: the largest value is kept
    EXPECT_EQ(zip.Scaled(), 99999);
    EXPECT_FALSE(zip.Set(-1e30));
    EXPECT_EQ(zip.Scaled(), -99999);
}

TEST(FieldTypes, StringsPadAndCStringsEndWithZero) {
    tables::String<5> s;
    EXPECT_EQ(s.Raw(), "     ");
    s = "Yes";
    EXPECT_EQ(s.Raw(), "Yes  ");
    EXPECT_EQ(s.Value(), "Yes");
    s = "toolong";
    EXPECT_EQ(s.Raw(), "toolo");
    tables::CString<4> c{};
    c = "abcdef";
    EXPECT_EQ(c.Value(), "abc");
    EXPECT_EQ(c.bytes[3], 0);
}

TEST(FieldTypes, AnEmptyViewWithoutAPointerEmptiesTheField) {
    // A default string_view holds no pointer; copying nothing from it must not touch it.
    tables::String<5> s;
    s = "Yes";
    s = std::string_view{};
    EXPECT_EQ(s.Raw(), "     ");
    tables::CString<4> c{};
    c = "ab";
    c = std::string_view{};
    EXPECT_EQ(c.Value(), "");
}

}  // namespace
