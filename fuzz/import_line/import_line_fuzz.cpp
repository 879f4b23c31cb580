// Fuzz target for the import line splitter. The first byte chooses the delimiter (odd: pipe,
// even: comma), the rest is one line, held in a heap block of its exact size so that a read
// outside it is caught. Every split must give fields that are pieces of the line, in order and
// not overlapping; when the line holds 13 or more delimiters the fields joined with the delimiter
// must give the line up to the thirteenth; with fewer, the fields joined must give the whole
// line and the fields after the open one must be empty. The number reading must end for every
// field, and read a field of digits alone as the number they write.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "import/import_line.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "import line fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace loadmere;
    if (size == 0) return 0;
    const char delimiter = bytes[0] % 2 ? '|' : ',';
    std::vector<char> block(bytes + 1, bytes + size);
    const std::string_view line(block.data(), block.size());

    const ImportFields fields = SplitImportLine(line, delimiter);
    const char* previous_end = line.data();
    std::string joined;
    std::size_t delimiters = 0;
    for (const char c : line) delimiters += c == delimiter;
    for (std::size_t f = 0; f < kImportFieldCount; ++f) {
        const std::string_view field = fields[f];
        if (!field.empty()) {
            if (field.data() < previous_end ||
                field.data() + field.size() > line.data() + line.size()) {
                Fail("field outside the line or out of order");
            }
            previous_end = field.data() + field.size();
        }
        if (field.find(delimiter) != std::string_view::npos) Fail("delimiter inside a field");
        if (delimiters >= kImportFieldCount || f <= delimiters) {
            joined.append(field);
            if (f < delimiters) joined.push_back(delimiter);
        } else if (!field.empty()) {
            Fail("field after the open one is not empty");
        }
        // Digits alone are read as the number they write.
        if (!field.empty() && field.size() <= 18 &&
            field.find_first_not_of("0123456789") == std::string_view::npos &&
            ImportScaled(field, 0) != std::stoll(std::string(field))) {
            Fail("digits read as another number");
        }
        (void)ImportScaled(field, 2);
    }
    if (delimiters >= kImportFieldCount) {
        std::size_t cut = 0;
        for (std::size_t seen = 0; seen < kImportFieldCount; ++cut) seen += line[cut] == delimiter;
        if (joined != line.substr(0, cut))
            Fail("fields do not give the line up to the 13th delimiter");
    } else if (joined != line) {
        Fail("fields do not give the whole line");
    }
    return 0;
}
