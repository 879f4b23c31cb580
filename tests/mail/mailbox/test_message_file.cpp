// Message files on disk: how a file is cut into lines, what export writes, and what the two
// imports load into the message (and leave alone when they fail).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/message_file.h"
#include "mail/mailbox/message_limits.h"
#include "tests/mail/mailbox/mailbox_messages.h"
#include "tests/support/file_holder.h"
#include "tests/support/message_shapes.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_home.h"

namespace {

using kestrom::LoadedMessage;
using mailbox_test::Load;
using Lines = std::vector<std::string>;

// Copies each line through the store's own iterator rather than by number.
Lines Texts(const kestrom::LineStore& store) {
    return Lines(store.begin(), store.end());
}

// A line ends at CR LF or at a lone CR, while a bare LF stays inside the line, so LF-only text is
// one line. A last line without an end still counts. A 0x1A byte ends the file: what follows is
// dropped, and when it comes first there are no lines at all.
TEST(MessageFileLines, LineEnds) {
    const std::pair<std::string_view, Lines> cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\n", {"a\nb\n"}},
        {"a\r\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\nb\x1A"
         "c\r\n",
         {"a", "b"}},
        {"\x1A"
         "a\r\n",
         {}},
        {"a\n\r\nb", {"a\n", "b"}},
    };
    for (const auto& [bytes, lines] : cases) {
        const auto views = kestrom::MessageFileLines(bytes);
        EXPECT_EQ(Lines(views.begin(), views.end()), lines)
            << ::testing::PrintToString(std::string(bytes));
    }
}

// Each test gets a fresh message and its own temporary folder.
class MessageFile : public ::testing::Test {
protected:
    LoadedMessage message_;
    test_support::TempFolder folder_{"message-file"};
    // This member is declared after folder_, and members are built in declaration order, so the
    // folder exists when the path is joined.
    const std::string file_ = folder_.Join("message.eml");
};

// Loaded, this gives ten lines, including a delimiter, a "-- " separator and the closing
// delimiter.
const char kMessage[] =
    "From: billing@example.org\n"
    "Subject: Invoice\n"
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "\n"
    ".a line that began with two dots on the wire\n"
    "-- \n"
    "--b--";

TEST_F(MessageFile, ExportThenImportGivesTheSameLines) {
    mailbox_test::LoadLines(message_, kMessage, Load::FromServer);
    // An older header line and an attachment name are added so the import can be seen to replace
    // them.
    message_.header_lines.Append("Subject: an older header");
    message_.attachment_names.Append("old.pdf");
    const Lines lines = Texts(message_.message_lines);
    ASSERT_EQ(kestrom::ExportMessage(message_.message_lines, file_), 0);
    std::string written;
    // Export writes every line followed by CR LF, the last line too.
    for (const auto& line : lines) written += line + "\r\n";
    EXPECT_EQ(test_support::ReadFile(file_), written);

    ASSERT_EQ(kestrom::ImportMessage(file_, message_), 0);
    EXPECT_EQ(Texts(message_.message_lines), lines);
    // The header lines are the lines before the first empty line.
    EXPECT_EQ(Texts(message_.header_lines), (Lines{"From: billing@example.org", "Subject: Invoice",
                                                   "Content-Type: multipart/mixed; boundary=b"}));
    // Every line that begins with "--": the delimiter, the signature separator, the closing one.
    EXPECT_EQ(std::vector<int32_t>(message_.part_starts.begin(), message_.part_starts.end()),
              (std::vector<int32_t>{5, 9, 10}));
    // A file import collects no boundaries and no attachment names; its part starts come from the
    // "--" prefix alone.
    EXPECT_EQ(message_.boundaries.Count(), 0);
    EXPECT_EQ(message_.attachment_names.Count(), 0);
}

// Export answers -1 when there are no lines (and then writes no file) or when the path is empty,
// and -2 when the file cannot be opened.
TEST_F(MessageFile, ExportNeedsAPathAndLines) {
    EXPECT_EQ(kestrom::ExportMessage(message_.message_lines, file_), -1);
    EXPECT_FALSE(test_support::ReadFile(file_));
    mailbox_test::LoadLines(message_, kMessage, Load::FromServer);
    EXPECT_EQ(kestrom::ExportMessage(message_.message_lines, ""), -1);
    EXPECT_EQ(kestrom::ExportMessage(message_.message_lines, folder_.Join("no/such.eml")), -2);
}

