// Dialog units: x and widths count quarters of the font's average character width, y and heights
// eighths of its character height. The average width is that of the 52 letters A-Z and a-z,
// rounded to the nearest pixel, as dialog layouts have always measured it.
#pragma once

#include <cstdint>

namespace window {

struct DialogUnits {
    int32_t average_width = 1;  // pixels
    int32_t height = 1;         // pixels

    static int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
        const int64_t p = static_cast<int64_t>(a) * b;
        return static_cast<int32_t>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
    }
    int32_t X(int32_t dlu) const { return MulDiv(dlu, average_width, 4); }
    int32_t Y(int32_t dlu) const { return MulDiv(dlu, height, 8); }
    int32_t ToDluX(int32_t px) const { return MulDiv(px, 4, average_width); }
    int32_t ToDluY(int32_t px) const { return MulDiv(px, 8, height); }
    // The average width from the advance of the 52 letters.
    static int32_t AverageWidth(int32_t advance_of_52_letters) {
        return (advance_of_52_letters / 26 + 1) / 2;
    }
};

}  // namespace window
