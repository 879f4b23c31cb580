/*
 * Converts values to display text, and typed text back to values, according to a parsed picture.
 * ParsePicture turns a spec into a Picture, and FormatValue and ParseInput dispatch on its kind to
 * per-kind helpers. MaxInputLength sizes the entry field. Number parsing reuses FormatNumber, so
 * typed input is accepted only if it would display without overflowing. Dates are day numbers
 * converted by DateSerial and DateParts through a days-since-1970 calculation.
 */
#include "framework/window/model/picture.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace window {

namespace {

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only spaces are removed; any other blank character stays and is then treated as ordinary text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Reads at most six digits and advances *pos past them. A seventh digit is left in place, so the
// caller's end-of-text check fails, as with "s1234567". Returns nothing when no digit is present.
std::optional<int> ReadInt(std::string_view text, size_t* pos) {
    size_t start = *pos;
    int value = 0;
    while (*pos < text.size() && IsDigit(text[*pos]) && *pos - start < 6) {
        value = value * 10 + (text[*pos] - '0');
        ++*pos;
    }
    if (*pos == start) return std::nullopt;
    return value;
}

// An n of zero or less gives 1; decimals are capped at 9, which keeps this well inside int64_t.
int64_t Pow10(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Puts a comma before each digit that starts a group of three, counting from the right: "1234567"
// gives "1,234,567", while "123" is unchanged.
std::string Group(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Rounds the magnitude to units of the last decimal, then splits it into a whole part and a
// fraction. Sign and dollar are added after the width check, so they never count against the
// width. Example: n8.2 with 1234.5 gives scaled 123450, whole "1234" and fraction ".50", so the
// body "1,234.50" is 8 positions and fits.
std::string FormatNumber(const Picture& p, double v) {
    // NaN and infinities are shown as zero.
    if (!std::isfinite(v)) v = 0;
    const long double scaled_ld =
        std::round(std::fabs(static_cast<long double>(v)) * Pow10(p.decimals));
    // Values past this bound cannot be cast to int64_t, so they are shown as overflow.
    if (scaled_ld >= 9.0e18L) return std::string(static_cast<size_t>(p.width), '#');
    const int64_t scaled = static_cast<int64_t>(scaled_ld);
    if (p.blank_zero && scaled == 0) return {};
    const int64_t unit = Pow10(p.decimals);
    std::string whole = std::to_string(scaled / unit);
    std::string fraction;
    if (p.decimals > 0) {
        fraction = std::to_string(scaled % unit);
        // Pads the remainder with leading zeros: two decimals and a remainder of 5 give "05".
        fraction.insert(0, static_cast<size_t>(p.decimals) - fraction.size(), '0');
        fraction.insert(0, 1, '.');
    }
    std::string body = Group(whole) + fraction;
    // Commas are dropped before giving up: with width 7, "1,234.50" becomes "1234.50" and fits.
    if (static_cast<int>(body.size()) > p.width) body = whole + fraction;
    if (static_cast<int>(body.size()) > p.width)
        return std::string(static_cast<size_t>(p.width), '#');
    std::string prefix;
    // A negative value that rounds to zero is shown without a minus sign.
    if (v < 0 && scaled != 0) prefix += '-';
    if (p.dollar) prefix += '$';
    return prefix + body;
}

// Accepts "-" and "$" in either order, and digits with commas anywhere before the point. A point
// is allowed only when the picture has decimals, and empty text reads as zero. The digits are
// rebuilt as "whole.fraction" and rounded to the picture's decimals, so "1,234.567" under two
// decimals gives 1234.57.
std::optional<Value> ParseNumber(const Picture& p, std::string_view text) {
    text = Trim(text);
    if (text.empty()) return Value::Number(0);
    bool negative = false;
    size_t i = 0;
    // Sign and currency in either order: "-$1.00" or "$-1.00".
    for (int k = 0; k < 2 && i < text.size(); ++k) {
        if (text[i] == '-' && !negative) {
            negative = true;
            ++i;
        } else if (text[i] == '$') {
            ++i;
        }
    }
    std::string digits;
    std::string fraction;
    bool point = false;
    bool any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            (point ? fraction : digits) += c;
            any = true;
        } else if (c == ',' && !point) {
            continue;
        } else if (c == '.' && !point && p.decimals > 0) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!any) return std::nullopt;
    // Makes sure strtod sees digits on both sides of the point: ".5" becomes "0.5".
    const std::string joined =
        (digits.empty() ? "0" : digits) + "." + (fraction.empty() ? "0" : fraction);
    double value = std::strtod(joined.c_str(), nullptr);
    const double unit = static_cast<double>(Pow10(p.decimals));
    value = std::round(value * unit) / unit;
    if (negative) value = -value;
    // It must fit the picture's positions.
    Picture plain = p;
    plain.blank_zero = false;
    // A "#" in the display means the number is too wide: under n5.2, 1000 formats as "1000.00",
    // which is 7 positions, and is refused. The copy has blank_zero cleared so zero is measured by
    // its digits.
    if (FormatNumber(plain, value).find('#') != std::string::npos) return std::nullopt;
    return Value::Number(value);
}

std::string Digits(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (IsDigit(c)) out += c;
    }
    return out;
}

