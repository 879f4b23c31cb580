// Field types of table records, as byte-exact members of packed record structs.
//
// A record struct is declared under #pragma pack(1); numbers (int32_t, uint32_t, double) are
// plain members, the other types below are byte arrays with accessors, so every type has
// alignment 1 and never causes a misaligned access. Numbers are little-endian, as on the
// machines that share the files.
//
//   String<n>   n bytes of text padded on the right with blanks; Value() drops the padding
//   CString<n>  text ended by a zero byte, at most n-1 characters
//   Date        byte 0 day, byte 1 month, bytes 2-3 year (unsigned 16-bit); all zero: no date
//   Decimal<b,p> packed decimal of b bytes, p decimal places (tables/packed_decimal.h)
//   Memo        a memo's buffer: content of at most its capacity, kept beside the record
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tables/packed_decimal.h"

namespace tables {

// Text without its trailing blanks. Eight blanks at a time: a line field of 1000 characters is
// blanks for the most part.
inline std::string_view TrimRight(std::string_view text) {
    constexpr uint64_t kBlanks = 0x2020202020202020ull;
    size_t end = text.size();
    while (end >= sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, text.data() + end - sizeof word, sizeof word);
        if (word != kBlanks) break;
        end -= sizeof word;
    }
    while (end > 0 && text[end - 1] == ' ') --end;
    return text.substr(0, end);
}

template <size_t N>
struct String {
    char bytes[N];

    String() { Clear(); }
    std::string_view Raw() const { return {bytes, N}; }
    std::string_view Value() const { return TrimRight(Raw()); }
    // Stores text cut to N bytes and padded with blanks.
    void Set(std::string_view text) {
        const size_t n = std::min(text.size(), N);
        if (n > 0) std::memcpy(bytes, text.data(), n);  // an empty view may hold no pointer at all
        std::memset(bytes + n, ' ', N - n);
    }
    String& operator=(std::string_view text) {
        Set(text);
        return *this;
    }
    void Clear() { std::memset(bytes, ' ', N); }
    // Compares as the runtime does: trailing blanks do not count.
    bool operator==(std::string_view text) const { return Value() == TrimRight(text); }
};

template <size_t N>
struct CString {
    char bytes[N];

    std::string_view Value() const { return {bytes, strnlen(bytes, N)}; }
    // Stores at most N-1 characters and the ending zero; the rest of the field is zeroed.
    void Set(std::string_view text) {
        const size_t n = std::min(text.size(), N - 1);
        if (n > 0) std::memcpy(bytes, text.data(), n);
        std::memset(bytes + n, 0, N - n);
    }
    CString& operator=(std::string_view text) {
        Set(text);
        return *this;
    }
    void Clear() { std::memset(bytes, 0, N); }
    bool operator==(std::string_view text) const { return Value() == text; }
};

struct Date {
    uint8_t day;
    uint8_t month;
    uint8_t year_bytes[2];

    uint16_t Year() const { return static_cast<uint16_t>(year_bytes[0] | year_bytes[1] << 8); }
    void Set(unsigned d, unsigned m, unsigned y) {
        day = static_cast<uint8_t>(d);
        month = static_cast<uint8_t>(m);
        year_bytes[0] = static_cast<uint8_t>(y & 0xFF);
        year_bytes[1] = static_cast<uint8_t>(y >> 8);
    }
    void Clear() { Set(0, 0, 0); }
    bool Empty() const { return day == 0 && month == 0 && Year() == 0; }
    // yyyymmdd, which orders dates as numbers; 0 for no date.
    int64_t Ordinal() const { return int64_t{Year()} * 10000 + month * 100 + day; }
};

template <size_t B, int P>
struct Decimal {
    static_assert(B >= 1 && B <= 9, "a packed decimal has 1 to 9 bytes");
    static_assert(P >= 0 && P <= DecimalDigits(B), "more decimal places than digits");
    uint8_t bytes[B];

    static constexpr int kPlaces = P;
    static constexpr int kDigits = DecimalDigits(B);

    // The scaled value (12.34 -> 1234 with two places); 0 for bytes that are no packed decimal.
    int64_t Scaled() const { return DecodeDecimal(bytes).value_or(0); }
    // False when the value does not fit; the field then holds the largest value of that sign.
    bool SetScaled(int64_t scaled) {
        if (EncodeDecimal(scaled, bytes)) return true;
        const int64_t limit = DecimalLimit(B);
        (void)EncodeDecimal(scaled < 0 ? -limit : limit, bytes);
        return false;
    }
    double Value() const { return static_cast<double>(Scaled()) / Scale(); }
    bool Set(double value) {
        if (!std::isfinite(value)) {
            SetScaled(0);
            return false;
        }
        const double scaled = std::round(value * Scale());
        const int64_t limit = DecimalLimit(B);
        if (std::fabs(scaled) > static_cast<double>(limit)) {
            return SetScaled(scaled < 0 ? -limit - 1 : limit + 1);
        }
        return SetScaled(static_cast<int64_t>(scaled));
    }
    Decimal& operator=(double value) {
        Set(value);
        return *this;
    }
    void Clear() { (void)EncodeDecimal(0, bytes); }
    static constexpr double Scale() {
        double s = 1;
        for (int i = 0; i < P; ++i) s *= 10;
        return s;
    }
};

// A memo's buffer. Content beyond the capacity is cut when it is set.
class Memo {
public:
    Memo(size_t capacity) : capacity_(capacity) {}
    size_t Capacity() const { return capacity_; }
    const std::string& Value() const { return content_; }
    void Set(std::string_view content) {
        content_.assign(content.substr(0, std::min(content.size(), capacity_)));
    }
    Memo& operator=(std::string_view content) {
        Set(content);
        return *this;
    }
    void Clear() { content_.clear(); }

private:
    size_t capacity_;
    std::string content_;
};

}  // namespace tables
