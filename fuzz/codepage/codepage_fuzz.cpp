// Fuzz target for the code-page conversions. The input is taken as UTF-8, as little-endian
// UTF-16 units and as ANSI text (Windows-1252, the default code page).
//
// Checked: UTF-8 is decoded as a table of every scalar value's encoding says, each maximal
// ill-formed piece becoming one U+FFFD; valid UTF-8 comes back unchanged through UTF-16, and
// what the encoder writes is always valid; UTF-16 comes back unchanged through UTF-8 except for
// unpaired surrogates, which become U+FFFD; ANSI maps byte by byte as the Windows-1252 table says
// and comes back unchanged through UTF-8; the Win32-shaped calls report the size they need,
// write exactly that, and refuse a buffer one unit short; the mail library's conversions agree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "mail/text/text_conversion.h"
#include "platform/codepage.h"

namespace {

using platform::CP_ACP;
using platform::CP_UTF8;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "code page fuzz: %s\n", what);
    std::abort();
}

void AppendUtf16(std::u16string& out, char32_t code) {
    if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<char16_t>(code);
    }
}

// A byte sequence of up to four bytes as one number, its length in the top byte.
std::uint64_t Key(std::string_view bytes) {
    std::uint64_t key = static_cast<std::uint64_t>(bytes.size()) << 32;
    for (const char c : bytes)
        key = (key & ~0xFFFFFFFFull) | ((key & 0xFFFFFFull) << 8) | static_cast<unsigned char>(c);
    return key;
}

std::string Encode(char32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Every well-formed UTF-8 sequence (the encoding of a scalar value) and every proper start of
// one, found by encoding all scalar values: a definition independent of any decoder.
struct Utf8Sequences {
    std::unordered_map<std::uint64_t, char32_t> whole;
    std::unordered_set<std::uint64_t> starts;
    Utf8Sequences() {
        for (char32_t code = 0; code <= 0x10FFFF; ++code) {
            if (code >= 0xD800 && code <= 0xDFFF) continue;
            const std::string bytes = Encode(code);
            whole.emplace(Key(bytes), code);
            for (std::size_t k = 1; k < bytes.size(); ++k)
                starts.insert(Key(std::string_view(bytes).substr(0, k)));
        }
    }
};

// UTF-8 decoded by that definition: at each position a whole sequence, or else the longest start
// of one (at least one byte) as one U+FFFD.
std::u16string ReferenceDecode(std::string_view text) {
    static const Utf8Sequences sequences;
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start_length = 0;
        bool decoded = false;
        for (std::size_t k = 1; k <= 4 && i + k <= text.size(); ++k) {
            const std::uint64_t key = Key(text.substr(i, k));
            if (const auto found = sequences.whole.find(key); found != sequences.whole.end()) {
                AppendUtf16(out, found->second);
                i += k;
                decoded = true;
                break;
            }
            if (!sequences.starts.count(key)) break;
            start_length = k;
        }
        if (decoded) continue;
        out += u'\xFFFD';
        i += start_length == 0 ? 1 : start_length;
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    const std::u16string decoded = ReferenceDecode(text);
    std::size_t replacements_written = 0;
    for (std::size_t at = text.find("\xEF\xBF\xBD"); at != std::string_view::npos;
         at = text.find("\xEF\xBF\xBD", at + 1))
        ++replacements_written;
    std::size_t replacements = 0;
    for (const char16_t unit : decoded) replacements += unit == u'\xFFFD';
    return replacements == replacements_written;
}

// UTF-16 with each unpaired surrogate as U+FFFD.
std::u16string WithoutUnpairedSurrogates(std::u16string_view units) {
    std::u16string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            out += u;
            out += units[++i];
        } else {
            out += (u >= 0xD800 && u <= 0xDFFF) ? u'\xFFFD' : u;
        }
    }
    return out;
}

