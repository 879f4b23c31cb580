/*
 * Splits one line of the import file into thirteen views and turns a number field into a scaled
 * integer, working only on the bytes given and keeping no state. SplitImportLine scans left to
 * right for the delimiter. ImportScaled trims blanks, reads a sign, splits at the first point and
 * rejects any other character. It then shifts the digits in with an overflow check and rounds on
 * the first dropped digit.
 */
#include "import/import_line.h"

#include <limits>

namespace loadmere {

char ImportDelimiter(char delimited) {
    // Only 'P' picks the pipe; 'C', a blank or any other byte gives a comma.
    return delimited == 'P' ? '|' : ',';
}

ImportFields SplitImportLine(std::string_view line, char delimiter) {
    // Fields not reached stay empty pieces at the line's end.
    ImportFields fields;
    fields.fill(line.substr(line.size()));
    std::size_t start = 0;
    // Example: "a,b" with ',' gives field 0 "a" (end 1, start 2). No comma follows position 2, so
    // field 1 is "b", and fields 2 to 12 keep the empty fill.
    for (std::size_t f = 0; f < kImportFieldCount; ++f) {
        const std::size_t end = line.find(delimiter, start);
        if (end == std::string_view::npos) {
            // No closing delimiter: this field takes the rest, the later ones stay empty.
            fields[f] = line.substr(start);
            break;
        }
        fields[f] = line.substr(start, end - start);
        // The start can reach line.size(). The next find is then npos and substr(start) gives an
        // empty field, so "a," reads as "a" and "".
        start = end + 1;
    }
    return fields;
}

int64_t ImportScaled(std::string_view text, int places) {
    const std::size_t first = text.find_first_not_of(' ');
    // Empty or all-blank text reads as 0.
    if (first == std::string_view::npos) return 0;
    const std::size_t last = text.find_last_not_of(' ');
    std::string_view number = text.substr(first, last - first + 1);

    bool negative = false;
    if (number.front() == '-' || number.front() == '+') {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
    // A lone sign or a lone point leaves both parts empty, which reads as 0.
    if (whole.empty() && fraction.empty()) return 0;
    for (const std::string_view part : {whole, fraction}) {
        for (const char c : part) {
            // A second point lands in the fraction and fails here, as does any letter or inner
            // blank: the whole field then reads as 0.
            if (c < '0' || c > '9') return 0;
        }
    }

    // The digits up to the last place kept, then the first digit dropped decides the rounding.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t scaled = 0;
    auto shift_in = [&](char digit) {
        const int d = digit - '0';
        // Checked before multiplying, because scaled * 10 + d fits only when scaled is at most
        // (kMax - d) / 10.
        if (scaled > (kMax - d) / 10) return false;
        scaled = scaled * 10 + d;
        return true;
    };
    for (const char c : whole) {
        // Overflow gives -kMax or kMax, and the later negation of a value up to kMax never
        // overflows.
        if (!shift_in(c)) return negative ? -kMax : kMax;
    }
    for (int p = 0; p < places; ++p) {
        // Missing fraction digits count as zeros: "3.5" with two places shifts in 3, 5 and 0 to
        // give 350.
        const char digit = static_cast<std::size_t>(p) < fraction.size() ? fraction[p] : '0';
        if (!shift_in(digit)) return negative ? -kMax : kMax;
    }
    // "1.005" with two places holds 100 after shifting in 1, 0 and 0; fraction[2] is '5', so it
    // becomes 101.
    if (static_cast<std::size_t>(places) < fraction.size() && fraction[places] >= '5') {
        if (scaled == kMax) return negative ? -kMax : kMax;
        ++scaled;
    }
    // The sign is applied only after the magnitude is rounded, which makes the rounding go away
    // from zero for negatives too.
    return negative ? -scaled : scaled;
}

}  // namespace loadmere
