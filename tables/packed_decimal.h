// Packed decimals: the byte form of DECIMAL(b, p) fields in table records.
//
// Layout of a DECIMAL of b bytes (2b-1 digits, the last p of them decimal places):
//
//   OFFSET  SIZE  DESCRIPTION
//   0       1     high nibble: sign (0x0 positive, 0xF negative); low nibble: first digit
//   1       b-1   two digits a byte, high nibble first, most significant digit first
//
// The value is held as a scaled integer: the digits read as one whole number (12.34 in a
// DECIMAL(5, 2) is 1234). Zero is always stored with the positive sign. Decoding checks every
// nibble, so bytes that are not a packed decimal are reported instead of read as a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tables {

// Digits a DECIMAL of `bytes` bytes holds: 2 bytes 3, 3 bytes 5, 9 bytes 17.
constexpr int DecimalDigits(size_t bytes) {
    return static_cast<int>(bytes) * 2 - 1;
}

// The largest scaled value that fits: 10^digits - 1.
int64_t DecimalLimit(size_t bytes);

// Writes `scaled` into `out` (1 to 9 bytes). False when the value has more digits than fit;
// `out` is then left unchanged.
[[nodiscard]] bool EncodeDecimal(int64_t scaled, std::span<uint8_t> out);

// Reads the scaled value; nullopt for a bad sign nibble or a digit nibble above 9.
[[nodiscard]] std::optional<int64_t> DecodeDecimal(std::span<const uint8_t> in);

}  // namespace tables
