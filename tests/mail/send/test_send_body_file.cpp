// Mail bodies read from files: which fields name a file, UTF-16 conversion, files held by others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mail/send/body_file.h"
#include "tests/support/file_holder.h"
#include "tests/support/temp_home.h"

using namespace kestrom;

namespace {

// Builds the bytes of a little-endian UTF-16 file, low byte of each unit first; for example u"ab"
// gives a, 0, b, 0. With marker set, the FF FE byte order mark goes in front.
std::string Utf16File(std::u16string_view text, bool marker) {
    std::string bytes = marker ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Gives each test its own temporary folder. Write stores a file there, returns its full path and
// marks the test failed, without stopping it, if the write does not succeed.
class BodyFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        EXPECT_TRUE(test_support::WriteFile(path, bytes));
        return path;
    }
    test_support::TempFolder folder_{"send-bodyfile"};
    // Filled from folder_, so folder_ must stay declared above it, because members are set up in
    // declaration order.
    const std::string dir_ = folder_.Path();
};

}  // namespace

// Only a leading little-endian marker makes BodyFileText convert. Bytes without a marker, or with
// the big-endian one, come back as they are. In the odd-byte case, marker plus a,0,b,0 plus c
// leaves five bytes after the marker; the trailing c has no partner and is dropped, giving "ab".
TEST(SendBodyFile, BytesToText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain bytes stay as they are", "Caf\xE9 <b>x</b>\r\n", "Caf\xE9 <b>x</b>\r\n"},
        {"empty", "", ""},
        {"UTF-16 with marker becomes ANSI", Utf16File(u"Caf\u00e9 \u20ac", true), "Caf\xE9 \x80"},
        {"a character the code page lacks becomes ?", Utf16File(u"a\u4e2db", true), "a?b"},
        {"an odd last byte is ignored", Utf16File(u"ab", true) + "c", "ab"},
        {"the marker alone is an empty body", std::string("\xFF\xFE", 2), ""},
        {"UTF-16 without marker is bytes", Utf16File(u"ab", false), std::string("a\0b\0", 4)},
        {"big-endian marker is bytes", std::string("\xFE\xFF\0a", 4),
         std::string("\xFE\xFF\0a", 4)},
    };
    for (const auto& c : cases) EXPECT_EQ(BodyFileText(c.bytes), c.text) << c.name;
}

// Only a path naming an existing readable file is loaded; the body then holds its contents and the
// folder is its directory with a trailing slash. A missing file, a directory, a wildcard, a
// relative name, plain text and the empty field all stay as text with an empty folder.
TEST_F(BodyFileTest, WhichBodiesAreFiles) {
    const std::string html = Write("body.html", "<p>hello</p>");
    std::filesystem::create_directory(dir_ + "/folder");
    struct Case {
        std::string field;
        std::string text;
        std::string folder;
    } cases[] = {
        {html, "<p>hello</p>", dir_ + "/"},
        {dir_ + "/missing.html", dir_ + "/missing.html", ""},
        {dir_ + "/folder", dir_ + "/folder", ""},
        {dir_ + "/body.*", dir_ + "/body.*", ""},
        {"body.html", "body.html", ""},  // relative: the text itself
        {"Hello there", "Hello there", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const MailBody body = LoadMailBody(c.field);
        EXPECT_EQ(body.text, c.text) << c.field;
        EXPECT_EQ(body.folder, c.folder) << c.field;
    }
}

// While FileHolder keeps the file open, loading falls back to the field itself, so the body is the
// path and not the file's contents.
TEST_F(BodyFileTest, AFileHeldByAnotherOpenerLeavesThePathAsTheBody) {
    const std::string path = Write("held.html", "<p>secret</p>");
    test_support::FileHolder holder(path);
    ASSERT_TRUE(holder.Holding());
    EXPECT_EQ(LoadMailBody(path).text, path);
}

// The same conversion as BodyFileText, reached through LoadMailBody; the folder is still taken
// from the file's location.
TEST_F(BodyFileTest, Utf16FileIsReadAsAnsi) {
    const std::string path = Write("u16.txt", Utf16File(u"Gr\u00fc\u00dfe</p>", true));
    const MailBody body = LoadMailBody(path);
    EXPECT_EQ(body.text,
              "Gr\xFC\xDF"
              "e</p>");
    EXPECT_EQ(body.folder, dir_ + "/");
}
