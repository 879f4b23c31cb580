// MailListFile on real files: reading through the 16384-byte buffer with records and fields that
// straddle its edges, and the opens that must fail.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mail/lists/mail_list_file.h"
#include "platform/exclusive_file.h"
#include "tests/mail/lists/mail_list_records.h"
#include "tests/mail/lists/mail_list_reference.h"
#include "tests/support/file_holder.h"
#include "tests/support/temp_home.h"

namespace kestrom {
namespace {

namespace fs = std::filesystem;
using testing::MailListFields;
using testing::ReadAllRecords;
using testing::ReferenceReadMailList;

// Each test gets its own temporary folder; Write places a file in it and returns its path,
// recording a non-fatal failure if the bytes could not be written.
class MailListFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (folder_ / name).string();
        EXPECT_TRUE(test_support::WriteFile(path, bytes));
        return path;
    }

    // temp_ must stay declared before folder_, because members are initialized in declaration
    // order and folder_ is taken from temp_.Path().
    test_support::TempFolder temp_{"mail-list-file"};
    const fs::path folder_ = temp_.Path();
};

// Fields of growing sizes, so that quotes, commas and CR LF pairs fall on every position relative
// to the buffer's edges, some bodies longer than the buffer and some over their capacity.
TEST_F(MailListFileTest, ReadsAcrossBufferEdgesLikeTheGrammar) {
    std::string data;
    for (int i = 0; i < 400; ++i) {
        // Body lengths run i * 97 % 40000, so they step across the buffer's edges and past the
        // body's capacity; for i = 399 the body is 38703 bytes.
        const std::string body(static_cast<std::size_t>(i * 97 % 40000),
                               static_cast<char>('a' + i % 26));
        data += "\"from" + std::to_string(i) + "@x.com\",\"to@y.com\",\"\",\"\",\"Subject " +
                std::to_string(i) + "\",\"" + body + "\",\"" + std::string(i % 17, 'p') + "\"\r\n";
        // For i = 0, 50, …, 350, an unquoted line adds three fields: "unquoted", "field" (its
        // leading blanks and its LF are dropped) and an empty one before the CR. These 24 extra
        // fields shift every later record.
        if (i % 50 == 0) data += "unquoted," + std::string(i, ' ') + "field\n,\r";
    }
    // More than ten buffers of data, so records and fields cross the buffer's edge many times.
    ASSERT_GT(data.size(), 10 * MailListFile::kBufferSize);
    const std::string path = Write("big.csv", data);

    MailListFile file;
    ASSERT_TRUE(file.OpenForReading(path));
    const auto records = ReadAllRecords(file);
    EXPECT_EQ(records, ReferenceReadMailList(data));
    // 400 * 7 + 24 = 2824 fields, which make 403 full records and a 404th holding three.
    EXPECT_EQ(records.size(), 404u);  // 400 records and 8 times 3 extra fields
    // Reading leaves nothing open: the file can be opened unshared again at once.
    platform::ExclusiveFile again;
    EXPECT_TRUE(again.Open(path, platform::OpenMode::Read));
}

TEST_F(MailListFileTest, OpensThatFail) {
    const std::string existing = Write("list.csv", "\"a@x.com\"\r\n");
    // Both files exist on disk, so their opens fail because of the wildcard or the trailing colon
    // in the name, not because the file is missing.
    Write("star*.csv", "\"a@x.com\"\r\n");
    Write("drive:", "\"a@x.com\"\r\n");
    fs::create_directory(folder_ / "folder.csv");
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", (folder_ / "missing.csv").string()},
        {"folder", (folder_ / "folder.csv").string()},
        {"empty path", ""},
        {"wildcard that names a real file", (folder_ / "star*.csv").string()},
        {"question mark", (folder_ / "list.cs?").string()},
        {"ending in a colon", (folder_ / "drive:").string()},
    };
    // Each bad path is refused by all three entry points, including an append of seven empty
    // fields.
    for (const auto& c : cases) {
        MailListFile file;
        EXPECT_FALSE(file.OpenForReading(c.path)) << c.name;
        EXPECT_FALSE(MailListFile::NamesExistingFile(c.path)) << c.name;
        EXPECT_FALSE(MailListFile::AppendRecord(c.path, {})) << c.name;
    }
    EXPECT_FALSE(MailListFile::Create((folder_ / "folder.csv").string()));
    EXPECT_FALSE(MailListFile::Create(""));
    EXPECT_FALSE(MailListFile::Create((folder_ / "new?.csv").string()));
    // Refused creates and appends leave no file behind.
    EXPECT_FALSE(fs::exists(folder_ / "new?.csv"));
    EXPECT_FALSE(fs::exists(folder_ / "missing.csv")) << "appending created the file";

    // While another opener holds the file, reading, emptying and appending are each refused.
    test_support::FileHolder holder(existing);
    ASSERT_TRUE(holder.Holding());
    MailListFile file;
    EXPECT_FALSE(file.OpenForReading(existing));
    EXPECT_FALSE(MailListFile::Create(existing));
    EXPECT_FALSE(MailListFile::AppendRecord(existing, {}));
    // 11 bytes is the record written above: two quotes, seven address bytes and CR LF.
    EXPECT_EQ(fs::file_size(existing), 11u) << "a held file was changed";
}

// Create cuts an existing file to zero bytes. Each appended record has every field quoted and ends
// in CR LF, inner quotes and line breaks are written as they are, and {} gives seven empty fields.
TEST_F(MailListFileTest, CreateEmptiesAndAppendWritesQuotedRecords) {
    const std::string path = Write("list.csv", "old content");
    ASSERT_TRUE(MailListFile::Create(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    ASSERT_TRUE(MailListFile::AppendRecord(path, {"a", "b", "", "", "say \"hi\"", "x\r\ny", "p"}));
    ASSERT_TRUE(MailListFile::AppendRecord(path, {}));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes,
              "\"a\",\"b\",\"\",\"\",\"say \"hi\"\",\"x\r\ny\",\"p\"\r\n"
              "\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

}  // namespace
}  // namespace kestrom
