// Fuzz target for the mail-list record reader. The input is a mail-list file. It is read whole
// and in pieces whose sizes are drawn from the input itself (each piece in a heap block of its
// exact size, so a read outside it is caught), and every reading must give the same records as
// the plain oracle reading of the grammar, within the field capacities and without zero bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "mail/lists/mail_list_reader.h"
#include "tests/mail/lists/mail_list_reference.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "mail-list reader fuzz: %s\n", what);
    std::abort();
}

// Piece sizes from a small generator seeded by the input, mixing tiny pieces (to split CR LF and
// quotes), empty ones and the real buffer size.
std::vector<std::size_t> PieceSizes(std::string_view data) {
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ data.size();
    for (const char c : data.substr(0, 64))
        state = state * 1099511628211ull + static_cast<unsigned char>(c);
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 16; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        switch (state % 5) {
        case 0:
            sizes.push_back(0);
            break;
        case 1:
            sizes.push_back(1);
            break;
        case 2:
            sizes.push_back(2 + state / 5 % 7);
            break;
        case 3:
            sizes.push_back(state / 5 % 300);
            break;
        default:
            sizes.push_back(16384);
            break;
        }
    }
    return sizes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrom;
    using namespace kestrom::testing;
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);

    const auto expected = ReferenceReadMailList(data);
    const auto whole = ReadMailListInPieces(data, {});
    if (whole != expected) Fail("whole reading differs from the oracle");
    // One heap block per byte is slow under the sanitizers: only for small inputs.
    if (size <= 4096 && ReadMailListInPieces(data, {1}) != expected)
        Fail("byte-by-byte reading differs");
    if (ReadMailListInPieces(data, PieceSizes(data)) != expected) Fail("piecewise reading differs");

    for (const auto& record : whole) {
        for (std::size_t f = 0; f < kMailListFieldCount; ++f) {
            if (record[f].size() > kMailListFieldCapacity[f]) Fail("field over its capacity");
            if (record[f].find('\0') != std::string::npos) Fail("zero byte in a field");
        }
    }
    return 0;
}
