#include "import/import_line.h"

#include <charconv>
#include <limits>
#include <string>

namespace loadmere {

char ImportDelimiter(char delimited) {
    return delimited == 'P' ? '|' : ',';
}

ImportFields SplitImportLine(std::string_view line, char delimiter) {
    // Fields not reached stay empty pieces at the line's end.
    ImportFields fields;
    fields.fill(line.substr(line.size()));
    std::size_t start = 0;
    for (std::size_t f = 0; f < kImportFieldCount; ++f) {
        const std::size_t end = line.find(delimiter, start);
        if (end == std::string_view::npos) {
            // No closing delimiter: this field takes the rest, the later ones stay empty.
            fields[f] = line.substr(start);
            break;
        }
        fields[f] = line.substr(start, end - start);
        start = end + 1;
    }
    return fields;
}

double ImportNumber(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return 0;
    const std::size_t last = text.find_last_not_of(' ');
    std::string_view number = text.substr(first, last - first + 1);

    bool negative = false;
    if (number.front() == '-' || number.front() == '+') {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    int digits = 0;
    int points = 0;
    for (const char c : number) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return 0;
        }
    }
    if (digits == 0 || points > 1) return 0;

    // from_chars wants a digit before the point.
    std::string plain = number.front() == '.' ? "0" + std::string(number) : std::string(number);
    double value = 0;
    const auto [end, ec] =
        std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::max();
    else if (ec != std::errc() || end != plain.data() + plain.size())
        return 0;
    return negative ? -value : value;
}

}  // namespace loadmere