// Expects exactly one digit for each "#"; both callers pad the digits to that count first.
std::string FillPattern(const std::string& pattern, const std::string& digits) {
    std::string out;
    size_t next = 0;
    for (char c : pattern) {
        out += c == '#' ? digits[next++] : c;
    }
    return out;
}

// Numbers are rounded and lose their sign, and text contributes only its digits. Too many digits
// shows the value as plain text rather than cutting it. Too few are padded with leading zeros, so
// 501 under "#####" gives "00501".
std::string FormatPattern(const Picture& p, const Value& value) {
    const size_t slots = static_cast<size_t>(std::count(p.pattern.begin(), p.pattern.end(), '#'));
    std::string digits;
    if (value.is_number) {
        const double v = std::fabs(std::round(value.number));
        if (v >= 1e18) return value.AsText();
        digits = std::to_string(static_cast<int64_t>(v));
    } else {
        digits = Digits(value.text);
        // Text with no digits at all is shown blank.
        if (digits.empty()) return {};
    }
    if (digits.size() > slots) return value.AsText();
    digits.insert(0, slots - digits.size(), '0');
    return FillPattern(p.pattern, digits);
}

// The result is the formatted text, not a number: "5551234567" under "(###) ###-####" gives
// Text("(555) 123-4567"). Input with no digits gives empty text, and more digits than slots refuse
// the input.
std::optional<Value> ParsePattern(const Picture& p, std::string_view text) {
    const size_t slots = static_cast<size_t>(std::count(p.pattern.begin(), p.pattern.end(), '#'));
    std::string digits = Digits(text);
    if (digits.empty()) return Value::Text("");
    if (digits.size() > slots) return std::nullopt;
    digits.insert(0, slots - digits.size(), '0');
    return Value::Text(FillPattern(p.pattern, digits));
}

std::string FormatDate(const Value& value) {
    const double v = value.AsNumber();
    // Zero and negative day numbers are shown blank; month and day are printed without zero
    // padding.
    if (v <= 0) return {};
    int y = 0, m = 0, d = 0;
    DateParts(static_cast<int32_t>(v), &y, &m, &d);
    return std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y);
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule. The month must already be 1 to 12, because it indexes the table.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Accepts month/day/year with nothing after the year; empty text gives day 0, which is shown
// blank.
std::optional<Value> ParseDate(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return Value::Number(0);
    size_t pos = 0;
    auto month = ReadInt(text, &pos);
    if (!month || pos >= text.size() || text[pos++] != '/') return std::nullopt;
    auto day = ReadInt(text, &pos);
    if (!day || pos >= text.size() || text[pos++] != '/') return std::nullopt;
    const size_t year_start = pos;
    auto year = ReadInt(text, &pos);
    if (!year || pos != text.size()) return std::nullopt;
    int y = *year;
    // A one- or two-digit year is windowed: 49 gives 2049 and 50 gives 1950. The length is counted
    // in characters, so "0049" stays year 49 and the range check then refuses it.
    if (pos - year_start <= 2) y += y < 50 ? 2000 : 1900;
    if (y < 1801 || y > 9999 || *month < 1 || *month > 12) return std::nullopt;
    if (*day < 1 || *day > DaysInMonth(y, *month)) return std::nullopt;
    return Value::Number(DateSerial(y, *month, *day));
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counts the year from March, so January and February belong to the previous year and any leap
    // day falls at the year's end.
    y -= m <= 2;
    // Floor division into 400-year eras of 146097 days, which also works for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// DateSerial subtracts this and adds 1, so this date becomes day number 1.
constexpr int64_t kDayOne = DaysFromCivil(1800, 12, 28);

}  // namespace

// Keeps digits, a minus only before any digit, and the first point, skipping everything else. So
// "$1,234.50" gives 1234.5 and "(555) 123" gives 555123; text with no digits gives 0.
double Value::AsNumber() const {
    if (is_number) return number;
    std::string cleaned;
    bool point = false;
    for (char c : text) {
        if (IsDigit(c)) {
            cleaned += c;
        } else if (c == '-' && cleaned.empty()) {
            cleaned += c;
        } else if (c == '.' && !point) {
            point = true;
            cleaned += c;
        }
    }
    return cleaned.empty() ? 0 : std::strtod(cleaned.c_str(), nullptr);
}

