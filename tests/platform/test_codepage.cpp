/*
 * Checks the platform layer's conversions between the ANSI code page, UTF-16 and UTF-8. The two
 * table tests run each row through AnsiToUtf8String and Utf8ToAnsiString. In the first table every
 * row must convert both ways and come back exactly. The second table goes one way only and shows
 * which input becomes the default character '?'. Utf8WellFormedPrefix is checked for where it
 * stops, and the Win32-style MultiByteToWideChar and WideCharToMultiByte for their pattern of
 * asking for a size and then filling a buffer. AnsiUpper and AppendUtf8 are checked at their
 * edges.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"

using namespace platform;

TEST(CodePageTest, DefaultIsWindows1252) {
    // Both the number and the name are checked, so changing one without the other fails here.
    EXPECT_EQ(AnsiCodePage(), 1252u);
    EXPECT_EQ(AnsiCharsetName(), "windows-1252");
}

// Each row is checked in both directions, so every ansi text must come back exactly from its utf8
// form. For example, the byte 0x81 has no character in the code page, yet it keeps its value as
// the code point 0x81, written as the two bytes C2 81.
TEST(CodePageTest, AnsiUtf8Table) {
    struct Case {
        const char* name;
        std::string ansi;
        std::string utf8;
    } cases[] = {
        {"ascii", "Invoice 42", "Invoice 42"},
        {"latin letters", "M\xFCller \xE9t\xE9", "M\xC3\xBCller \xC3\xA9t\xC3\xA9"},
        {"euro sign from the 0x80 row", "\x80", "\xE2\x82\xAC"},
        {"undefined 0x81 keeps its value", "\x81", "\xC2\x81"},
        {"curly quotes", "\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiToUtf8String(c.ansi), c.utf8) << c.name;
        EXPECT_EQ(Utf8ToAnsiString(c.utf8), c.ansi) << c.name;
    }
}

// This direction only, since '?' would not convert back. The count of '?' follows the row: an
// emoji needs a UTF-16 pair and gives two, a sequence cut by the end of the text gives one, and
// the overlong and surrogate forms give one for each of their bytes.
TEST(CodePageTest, UnmappedAndMalformedBecomeTheDefaultCharacter) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string ansi;
    } cases[] = {
        {"cyrillic", "\xD0\x96", "?"},          {"emoji is two units", "\xF0\x9F\x98\x80", "??"},
        {"lone continuation", "a\x80z", "a?z"}, {"truncated sequence", "a\xE2\x82", "a?"},
        {"overlong slash", "\xC0\xAF", "??"},   {"encoded surrogate", "\xED\xA0\x80", "???"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToAnsiString(c.utf8), c.ansi) << c.name;
}

// The prefix is a byte count up to the first sequence that is malformed, overlong, a surrogate,
// above U+10FFFF or cut by the end of the text. The rows with eight or more ASCII bytes before the
// break check that a run of plain bytes is counted right up to it, e.g. "abcdefgh" plus a two-byte
// letter gives 10.
TEST(CodePageTest, WellFormedUtf8PrefixEndsAtTheFirstBrokenOrCutSequence) {
    struct Case {
        const char* name;
        std::string text;
        size_t prefix;
    } cases[] = {
        {"empty", "", 0},
        {"ascii longer than a word", "Invoice 42 of the year", 22},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 9},
        {"ascii word then a letter", "abcdefgh\xC3\xA9", 10},
        {"cut at the end", "Caf\xC3", 3},
        {"four-byte cut after three", "ab\xF0\x9F\x98", 2},
        {"latin-1 letter", "Caf\xE9 noir", 3},
        {"lone continuation after a word", "abcdefghij\x80", 10},
        {"overlong slash", "a\xC0\xAF", 1},
        {"encoded surrogate", "\xED\xA0\x80", 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8WellFormedPrefix(c.text), c.prefix) << c.name;
}

// The first call passes a null output and size 0 to get the count needed, and the second fills a
// buffer of that size. "Gr" plus two single-byte letters gives four UTF-16 units, and as UTF-8 the
// same text takes six bytes, two for each non-ASCII letter.
TEST(CodePageTest, TwoPassCallsLikeTheWin32Functions) {
    const char text[] = "Gr\xFC\xDF";
    const int needed = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, 4, nullptr, 0);
    ASSERT_EQ(needed, 4);
    std::u16string wide(needed, u'\0');
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, 4, wide.data(), needed), 4);
    EXPECT_EQ(wide, u"Gr\u00FC\u00DF");
    // A buffer too small for the whole result gives 0, not a partial count.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 4, wide.data(), 2), 0);  // buffer too small
    // A length of -1 reads up to the terminating zero and counts it, so four letters plus the zero
    // give 5.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 5);     // with the zero
    // An empty input gives 0, the same value as a failure.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 0, nullptr, 0), 0);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), 4, nullptr, 0);
    EXPECT_EQ(bytes, 6);
    std::string utf8(bytes, '\0');
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide.data(), 4, utf8.data(), bytes), 6);
    EXPECT_EQ(utf8, "Gr\xC3\xBC\xC3\x9F");
    // A lone high surrogate has no UTF-8 form, so FromWide writes the three bytes of the
    // replacement character in its place and keeps the letters on either side.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    EXPECT_EQ(FromWide(CP_UTF8, std::u16string_view(lone, 3)),
              "a\xEF\xBF\xBD"
              "b");
}

// Letters with an upper case in the code page are mapped, including letters in the 0x80 to 0x9F
// row; bytes without a single upper case, digits and punctuation are left as they are.
TEST(CodePageTest, UpperCaseInTheAnsiCodePage) {
    EXPECT_EQ(AnsiUpper("m\xFCller smith"), "M\xDCLLER SMITH");
    EXPECT_EQ(AnsiUpper("\x9A\x9C\x9E\xFF"), "\x8A\x8C\x8E\x9F");  // š œ ž ÿ
    EXPECT_EQ(AnsiUpper("\xDF\xB5 1-2"), "\xDF\xB5 1-2");          // ß and µ have no single upper
}

// Every row is appended after "x", which also checks that AppendUtf8 adds to the string rather
// than replacing it. The rows sit on the length boundaries: 0x7F is the last one-byte value and
// 0x80 the first two-byte one. Surrogates and anything above 0x10FFFF become the three-byte
// replacement character.
TEST(CodePageTest, AppendUtf8WritesEachLengthAndReplacesWhatHasNoForm) {
    struct Case {
        const char* name;
        char32_t code;
        std::string utf8;
    } cases[] = {
        {"zero byte", 0x0, std::string(1, '\0')},
        {"last one-byte", 0x7F, "\x7F"},
        {"first two-byte", 0x80, "\xC2\x80"},
        {"last two-byte", 0x7FF, "\xDF\xBF"},
        {"first three-byte", 0x800, "\xE0\xA0\x80"},
        {"euro sign", 0x20AC, "\xE2\x82\xAC"},
        {"before the surrogates", 0xD7FF, "\xED\x9F\xBF"},
        {"high surrogate", 0xD800, "\xEF\xBF\xBD"},
        {"low surrogate", 0xDFFF, "\xEF\xBF\xBD"},
        {"after the surrogates", 0xE000, "\xEE\x80\x80"},
        {"first four-byte", 0x10000, "\xF0\x90\x80\x80"},
        {"last code point", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {"beyond the last", 0x110000, "\xEF\xBF\xBD"},
        {"far beyond", 0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        AppendUtf8(out, c.code);
        EXPECT_EQ(out, "x" + c.utf8) << c.name;
    }
}