char16_t Windows1252(unsigned char byte) {
    static const char16_t k80to9F[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return byte >= 0x80 && byte <= 0x9F ? k80to9F[byte - 0x80] : byte;
}

// The two Win32-shaped calls: the size asked equals the size written into a buffer of exactly
// that size (a heap block, so a write past it is caught), and a buffer one short is refused
// (a size of 0 asks for the size, as in Win32).
void CheckWin32Calls(unsigned code_page, std::string_view bytes, const std::u16string& expected) {
    const int n = static_cast<int>(bytes.size());
    const int needed = platform::MultiByteToWideChar(code_page, 0, bytes.data(), n, nullptr, 0);
    if (needed != static_cast<int>(expected.size()))
        Fail("MultiByteToWideChar asks for a wrong size");
    if (needed == 0) return;
    auto wide = std::make_unique<char16_t[]>(static_cast<std::size_t>(needed));
    if (platform::MultiByteToWideChar(code_page, 0, bytes.data(), n, wide.get(), needed) !=
            needed ||
        std::u16string_view(wide.get(), static_cast<std::size_t>(needed)) != expected)
        Fail("MultiByteToWideChar writes other units");
    if (needed > 1 &&
        platform::MultiByteToWideChar(code_page, 0, bytes.data(), n, wide.get(), needed - 1) != 0)
        Fail("MultiByteToWideChar takes a buffer too small");

    const std::string back = platform::FromWide(code_page, expected);
    const int units = static_cast<int>(expected.size());
    const int size =
        platform::WideCharToMultiByte(code_page, 0, expected.data(), units, nullptr, 0);
    if (size != static_cast<int>(back.size())) Fail("WideCharToMultiByte asks for a wrong size");
    auto narrow = std::make_unique<char[]>(static_cast<std::size_t>(size));
    if (platform::WideCharToMultiByte(code_page, 0, expected.data(), units, narrow.get(), size) !=
            size ||
        std::string_view(narrow.get(), static_cast<std::size_t>(size)) != back)
        Fail("WideCharToMultiByte writes other bytes");
    if (size > 1 && platform::WideCharToMultiByte(code_page, 0, expected.data(), units,
                                                  narrow.get(), size - 1) != 0)
        Fail("WideCharToMultiByte takes a buffer too small");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // The conversions read the code page once; this target checks the default one.
    static const bool default_code_page =
        (unsetenv("ANSI_CODEPAGE"), platform::AnsiCodePage() == 1252);
    if (!default_code_page) Fail("the ANSI code page is not Windows-1252");
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);

    // UTF-8 to UTF-16 and back.
    const std::u16string wide = platform::ToWide(CP_UTF8, data);
    if (wide != ReferenceDecode(data)) Fail("UTF-8 decoded otherwise than the reference reads it");
    const std::string utf8 = platform::FromWide(CP_UTF8, wide);
    if (!IsValidUtf8(utf8) || platform::ToWide(CP_UTF8, utf8) != wide)
        Fail("UTF-8 written is not valid");
    if (IsValidUtf8(data) && utf8 != data) Fail("valid UTF-8 changed on the way through UTF-16");
    CheckWin32Calls(CP_UTF8, data, wide);

    // UTF-16 to UTF-8 and back.
    const std::u16string units = kestrom::WideFromBytes(data);
    const std::string encoded = platform::FromWide(CP_UTF8, units);
    if (!IsValidUtf8(encoded)) Fail("UTF-8 written from UTF-16 is not valid");
    if (platform::ToWide(CP_UTF8, encoded) != WithoutUnpairedSurrogates(units))
        Fail("UTF-16 changed on the way through UTF-8");

    // ANSI to UTF-16 and UTF-8 and back.
    const std::u16string from_ansi = platform::ToWide(CP_ACP, data);
    if (from_ansi.size() != data.size()) Fail("ANSI is not one unit a byte");
    for (std::size_t i = 0; i < data.size(); ++i)
        if (from_ansi[i] != Windows1252(static_cast<unsigned char>(data[i])))
            Fail("ANSI byte mapped wrongly");
    if (platform::FromWide(CP_ACP, from_ansi) != data)
        Fail("ANSI changed on the way through UTF-16");
    const std::string ansi_utf8 = platform::AnsiToUtf8String(data);
    if (platform::FromWide(CP_UTF8, from_ansi) != ansi_utf8)
        Fail("ANSI to UTF-8 differs from its two steps");
    if (platform::Utf8ToAnsiString(ansi_utf8) != data)
        Fail("ANSI changed on the way through UTF-8");
    CheckWin32Calls(CP_ACP, data, from_ansi);
    const std::string upper = platform::AnsiUpper(data);
    if (upper.size() != data.size() || platform::AnsiUpper(upper) != upper)
        Fail("upper case not stable");

    // The mail library's conversions.
    const std::string_view before_zero = data.substr(0, data.find('\0'));
    if (kestrom::AnsiToWide(data) != from_ansi) Fail("AnsiToWide differs");
    if (kestrom::WideToAnsi(from_ansi) != data) Fail("WideToAnsi differs");
    if (kestrom::Utf8ToWide(data) != platform::ToWide(CP_UTF8, before_zero))
        Fail("Utf8ToWide differs");
    if (kestrom::AnsiToUtf8(data) !=
        platform::FromWide(CP_UTF8, from_ansi.substr(0, from_ansi.find(u'\0'))))
        Fail("AnsiToUtf8 differs");
    if (kestrom::Utf8ToAnsi(data) !=
        platform::FromWide(CP_ACP, platform::ToWide(CP_UTF8, before_zero)))
        Fail("Utf8ToAnsi differs");
    const std::u16string_view units_before_zero =
        std::u16string_view(units).substr(0, units.find(u'\0'));
    if (kestrom::WideToUtf8(units) != platform::FromWide(CP_UTF8, units_before_zero))
        Fail("WideToUtf8 differs");
    return 0;
}
