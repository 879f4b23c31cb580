/*
 * Converts between scaled integers and packed decimal bytes: a sign nibble, then 2b-1 decimal
 * digits. Encoding rejects values that do not fit and leaves the output untouched; decoding checks
 * every nibble.
 */
#include "tables/packed_decimal.h"

#include <cstdlib>

namespace tables {

namespace {
constexpr uint8_t kPositive = 0x0;
constexpr uint8_t kNegative = 0xF;
}  // namespace

// For 3 bytes that is 5 digits, so the limit is 99999; for 9 bytes it is 10^17-1, which still fits
// in int64_t.
int64_t DecimalLimit(size_t bytes) {
    int64_t limit = 1;
    for (int i = 0; i < DecimalDigits(bytes); ++i) limit *= 10;
    return limit - 1;
}

bool EncodeDecimal(int64_t scaled, std::span<uint8_t> out) {
    if (out.empty() || out.size() > 9) return false;
    const int64_t limit = DecimalLimit(out.size());
    // Checked before negating, so -scaled cannot overflow.
    if (scaled > limit || scaled < -limit) return false;
    const bool negative = scaled < 0;
    uint64_t magnitude = negative ? static_cast<uint64_t>(-scaled) : static_cast<uint64_t>(scaled);
    // Fill the digit nibbles from the last one backwards.
    const int digits = DecimalDigits(out.size());
    // nibbles[0] is the sign and nibbles 1 to digits are the digits, 2b nibbles in all; 1234 in 3
    // bytes gives 0,0,1,2,3,4, that is bytes 00 12 34.
    uint8_t nibbles[18] = {};
    for (int i = digits; i >= 1; --i) {
        nibbles[i] = static_cast<uint8_t>(magnitude % 10);
        magnitude /= 10;
    }
    nibbles[0] = negative ? kNegative : kPositive;
    for (size_t b = 0; b < out.size(); ++b) {
        out[b] = static_cast<uint8_t>(nibbles[2 * b] << 4 | nibbles[2 * b + 1]);
    }
    return true;
}

std::optional<int64_t> DecodeDecimal(std::span<const uint8_t> in) {
    if (in.empty() || in.size() > 9) return std::nullopt;
    const uint8_t sign = in[0] >> 4;
    if (sign != kPositive && sign != kNegative) return std::nullopt;
    int64_t value = 0;
    for (size_t b = 0; b < in.size(); ++b) {
        const uint8_t high = in[b] >> 4;
        const uint8_t low = in[b] & 0x0F;
        // Byte 0's high nibble is the sign and is no digit.
        if (b > 0) {
            if (high > 9) return std::nullopt;
            value = value * 10 + high;
        }
        if (low > 9) return std::nullopt;
        value = value * 10 + low;
    }
    // A negative sign on all-zero digits decodes as 0.
    return sign == kNegative ? -value : value;
}

}  // namespace tables
