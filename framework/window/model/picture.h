// Pictures: how a control shows a value and how it reads back what the user typed.
//
// Kinds (the leading "@" of a list column's picture is optional, case does not matter):
//   sW          text of at most W characters; shown without its trailing blanks
//   n[-][$]W[.D][b]  a number in W positions (digits, thousands commas and the decimal point;
//               the minus sign and the dollar sign come on top) with D decimals; "b" shows 0 as
//               blank. Commas are left out when the number would not fit with them; a number
//               that does not fit at all shows as W "#" characters.
//   p...p       a pattern: each "#" takes one digit, everything else is shown as written;
//               "p#####p" shows 501 as 00501, "p(###) ###-####p" shows 5551234567 as
//               (555) 123-4567. Read back, the value is the formatted text (its number is the
//               digits).
//   d17         a date, the day number counted from 28 December 1800 as day 1, shown as the
//               short date M/D/YYYY; 0 is blank.
// Parsing is pure: no locale, no I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace window {

// A value on its way between a variable and a control.
struct Value {
    bool is_number = false;
    double number = 0;
    std::string text;

    static Value Number(double n) { return Value{true, n, {}}; }
    static Value Text(std::string t) { return Value{false, 0, std::move(t)}; }
    // The number: itself, or the text's digits with an optional leading minus and one point.
    double AsNumber() const;
    // The text: itself, or the number without needless decimals.
    std::string AsText() const;
};

enum class PictureKind { None, String, Number, Pattern, Date };

struct Picture {
    PictureKind kind = PictureKind::None;
    int width = 0;     // String: characters; Number: positions
    int decimals = 0;  // Number
    bool minus = false;
    bool dollar = false;
    bool blank_zero = false;
    std::string pattern;  // Pattern, without the enclosing "p"s
    int date_format = 0;  // Date
};

// Reads a picture; an empty text gives kind None (the value shown as it is). Nothing for a
// picture this layer does not know.
[[nodiscard]] std::optional<Picture> ParsePicture(std::string_view spec);

// The text a control shows for the value.
[[nodiscard]] std::string FormatValue(const Picture& picture, const Value& value);

// The value for what the user typed; nothing when the text does not fit the picture.
[[nodiscard]] std::optional<Value> ParseInput(const Picture& picture, std::string_view text);

// The most characters an entry with this picture takes (0: no limit).
int MaxInputLength(const Picture& picture);

// The text without its trailing blanks (a STRING variable's padding).
[[nodiscard]] std::string TrimRight(std::string_view text);

// Day numbers of the d pictures.
int32_t DateSerial(int year, int month, int day);
void DateParts(int32_t serial, int* year, int* month, int* day);

}  // namespace window