TEST_F(MessageFile, ExportReplacesALongerFileButNotAHeldOne) {
    ASSERT_TRUE(test_support::WriteFile(file_, std::string(10000, 'x')));
    mailbox_test::LoadLines(message_, "one\ntwo", Load::FromServer);
    EXPECT_EQ(kestrom::ExportMessage(message_.message_lines, file_), 0);
    // The old 10000 bytes are gone, so export truncates a longer file.
    EXPECT_EQ(test_support::ReadFile(file_), "one\r\ntwo\r\n");
    test_support::FileHolder holder(file_);
    ASSERT_TRUE(holder.Holding());
    mailbox_test::LoadLines(message_, "three", Load::FromServer);
    // While the holder has the file, export fails with -2 and the old content stays.
    EXPECT_EQ(kestrom::ExportMessage(message_.message_lines, file_), -2);
    EXPECT_EQ(test_support::ReadFile(file_), "one\r\ntwo\r\n");
}

TEST_F(MessageFile, ExportNotWrittenWholeIsReported) {
    mailbox_test::LoadLines(message_, std::string(4096, 'x') + "\nlast", Load::FromServer);
    int32_t result = 0;
    {
        // The limit lasts only for this block. A write cut short by it is reported as -2.
        mailbox_test::FileSizeLimit full_disk(1024);
        result = kestrom::ExportMessage(message_.message_lines, file_);
    }
    EXPECT_EQ(result, -2);
}

TEST_F(MessageFile, FailedImportsChangeNothing) {
    mailbox_test::LoadLines(message_, kMessage, Load::FromServer);
    message_.header_lines.Append("Subject: kept");
    const std::string empty = folder_.Join("empty.eml");
    const std::string ctrl_z = folder_.Join("ctrl-z.eml");
    ASSERT_TRUE(test_support::WriteFile(empty, ""));
    ASSERT_TRUE(test_support::WriteFile(ctrl_z,
                                        "\x1A"
                                        "From: x\r\n"));
    // Both imports share these codes: -1 for an empty path, -2 for a missing or held file, and -3
    // for a file that yields no lines, whether empty or starting with 0x1A.
    for (const auto import : {kestrom::ImportMessage, kestrom::ImportMessageHeader}) {
        EXPECT_EQ(import("", message_), -1);
        EXPECT_EQ(import(folder_.Join("missing.eml"), message_), -2);
        EXPECT_EQ(import(empty, message_), -3);
        EXPECT_EQ(import(ctrl_z, message_), -3);
        ASSERT_TRUE(test_support::WriteFile(file_, "From: x\r\n"));
        test_support::FileHolder holder(file_);
        EXPECT_EQ(import(file_, message_), -2);
    }
    // After every failed import, the loaded message and its header lines are exactly as before.
    EXPECT_EQ(Texts(message_.header_lines), Lines{"Subject: kept"});
    EXPECT_EQ(message_.message_lines.Count(), 10);
    EXPECT_EQ(message_.boundaries.Count(), 1);
    EXPECT_EQ(message_.part_starts.Count(), 1);
}

TEST_F(MessageFile, HeaderImportLeavesTheMessage) {
    mailbox_test::LoadLines(message_, kMessage, Load::FromServer);
    ASSERT_TRUE(test_support::WriteFile(file_, "Subject: only\r\nFrom: a\r\n"));
    // Only the header lines are replaced; the ten message lines stay.
    EXPECT_EQ(kestrom::ImportMessageHeader(file_, message_), 0);
    EXPECT_EQ(Texts(message_.header_lines), (Lines{"Subject: only", "From: a"}));
    EXPECT_EQ(message_.message_lines.Count(), 10);
    ASSERT_TRUE(test_support::WriteFile(file_, "\r\nSubject: after the empty line\r\n"));
    // A file that opens with an empty line has no header, so the header lines are emptied.
    EXPECT_EQ(kestrom::ImportMessageHeader(file_, message_), 0);
    EXPECT_EQ(message_.header_lines.Count(), 0);
}

TEST_F(MessageFile, ImportOfOddFiles) {
    // There is no header here, yet the "--first" line after the empty line still counts as a part
    // start.
    ASSERT_TRUE(test_support::WriteFile(file_, "\r\n--first\r\nbody"));
    EXPECT_EQ(kestrom::ImportMessage(file_, message_), 0);
    EXPECT_EQ(message_.header_lines.Count(), 0);
    EXPECT_EQ(Texts(message_.message_lines), (Lines{"", "--first", "body"}));
    EXPECT_EQ(message_.part_starts.Count(), 1);

    // LF-only text is one line beginning with "From", so it starts no part.
    ASSERT_TRUE(test_support::WriteFile(file_, "From: a\nSubject: b\n\n--b\n"));
    EXPECT_EQ(kestrom::ImportMessage(file_, message_), 0);
    EXPECT_EQ(Texts(message_.message_lines), Lines{"From: a\nSubject: b\n\n--b\n"});
    EXPECT_EQ(message_.part_starts.Count(), 0);

    // Lines after the 0x1A byte are lost, and "body" is kept up to that byte.
    ASSERT_TRUE(test_support::WriteFile(file_, "A: 1\r\nB: 2\r\n\r\nbody\x1A\r\nlost\r\n"));
    EXPECT_EQ(kestrom::ImportMessage(file_, message_), 0);
    EXPECT_EQ(Texts(message_.message_lines), (Lines{"A: 1", "B: 2", "", "body"}));
}

