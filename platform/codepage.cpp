/*
 * Converts text between UTF-8, UTF-16 and one single-byte code page, chosen once per process from
 * the ANSI_CODEPAGE environment variable as a number or an iconv name. It falls back to
 * windows-1252 when that variable is unset or unusable. Ansi() builds the page through iconv as
 * three tables, byte to unit, unit to byte and byte to uppercase byte, and every ANSI conversion
 * and AnsiUpper reads them. UTF-8 is decoded and encoded by hand, with U+FFFD for ill-formed
 * input. MultiByteToWideChar and WideCharToMultiByte add the size-query convention of CopyOut on
 * top.
 */
#include "platform/codepage.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// Stands in for each ill-formed UTF-8 sequence and each unpaired surrogate.
constexpr char16_t kReplacement = 0xFFFD;
// Written for each UTF-16 unit the code page has no byte for.
constexpr char kDefaultChar = '?';

// A single-byte code page as two tables: byte to UTF-16 unit, and back.
struct SingleByteTable {
    // These defaults describe the fallback page; BuildTable overwrites both from the charset it
    // succeeded with.
    unsigned number = 1252;
    std::string charset = "windows-1252";
    std::array<char16_t, 256> to_wide{};
    std::unordered_map<char16_t, unsigned char> from_wide;
    // upper[b] is the byte's uppercase within the same page, or b itself.
    std::array<unsigned char, 256> upper{};
};

// An all-digit string is read as a code page number. 28591 gives iso-8859-1, 28605 gives
// iso-8859-15, and 437, 850, 852 and 866 get a cp prefix. Any other number, such as 1251, becomes
// windows-1251. Anything else, empty included, is taken as an iconv name.
std::string CharsetFor(const std::string& name_or_number) {
    if (!name_or_number.empty() &&
        name_or_number.find_first_not_of("0123456789") == std::string::npos) {
        const unsigned n = static_cast<unsigned>(std::strtoul(name_or_number.c_str(), nullptr, 10));
        if (n == 28591) return "iso-8859-1";
        if (n >= 28592 && n <= 28605) return "iso-8859-" + std::to_string(n - 28590);
        if (n == 437 || n == 850 || n == 852 || n == 866) return "cp" + std::to_string(n);
        return "windows-" + std::to_string(n);
    }
    return name_or_number;
}

// Reverses CharsetFor for its three name forms, so "iso-8859-15" gives 28605; any other name gives
// 0.
unsigned NumberFor(const std::string& charset) {
    if (charset.rfind("windows-", 0) == 0)
        return static_cast<unsigned>(std::atoi(charset.c_str() + 8));
    if (charset.rfind("cp", 0) == 0) return static_cast<unsigned>(std::atoi(charset.c_str() + 2));
    if (charset.rfind("iso-8859-", 0) == 0)
        return 28590u + static_cast<unsigned>(std::atoi(charset.c_str() + 9));
    return 0;
}

// Builds the table through iconv. Bytes the code page leaves undefined map to the code point of
// the same value, as the Windows tables do. Only single-byte code pages are supported; anything
// else falls back to Windows-1252.
bool BuildTable(const std::string& charset, SingleByteTable& table) {
    iconv_t cd = iconv_open("UTF-16LE", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    for (unsigned b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8];
        char* inp = &in;
        char* outp = out;
        size_t inleft = 1, outleft = sizeof out;
        // Resets the shift state, so each byte is converted on its own.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
        const size_t produced = sizeof out - outleft;
        if (rc == static_cast<size_t>(-1) || produced != 2) {
            // A byte converted without error into something other than one unit rejects the
            // charset. A byte iconv refuses keeps its own value instead, so a refused 0x81 becomes
            // U+0081.
            if (rc != static_cast<size_t>(-1) && produced != 2 && inleft == 0) {
                iconv_close(cd);
                return false;  // a byte became more than one unit: not a single-byte page
            }
            table.to_wide[b] = static_cast<char16_t>(b);
        } else {
            // The output is little-endian: bytes 0xAC 0x20 give unit 0x20AC.
            table.to_wide[b] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                     (static_cast<unsigned char>(out[1]) << 8));
        }
    }
    iconv_close(cd);
    // Counting down means that, where several bytes give one unit, the lowest byte is written last
    // and kept.
    for (unsigned b = 256; b-- > 0;)
        table.from_wide[table.to_wide[b]] = static_cast<unsigned char>(b);
    table.charset = charset;
    table.number = NumberFor(charset);

    // High bytes are uppercased through towupper_l in the C.UTF-8 locale on their Unicode value;
    // without that locale they stay unchanged.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    for (unsigned b = 0; b < 256; ++b) {
        unsigned char up = static_cast<unsigned char>(b);
        if (b >= 'a' && b <= 'z') {
            up = static_cast<unsigned char>(b - 'a' + 'A');
        } else if (b >= 0x80 && utf8) {
            const wint_t w = towupper_l(table.to_wide[b], utf8);
            const auto found = table.from_wide.find(static_cast<char16_t>(w));
            // An uppercase with no byte in this page leaves the byte as it is.
            if (found != table.from_wide.end()) up = found->second;
        }
        table.upper[b] = up;
    }
    if (utf8) freelocale(utf8);
    return true;
}

