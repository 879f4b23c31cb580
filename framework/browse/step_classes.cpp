/*
 * Maps key values to fractions between 0 and 1 and back, for each kind of key a scroll step
 * serves. Numbers go through Proportion and straight-line interpolation. Texts are first turned
 * into a number by Number, which reads their leading characters as the digits of a fraction, and
 * VALUEAT writes a fraction back out as characters the same way. STEPSTRINGCLASS's INIT sets the
 * options, which change the base and the digit mapping on both paths, so it has to run before use.
 * The locator only copies one typed character into its bound field.
 */
#include "framework/browse/step_classes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace framework {

namespace {

constexpr int kSignificant = 6;  // characters of a text that place the thumb

// Gives 0 when the range is empty or reversed, and clamps values outside the range: value 25 from
// 0 to 100 gives 0.25, and value 150 gives 1.
double Proportion(double value, double first, double last) {
    if (last <= first) return 0;
    return std::clamp((value - first) / (last - first), 0.0, 1.0);
}

}  // namespace

double STEPLONGCLASS::FRACTION(const window::Value& value, const window::Value& first,
                               const window::Value& last) const {
    return Proportion(value.AsNumber(), first.AsNumber(), last.AsNumber());
}

// Interpolates and rounds down, so whole-number keys come out whole: fraction 0.55 from 10 to 20
// gives 15.5, floored to 15. The fraction is not clamped here.
window::Value STEPLONGCLASS::VALUEAT(double fraction, const window::Value& first,
                                     const window::Value& last) const {
    const double low = first.AsNumber();
    return window::Value::Number(std::floor(low + fraction * (last.AsNumber() - low)));
}

double STEPREALCLASS::FRACTION(const window::Value& value, const window::Value& first,
                               const window::Value& last) const {
    return Proportion(value.AsNumber(), first.AsNumber(), last.AsNumber());
}

window::Value STEPREALCLASS::VALUEAT(double fraction, const window::Value& first,
                                     const window::Value& last) const {
    const double low = first.AsNumber();
    return window::Value::Number(low + fraction * (last.AsNumber() - low));
}

// Each element is matched by equality against one option constant.
void STEPSTRINGCLASS::INIT(std::initializer_list<uint8_t> options) {
    for (uint8_t option : options) {
        if (option == STEP_UPPER) upper_ = true;
        if (option == STEP_ALPHANUMERIC) alphanumeric_ = true;
    }
}

// Digits of a fraction: with STEP_ALPHANUMERIC blank 0, "0"-"9" 1-10, letters 11-36 (base 37);
// else the character's code (base 256).
double STEPSTRINGCLASS::Number(const std::string& text) const {
    // Base 37 holds a blank, ten digits and 26 letters; base 256 holds one byte per place.
    const double base = alphanumeric_ ? 37 : 256;
    double number = 0, scale = 1;
    for (int i = 0; i < kSignificant; ++i) {
        // Texts shorter than six characters are padded with blanks, so "AB" and "AB    " give the
        // same number.
        unsigned char c =
            i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : ' ';
        if (upper_) c = static_cast<unsigned char>(std::toupper(c));
        int digit = c;
        if (alphanumeric_) {
            if (std::isdigit(c))
                digit = 1 + (c - '0');
            else if (std::isalpha(c))
                digit = 11 + (std::toupper(c) - 'A');
            else
                digit = 0;
        }
        // Place i weighs base to the power -(i+1); with STEP_ALPHANUMERIC, "B" gives 12/37 (about
        // 0.324) and "A" gives 11/37.
        scale /= base;
        number += digit * scale;
    }
    return number;
}

double STEPSTRINGCLASS::FRACTION(const window::Value& value, const window::Value& first,
                                 const window::Value& last) const {
    return Proportion(Number(value.AsText()), Number(first.AsText()), Number(last.AsText()));
}

window::Value STEPSTRINGCLASS::VALUEAT(double fraction, const window::Value& first,
                                       const window::Value& last) const {
    const double low = Number(first.AsText());
    // The fraction is clamped here, unlike in the numeric steps.
    double number = low + std::clamp(fraction, 0.0, 1.0) * (Number(last.AsText()) - low);
    const double base = alphanumeric_ ? 37 : 256;
    std::string text;
    // Reads the digits back off. Each round multiplies by the base, takes the whole part, clamped
    // into 0..base-1, as the next character, and keeps the remainder for the following place.
    for (int i = 0; i < kSignificant; ++i) {
        number *= base;
        const int digit =
            std::clamp(static_cast<int>(std::floor(number)), 0, static_cast<int>(base) - 1);
        number -= digit;
        char c = static_cast<char>(digit);
        if (alphanumeric_)
            c = digit == 0    ? ' '
                : digit <= 10 ? static_cast<char>('0' + digit - 1)
                              : static_cast<char>('A' + digit - 11);
        text += c;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return window::Value::Text(text);
}

void STEPLOCATORCLASS::SET(char typed) const {
    // Without a bound field the keystroke is dropped.
    if (!FIELD.Bound()) return;
    FIELD.Set(window::Value::Text(std::string(1, typed)));
}

}  // namespace framework
