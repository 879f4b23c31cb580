// Text conversions: the six internal conversions directly, and the three exports in the real
// library (result buffers, null results, unshared file reads). The ANSI code page is the default
// Windows-1252 throughout.
#include <gtest/gtest.h>

#include <filesystem>

#include "mail/text/text_conversion.h"
#include "tests/mail/probe_runner.h"
#include "tests/support/file_holder.h"

namespace {

using kestrom::AnsiToUtf8;
using kestrom::AnsiToWide;
using kestrom::Utf8ToAnsi;
using kestrom::Utf8ToWide;
using kestrom::WideToAnsi;
using kestrom::WideToUtf8;

// Every test in this file uses this fixture, so the environment variable is cleared before the
// first conversion that runs in this process.
class TextConversion : public ::testing::Test {
protected:
    // The conversions read the code page once per process: pin the default before the first.
    static void SetUpTestSuite() { ::unsetenv("ANSI_CODEPAGE"); }
};

// One row of the Utf8ToAnsi table; name is streamed with a failing expectation so the broken row
// can be found.
struct Utf8AnsiCase {
    const char* name;
    // A std::string rather than a literal pointer, so a row can hold bytes after a zero, as
    // StopsAtZero does by giving its length 5 explicitly.
    std::string utf8;
    std::string ansi;  // Utf8ToAnsi(utf8)
};

TEST_F(TextConversion, Utf8ToAnsiTable) {
    const Utf8AnsiCase cases[] = {
        {"Ascii", "Plain text, 123 <>&", "Plain text, 123 <>&"},
        {"Latin", "caf\xC3\xA9 \xC3\x84rger", "caf\xE9 \xC4rger"},
        {"EuroSignInWindows1252", "\xE2\x82\xAC", "\x80"},
        {"MissingFromCodePage", "\xE6\x97\xA5\xE6\x9C\xAC", "??"},
        {"OutsideBmp", "\xF0\x9F\x98\x80", "??"},  // a surrogate pair: one "?" per unit
        {"MalformedLeadByte", "a\xC3(b", "a?(b"},
        {"LoneContinuation", "\x80x", "?x"},
        {"StopsAtZero", std::string("ab\0cd", 5), "ab"},
        {"Empty", "", ""},
    };
    for (const Utf8AnsiCase& c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.name;
}

// The reverse direction: one ANSI byte can grow to two or three UTF-8 bytes, as 0xE9 and 0x80
// show.
TEST_F(TextConversion, AnsiToUtf8Table) {
    EXPECT_EQ(AnsiToUtf8("Plain"), "Plain");
    EXPECT_EQ(AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(AnsiToUtf8("\x80"), "\xE2\x82\xAC");
    // AnsiToWide keeps zero units; WideToUtf8 then stops at the first.
    EXPECT_EQ(AnsiToUtf8(std::string("ab\0cd", 5)), "ab");
    // Empty input gives an empty result, not a failure.
    EXPECT_EQ(AnsiToUtf8(""), "");
}

// AnsiToWide and WideToAnsi keep the whole length, zeros included; Utf8ToWide and WideToUtf8 end
// their result at the first zero unit.
TEST_F(TextConversion, WholeLengthAgainstUpToTheFirstZero) {
    const std::string with_zero("a\0b", 3);
    EXPECT_EQ(AnsiToWide(with_zero), std::u16string(u"a\0b", 3));
    EXPECT_EQ(WideToAnsi(std::u16string(u"a\0b", 3)), with_zero);
    EXPECT_EQ(Utf8ToWide(with_zero), u"a");
    EXPECT_EQ(WideToUtf8(std::u16string(u"\u00E9\0b", 3)), "\xC3\xA9");
    // U+FEFF is not dropped as a byte-order mark; it is a character with no Windows-1252 byte, so
    // it becomes "?".
    EXPECT_EQ(WideToAnsi(u"\uFEFFx"), "?x");
    // A three-byte sequence cut after two bytes decodes to a single U+FFFD replacement unit.
    EXPECT_EQ(Utf8ToWide("\xE2\x82"), u"\uFFFD");
}

// Bytes are paired low first: "A\0" gives 'A' and "\xAC\x20" gives U+20AC, while the fifth byte
// "!" has no partner and is left out.
TEST_F(TextConversion, WideFromBytesIsLittleEndianAndDropsAnOddLastByte) {
    EXPECT_EQ(kestrom::WideFromBytes(std::string("A\0\xAC\x20!", 5)), u"A\u20AC");
    EXPECT_EQ(kestrom::WideFromBytes(""), u"");
}

// Builds the bytes of a little-endian UTF-16 file with no byte-order mark, low byte first, so u"A"
// becomes "A\0"; a character outside the BMP is written as its two surrogate units.
std::string Utf16File(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Runs the exports through the probe process; "@null" passes a null pointer and "abandon" ends the
// probe without unloading the library.
TEST_F(TextConversion, ExportsInTheRealLibrary) {
    test_support::TempHome home;
    const std::string letters_e9(40000, '\xE9');
    // 40000 ASCII letters pass byte for byte, so the 32767-byte cap shows as exactly 32767
    // letters.
    const std::string utf8_max(32767, 'u');
    const probe::Lines lines =
        probe::RunProbeOk(home, {"KSUTF8TOANSI", "",
                                 "KSUTF8TOANSI", "@null",
                                 "KSANSITOUTF8", "",
                                 "KSANSITOUTF8", "@null",
                                 "KSUTF8TOANSI", "Plain ASCII",
                                 "KSANSITOUTF8", "Plain ASCII",
                                 "KSUTF8TOANSI", probe::Escape("\xE6\x97\xA5 caf\xC3\xA9 a\xC3(b"),
                                 "KSANSITOUTF8", probe::Escape("caf\xE9 \x80"),
                                 "KSANSITOUTF8", probe::Repeat(40000, "\xE9"),
                                 "KSUTF8TOANSI", probe::Repeat(40000, "u"),
                                 "abandon"});
    // One result line per converting command; abandon prints nothing.
    ASSERT_EQ(lines.size(), 10u);
    const probe::Lines expected_short = {{"KSUTF8TOANSI", ""},
                                         {"KSUTF8TOANSI", ""},
                                         {"KSANSITOUTF8", ""},
                                         {"KSANSITOUTF8", ""},
                                         {"KSUTF8TOANSI", "Plain ASCII"},
                                         {"KSANSITOUTF8", "Plain ASCII"},
                                         {"KSUTF8TOANSI", "? caf\xE9 a?(b"},
                                         {"KSANSITOUTF8", "caf\xC3\xA9 \xE2\x82\xAC"}};
    // A null argument prints as an empty result, like the empty string. In the mixed line the
    // first character becomes "?", e-acute becomes 0xE9 and the broken "\xC3(" becomes "?(".
    EXPECT_EQ(probe::Lines(lines.begin(), lines.begin() + 8), expected_short);
    // 40000 two-byte characters: cut after the 32767th byte, inside the last character.
    std::string cut;
    // 16383 pairs make 32766 bytes; the single lead byte added next is the 32767th.
    for (int i = 0; i < 16383; ++i) cut += "\xC3\xA9";
    cut += '\xC3';
    EXPECT_EQ(lines[8], (std::vector<std::string>{"KSANSITOUTF8", cut}));
    EXPECT_EQ(lines[9], (std::vector<std::string>{"KSUTF8TOANSI", utf8_max}));
}

// A result handed back to the function that made it, f(f(text)), is read whole before the
// function writes its result buffer again.
TEST_F(TextConversion, AResultPassedBackToItsOwnFunctionKeepsItsText) {
    test_support::TempHome home;
    const std::string folder = home.Root() + "/files";
    std::filesystem::create_directory(folder);
    const std::string second = folder + "/second.txt";
    // second.txt holds the text that reading it twice should end in.
    ASSERT_TRUE(test_support::WriteFile(second, Utf16File(u"second file")));
    const std::string first = folder + "/first.txt";
    // first.txt holds second.txt's path, so reading first.txt gives that path and reading the
    // result gives "second file".
    std::u16string first_text(second.begin(), second.end());  // the path is ASCII
    ASSERT_TRUE(test_support::WriteFile(first, Utf16File(first_text)));

    struct Case {
        const char* name;
        const char* function;
        std::string text;
        std::string twice;  // f(f(text))
    };
    // Second passes traced: "caf\xE9" read again as UTF-8 is a broken sequence, so "caf?";
    // "caf\xC3\xA9" read again as ANSI turns each of its two bytes into two, giving
    // "caf\xC3\x83\xC2\xA9"; 32767 letters are under the cap and stay as they are; an extracted
    // address extracts to itself.
    const Case cases[] = {
        {"ascii to ANSI", "KSUTF8TOANSI", "hello", "hello"},
        {"e-acute to ANSI", "KSUTF8TOANSI", "caf\xC3\xA9", "caf?"},  // ANSI e-acute is no UTF-8
        {"longest to ANSI", "KSUTF8TOANSI", probe::Repeat(40000, "u"), std::string(32767, 'u')},
        {"ascii to UTF-8", "KSANSITOUTF8", "hello", "hello"},
        {"e-acute to UTF-8", "KSANSITOUTF8", "caf\xE9", "caf\xC3\x83\xC2\xA9"},
        {"address with a name", "KSEXTRACTMAILADDR", "John Smith <john@example.com>",
         "john@example.com"},
        {"bare address", "KSEXTRACTMAILADDR", "john@example.com", "john@example.com"},
        {"file naming a file", "KSREADUCODEFILE", first, "second file"},
    };
    std::vector<std::string> commands;
    for (const Case& c : cases) {
        // Texts made by probe::Repeat start with "@repeat:" and are passed as they stand for the
        // probe to expand.
        const bool repeated = c.text.rfind("@repeat:", 0) == 0;
        commands.insert(commands.end(),
                        {"chained", c.function, repeated ? c.text : probe::Escape(c.text)});
    }
    commands.push_back("abandon");
    const probe::Lines lines = probe::RunProbeOk(home, commands);
    // One line per case, in case order.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        // Compared with == inside EXPECT_TRUE so a failure prints the case name and the result's
        // byte count, not a string of up to 32767 bytes.
        EXPECT_TRUE(lines[i] == (std::vector<std::string>{"chained", cases[i].twice}))
            << cases[i].name << ": " << lines[i].back().size() << " bytes";
    }
}

TEST_F(TextConversion, ReadUnicodeFileInTheRealLibrary) {
    test_support::TempHome home;
    const std::string folder = home.Root() + "/files";
    std::filesystem::create_directory(folder);
    // Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a lambda that returns a value.
    const auto file = [&](const char* name, const std::string& content) {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(test_support::WriteFile(path, content));
        return path;
    };
    // The result is ANSI: e-acute becomes 0xE9, the euro sign 0x80 and the last character, with no
    // ANSI byte, "?".
    const std::string plain = file("plain.txt", Utf16File(u"Hello \u00E9\u20AC \u65E5"));
    // A leading U+FEFF is kept and converted like any unit, so the result starts with "?".
    const std::string bom = file("bom.txt", Utf16File(u"\uFEFFText"));
    // The odd last byte "c" has no partner and is left out.
    const std::string odd = file("odd.txt", Utf16File(u"ab") + "c");
    // The result ends at the zero unit, so only "before" remains.
    const std::string zero = file("zero.txt", Utf16File(std::u16string(u"before\0after", 12)));
    // An empty file gives an empty result, while each path that cannot be read gives null.
    const std::string empty = file("empty.txt", "");
    // 70000 units, more than the 65535 the result holds.
    const std::string big = file("big.txt", Utf16File(std::u16string(70000, u'z')));
    const std::string utf8 = file("utf8.txt", "AB");
    const std::string held = file("held.txt", Utf16File(u"held"));
    test_support::FileHolder holder(held);
    // Without the file held, the held.txt row would test an ordinary read.
    ASSERT_TRUE(holder.Holding());

    // After the readable files come a missing file, a folder, an empty path, a null argument, two
    // wildcard patterns and a trailing colon; each of them expects null.
    const probe::Lines lines = probe::RunProbeOk(home, {"KSREADUCODEFILE", plain,
                                                        "KSREADUCODEFILE", bom,
                                                        "KSREADUCODEFILE", odd,
                                                        "KSREADUCODEFILE", zero,
                                                        "KSREADUCODEFILE", empty,
                                                        "KSREADUCODEFILE", big,
                                                        "KSREADUCODEFILE", utf8,
                                                        "KSREADUCODEFILE", held,
                                                        "KSREADUCODEFILE", folder + "/missing.txt",
                                                        "KSREADUCODEFILE", folder,
                                                        "KSREADUCODEFILE", "",
                                                        "KSREADUCODEFILE", "@null",
                                                        "KSREADUCODEFILE", folder + "/*.txt",
                                                        "KSREADUCODEFILE", folder + "/plain.tx?",
                                                        "KSREADUCODEFILE", plain + ":",
                                                        "abandon"});
    const probe::Lines expected = {{"KSREADUCODEFILE", "Hello \xE9\x80 ?"},
                                   {"KSREADUCODEFILE", "?Text"},
                                   {"KSREADUCODEFILE", "ab"},
                                   {"KSREADUCODEFILE", "before"},
                                   {"KSREADUCODEFILE", ""},
                                   {"KSREADUCODEFILE", std::string(65535, 'z')},
                                   {"KSREADUCODEFILE", "?"},  // "AB" read as the one unit U+4241
                                   {"KSREADUCODEFILE", ""},   // held open by this process
                                   {"KSREADUCODEFILE", "@null"},
                                   {"KSREADUCODEFILE", "@null"},
                                   {"KSREADUCODEFILE", "@null"},
                                   {"KSREADUCODEFILE", "@null"},
                                   {"KSREADUCODEFILE", "@null"},
                                   {"KSREADUCODEFILE", "@null"},
                                   {"KSREADUCODEFILE", "@null"}};
    // One comparison checks both the number of results and their order.
    EXPECT_EQ(lines, expected);
}

// KSREADUCODEFILE reads only the head of a file that its result can hold. Each file here is
// followed by 8 GB of hole: reading the whole of it would take that much memory and time. Two
// units that make one character (U+1F600) give one byte, so the head is twice the result's length
// in units; the device /dev/zero, which never ends, is no file at all.
TEST_F(TextConversion, ReadUnicodeFileReadsOnlyWhatItsResultCanHold) {
    test_support::TempHome home;
    // Writes the head as UTF-16, then extends the file to 8ull << 30 bytes, 8 GiB, with nothing
    // written after the head.
    const auto huge = [&](const char* name, const std::u16string& head) {
        const std::string path = home.Root() + "/" + name;
        EXPECT_TRUE(test_support::WriteFile(path, Utf16File(head)));
        std::filesystem::resize_file(path, 8ull << 30);
        return path;
    };
    std::u16string pairs;
    // 70000 characters of two units each, 140000 units in all.
    for (int i = 0; i < 70000; ++i) pairs += u"\U0001F600";
    const std::string letters = huge("letters.txt", std::u16string(70000, u'y'));
    const std::string faces = huge("faces.txt", pairs);

    const probe::Lines lines =
        probe::RunProbeOk(home, {"KSREADUCODEFILE", letters, "KSREADUCODEFILE", faces,
                                 "KSREADUCODEFILE", "/dev/zero", "abandon"});
    // 65535 'y' from 70000; 65535 '?', one per surrogate pair.
    const probe::Lines expected = {{"KSREADUCODEFILE", std::string(65535, 'y')},
                                   {"KSREADUCODEFILE", std::string(65535, '?')},
                                   {"KSREADUCODEFILE", "@null"}};
    EXPECT_EQ(lines, expected);
}

}  // namespace