const SingleByteTable& Ansi() {
    // As a function-local static it is built once on first use, even with threads racing to it,
    // and is not rebuilt if the environment changes later.
    static const SingleByteTable table = [] {
        SingleByteTable t;
        const char* env = std::getenv("ANSI_CODEPAGE");
        // A failed BuildTable may already have filled part of t, so the fallback starts from a
        // fresh table.
        if (env && *env && BuildTable(CharsetFor(env), t)) return t;
        SingleByteTable fallback;
        BuildTable("windows-1252", fallback);
        fallback.number = 1252;
        return fallback;
    }();
    return table;
}

// One UTF-8 sequence at s[i]: its code point and the position after it, or, when the bytes there
// are no whole well-formed sequence, ok false and the position of the byte that broke it (the
// end of the input when the sequence was cut short there).
struct Utf8Step {
    char32_t code = 0;
    size_t next = 0;
    bool ok = false;
};

Utf8Step DecodeOne(const unsigned char* s, size_t n, size_t i) {
    const unsigned char c = s[i];
    // ASCII is its own code point. Otherwise the lead byte sets the count of continuation bytes
    // and the range of the first one: after E0 it is A0..BF, after ED 80..9F, after F0 90..BF,
    // after F4 80..8F. This rules out overlong forms, surrogates and values above U+10FFFF.
    if (c < 0x80) return {c, i + 1, true};
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        // C0, C1, F5..FF and a stray continuation byte never start a sequence; only that byte is
        // consumed.
        return {0, i + 1, false};
    }
    size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        const unsigned char lo_k = k == 0 ? lo : 0x80, hi_k = k == 0 ? hi : 0xBF;
        // next points at the offending byte, so E0 80 consumes only E0 and decoding restarts at
        // 80. A sequence cut off by the end, such as a final E2 82, consumes both bytes, since j
        // equals n.
        if (j >= n || s[j] < lo_k || s[j] > hi_k) return {0, j, false};
        // For C3 A9 this gives (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (s[j] & 0x3F);
    }
    return {cp, j, true};
}