std::string Value::AsText() const {
    if (!is_number) return text;
    // Whole numbers below 9e15 in magnitude print with no point; anything else uses to_chars'
    // shortest form, so 2.5 gives "2.5".
    if (std::isfinite(number) && std::fabs(number) < 9e15 && number == std::trunc(number)) {
        return std::to_string(static_cast<int64_t>(number));
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

// Strips one surrounding pair of "@", then dispatches on the first letter regardless of case; each
// kind must use up the whole spec. Example: "@n-$10.2b@" sets minus and dollar, width 10, two
// decimals and blank_zero.
std::optional<Picture> ParsePicture(std::string_view spec) {
    Picture p;
    if (!spec.empty() && spec.front() == '@') {
        spec.remove_prefix(1);
        if (!spec.empty() && spec.back() == '@') spec.remove_suffix(1);
    }
    if (spec.empty()) return p;
    const char kind = Lower(spec.front());
    size_t pos = 1;
    if (kind == 's') {
        auto width = ReadInt(spec, &pos);
        if (!width || pos != spec.size()) return std::nullopt;
        p.kind = PictureKind::String;
        p.width = *width;
        return p;
    }
    if (kind == 'n') {
        p.kind = PictureKind::Number;
        while (pos < spec.size() && (spec[pos] == '-' || spec[pos] == '$')) {
            (spec[pos] == '-' ? p.minus : p.dollar) = true;
            ++pos;
        }
        auto width = ReadInt(spec, &pos);
        if (!width || *width == 0) return std::nullopt;
        p.width = *width;
        if (pos < spec.size() && spec[pos] == '.') {
            ++pos;
            auto decimals = ReadInt(spec, &pos);
            // Decimals must be at most 9 and below the width, so n2.2 is refused.
            if (!decimals || *decimals > 9 || *decimals >= p.width) return std::nullopt;
            p.decimals = *decimals;
        }
        if (pos < spec.size() && Lower(spec[pos]) == 'b') {
            p.blank_zero = true;
            ++pos;
        }
        if (pos != spec.size()) return std::nullopt;
        return p;
    }
    if (kind == 'p') {
        if (spec.size() < 3 || Lower(spec.back()) != 'p') return std::nullopt;
        p.kind = PictureKind::Pattern;
        p.pattern = std::string(spec.substr(1, spec.size() - 2));
        if (p.pattern.find('#') == std::string::npos) return std::nullopt;
        return p;
    }
    if (kind == 'd') {
        auto format = ReadInt(spec, &pos);
        // Only date format 17 is accepted.
        if (!format || pos != spec.size() || *format != 17) return std::nullopt;
        p.kind = PictureKind::Date;
        p.date_format = *format;
        return p;
    }
    return std::nullopt;
}

std::string FormatValue(const Picture& picture, const Value& value) {
    switch (picture.kind) {
    case PictureKind::None:
        return TrimRight(value.AsText());
    // The text is cut to the width first, then trailing blanks are dropped.
    case PictureKind::String: {
        std::string text = value.AsText();
        if (static_cast<int>(text.size()) > picture.width)
            text.resize(static_cast<size_t>(picture.width));
        return TrimRight(text);
    }
    case PictureKind::Number:
        return FormatNumber(picture, value.AsNumber());
    case PictureKind::Pattern:
        return FormatPattern(picture, value);
    case PictureKind::Date:
        return FormatDate(value);
    }
    return {};
}

std::optional<Value> ParseInput(const Picture& picture, std::string_view text) {
    switch (picture.kind) {
    case PictureKind::None:
        return Value::Text(std::string(text));
    case PictureKind::String:
        // Typed text is only cut to the width; this kind never refuses input.
        return Value::Text(std::string(text.substr(0, static_cast<size_t>(picture.width))));
    case PictureKind::Number:
        return ParseNumber(picture, text);
    case PictureKind::Pattern:
        return ParsePattern(picture, text);
    case PictureKind::Date:
        return ParseDate(text);
    }
    return std::nullopt;
}

int MaxInputLength(const Picture& picture) {
    switch (picture.kind) {
    case PictureKind::String:
        return picture.width;
    case PictureKind::Number:
        // Two characters beyond the width make room for the minus and dollar signs, which
        // FormatNumber does not count against the width.
        return picture.width + 2;
    case PictureKind::Pattern:
        return static_cast<int>(picture.pattern.size());
    case PictureKind::Date:
        return 10;
    case PictureKind::None:
        return 0;
    }
    return 0;
}

std::string TrimRight(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// Arguments are not checked here; ParseDate validates a date before calling this.
int32_t DateSerial(int year, int month, int day) {
    return static_cast<int32_t>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDayOne +
        1);
}

// Inverse of DateSerial. It turns the serial back into days since 1970 and then into a March-based
// day count. That count is split into era, year of era, day of year and month, and January and
// February are moved into the following civil year.
void DateParts(int32_t serial, int* year, int* month, int* day) {
    // Civil date from days since 1970-01-01.
    int64_t z = serial - 1 + kDayOne + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March: 0 to 9 are March to December, and 10 and 11 are January and February.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(y + (m <= 2));
    *month = static_cast<int>(m);
    *day = static_cast<int>(d);
}

}  // namespace window