// 40000 header fields overflow the header store, which stops at kHeaderLineCapacity. The message
// store keeps all 40002 lines: the fields, the empty line and the body.
TEST_F(MessageFile, HeaderLinesKeepTheirCapacity) {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "X-Line: " + std::to_string(i) + "\r\n";
    text += "\r\nbody\r\n";
    ASSERT_TRUE(test_support::WriteFile(file_, text));
    EXPECT_EQ(kestrom::ImportMessage(file_, message_), 0);
    EXPECT_EQ(message_.header_lines.Count(), kestrom::kHeaderLineCapacity);
    EXPECT_EQ(message_.message_lines.Count(), 40002);
    EXPECT_EQ(message_.message_lines.Line(40002), "body");
}

// For every line shape, a 4 MB message loads into less than 1.15 times its file size.
TEST_F(MessageFile, AnImportedMessageCostsAboutItsSizeWhateverItsLines) {
    for (const auto& shape : test_support::kLineShapes) {
        const std::string text = test_support::MessageOfShape(shape, 4 * 1000 * 1000);
        ASSERT_TRUE(test_support::WriteFile(file_, text));
        LoadedMessage message;
        ASSERT_EQ(kestrom::ImportMessage(file_, message), 0) << shape.name;
        const double ratio = static_cast<double>(mailbox_test::LoadedBytes(message)) /
                             static_cast<double>(text.size());
        EXPECT_LT(ratio, 1.15) << shape.name;
    }
}

TEST_F(MessageFile, AnImportNeverHoldsMuchMoreThanTheFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own memory (shadow, quarantine) hides the work's peak";
#endif
    // The peak while the file is read and cut, not only what stays: 16 MB of each shape.
    for (const auto& shape : test_support::kLineShapes) {
        // The generated text lives only inside this lambda, so it is freed before the peak is
        // measured.
        const size_t size = [&] {
            const std::string text = test_support::MessageOfShape(shape, 16 * 1000 * 1000);
            EXPECT_TRUE(test_support::WriteFile(file_, text));
            return text.size();
        }();
        for (const auto import : {kestrom::ImportMessage, kestrom::ImportMessageHeader}) {
            const std::optional<size_t> peak = test_support::PeakMemoryOf([&] {
                LoadedMessage message;
                // The measured work returns true only when the import succeeds with exactly one
                // header line.
                return import(file_, message) == 0 && message.header_lines.Count() == 1;
            });
            ASSERT_TRUE(peak) << shape.name;
            // The bound allows 15% over the file size plus a fixed million bytes.
            EXPECT_LT(static_cast<double>(*peak), 1.15 * static_cast<double>(size) + 1e6)
                << shape.name << ": " << *peak << " bytes at the peak";
        }
    }
}

TEST_F(MessageFile, ImportsRefuseWhatIsNoMessageFile) {
    mailbox_test::LoadLines(message_, kMessage, Load::FromServer);
    message_.header_lines.Append("Subject: kept");
    // Past the ceiling (a sparse file: nothing is written to disk), a FIFO without a writer and a
    // device that never ends: refused at once as files that cannot be read.
    const std::string big = folder_.Join("big.eml");
    ASSERT_TRUE(test_support::WriteFile(big, "Subject: big\r\n\r\n"));
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kestrom::kMessageCeiling) + 1), 0);
    const std::string fifo = folder_.Join("fifo.eml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {big, fifo, std::string("/dev/zero")}) {
        for (const auto import : {kestrom::ImportMessage, kestrom::ImportMessageHeader}) {
            EXPECT_EQ(import(path, message_), -2) << path;
        }
    }
    EXPECT_EQ(Texts(message_.header_lines), Lines{"Subject: kept"});
    EXPECT_EQ(message_.message_lines.Count(), 10);
    // At the ceiling a file is still read.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kestrom::kMessageCeiling)), 0);
    EXPECT_EQ(kestrom::ImportMessageHeader(big, message_), 0);
    EXPECT_EQ(Texts(message_.header_lines), Lines{"Subject: big"});
}

}  // namespace