// UTF-8 to UTF-16; each maximal ill-formed subsequence becomes one U+FFFD.
std::u16string DecodeUtf8(const unsigned char* s, size_t n) {
    std::u16string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const Utf8Step step = DecodeOne(s, n, i);
        i = step.next;  // after a broken sequence: at the byte that broke it
        char32_t cp = step.code;
        if (!step.ok) {
            out.push_back(kReplacement);
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(const char16_t* s, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        // Only a high surrogate directly followed by a low one is joined; any other surrogate
        // reaches AppendUtf8 alone and is replaced there.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

bool IsUtf8(unsigned code_page) {
    return code_page == CP_UTF8;
}

// With dst_len 0 the count needed is returned. A null or too small buffer returns 0 and writes
// nothing, and empty input also returns 0, so 0 stands both for failure and for nothing to write.
int CopyOut(const std::u16string& units, char16_t* dst, int dst_len) {
    if (units.empty()) return 0;
    if (dst_len == 0) return static_cast<int>(units.size());
    if (!dst || static_cast<size_t>(dst_len) < units.size()) return 0;
    std::memcpy(dst, units.data(), units.size() * sizeof(char16_t));
    return static_cast<int>(units.size());
}

int CopyOut(const std::string& bytes, char* dst, int dst_len) {
    if (bytes.empty()) return 0;
    if (dst_len == 0) return static_cast<int>(bytes.size());
    if (!dst || static_cast<size_t>(dst_len) < bytes.size()) return 0;
    std::memcpy(dst, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

}  // namespace

unsigned AnsiCodePage() {
    return Ansi().number;
}
std::string AnsiCharsetName() {
    return Ansi().charset;
}

std::u16string ToWide(unsigned code_page, std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    // Any code page other than the UTF-8 one is read through the single ANSI table, one unit per
    // byte.
    if (IsUtf8(code_page)) return DecodeUtf8(s, text.size());
    const auto& table = Ansi();
    std::u16string out(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = table.to_wide[s[i]];
    return out;
}

std::string FromWide(unsigned code_page, std::u16string_view text) {
    if (IsUtf8(code_page)) return EncodeUtf8(text.data(), text.size());
    const auto& table = Ansi();
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto found = table.from_wide.find(text[i]);
        out[i] = found == table.from_wide.end() ? kDefaultChar : static_cast<char>(found->second);
    }
    return out;
}

int MultiByteToWideChar(unsigned code_page, unsigned long, const char* src, int src_len,
                        char16_t* dst, int dst_len) {
    // A null source, a zero length or a negative dst_len gives 0.
    if (!src || src_len == 0 || dst_len < 0) return 0;
    // A negative src_len takes the text up to and including its zero terminator, so the count
    // returned includes it too.
    const size_t n = src_len < 0 ? std::strlen(src) + 1 : static_cast<size_t>(src_len);
    return CopyOut(ToWide(code_page, std::string_view(src, n)), dst, dst_len);
}

int WideCharToMultiByte(unsigned code_page, unsigned long, const char16_t* src, int src_len,
                        char* dst, int dst_len) {
    if (!src || src_len == 0 || dst_len < 0) return 0;
    size_t n;
    if (src_len < 0) {
        n = 0;
        while (src[n]) ++n;
        ++n;  // the zero as well
    } else {
        n = static_cast<size_t>(src_len);
    }
    return CopyOut(FromWide(code_page, std::u16string_view(src, n)), dst, dst_len);
}

std::string AnsiToUtf8String(std::string_view ansi) {
    // Every ANSI byte has a unit, so this direction keeps every character.
    return FromWide(CP_UTF8, ToWide(CP_ACP, ansi));
}
std::string Utf8ToAnsiString(std::string_view utf8) {
    // Characters the ANSI page lacks come back as '?'.
    return FromWide(CP_ACP, ToWide(CP_UTF8, utf8));
}

// Returns the length of the longest prefix of whole well-formed sequences; for "ab" followed by a
// lone C3 it is 2.
size_t Utf8WellFormedPrefix(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // Plain ASCII, the bulk of most texts, eight bytes at a time.
        while (i + 8 <= n) {
            // memcpy reads eight bytes with no alignment demand. A word with any top bit set stops
            // the fast path, and DecodeOne takes over at that word's first byte.
            uint64_t word;
            std::memcpy(&word, s + i, sizeof word);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        const Utf8Step step = DecodeOne(s, n, i);
        if (!step.ok) break;
        i = step.next;
    }
    return i;
}

void AppendUtf8(std::string& out, char32_t code) {
    // Values beyond U+10FFFF and surrogates are written as U+FFFD, the bytes EF BF BD.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// One table lookup, so bytes below 0x80 other than a to z come back unchanged.
unsigned char AnsiUpper(unsigned char c) {
    return Ansi().upper[c];
}

// Byte by byte, so the length never changes.
std::string AnsiUpper(std::string_view text) {
    std::string out(text);
    for (auto& ch : out) ch = static_cast<char>(AnsiUpper(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace platform
