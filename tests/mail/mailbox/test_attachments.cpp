// The attachment rules over a loaded message: the name scan, the bodies collected, the safe file
// name, and the files written into a real folder.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "mail/mailbox/attachments.h"
#include "mail/mailbox/base64_decoder.h"
#include "mail/mailbox/loaded_message.h"
#include "platform/file_descriptor.h"
#include "tests/mail/mailbox/mailbox_messages.h"
#include "tests/support/file_holder.h"
#include "tests/support/temp_home.h"

// Heap allocations made by this program, and the largest since it was last set back: the saving of
// a base64 body is shown to allocate as often however many lines the body has, and never as much
// as the body.
namespace {
std::atomic<size_t> allocations{0};
std::atomic<size_t> largest_allocation{0};
}  // namespace

void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    size_t largest = largest_allocation.load(std::memory_order_relaxed);
    while (size > largest && !largest_allocation.compare_exchange_weak(largest, size)) {
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// Not inlined: the compiler would otherwise see the pointers of its own `new` reach free().
[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}

namespace {

using kestrom::LoadedMessage;
using mailbox_test::Load;
using test_support::FolderEntries;
using Names = std::vector<std::string>;

Names Scan(std::string_view text, Load load = Load::FromServer) {
    LoadedMessage message;
    mailbox_test::LoadLines(message, text, load);
    return kestrom::AttachmentNames(message.message_lines, message.part_starts);
}

struct ScanCase {
    const char* name;
    const char* message;
    Names names;
};

const ScanCase kScanCases[] = {
    {"quoted name on the Content-Type line",
     "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nText\n--b\n"
     "Content-Type: application/pdf; name=\"Invoice 12.pdf\"\n"
     "Content-Transfer-Encoding: base64\n\nJVBERg==\n--b--",
     {"Invoice 12.pdf"}},
    {"parameters after the name stay, encoded words are not decoded",
     "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
     "content-TYPE: application/pdf; name=\"=?utf-8?B?YS5wZGY=?=\"; x=1\n\n--b--",
     {"=?utf-8?B?YS5wZGY=?=\"; x=1"}},
    {"folded name after a blank is found, after a tab is not",
     "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: application/pdf;\n"
     " name=\"blank.pdf\"\n\n--b\nContent-Type: application/pdf;\n\tname=\"tab.pdf\"\n\n--b--",
     {"blank.pdf"}},
    {"a filename parameter or a name on another header line does not count",
     "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: application/pdf\n"
     "Content-Disposition: attachment; filename=\"only.pdf\"\nX-Other: x; name=\"other.pdf\"\n\n"
     "--b--",
     {}},
    {"a type line last in its header block: the next part is counted once",
     "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nText\n--b\n"
     "Content-Type: image/png; name=logo.png\n\n--b--",
     {"logo.png"}},
    {"only the first name line of a part counts",
     "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: image/png; name=one.png\n"
     "Content-Type: image/png; name=two.png\n\n--b--",
     {"one.png"}},
    {"the line after a type line is skipped when it holds no name",
     "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: image/png\n"
     "Content-Type: image/gif\n name=\"not.png\"\nContent-Type: image/png; name=found.png\n\n--b--",
     {"found.png"}},
    {"no part starts", "Content-Type: image/png; name=lone.png\n\nx", {}},
};

TEST(AttachmentNames, NameScan) {
    for (const ScanCase& c : kScanCases) EXPECT_EQ(Scan(c.message), c.names) << c.name;
}

TEST(AttachmentNames, SafeFileName) {
    const std::pair<std::string, std::string> cases[] = {
        {"Invoice 12.pdf", "Invoice 12.pdf"},
        {"../../.bashrc", "___.._.bashrc"},
        {"/etc/cron.d/x", "_etc_cron.d_x"},
        {"..", "__"},
        {".", "_"},
        {".hidden", "_hidden"},
        {"..\\..\\win.ini", "___.._win.ini"},
        {"a.b..c", "a.b..c"},
        {"", ""},
        {std::string("a\0b", 3), ""},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(kestrom::SafeAttachmentFileName(name), safe) << name;
    }
}

class SaveAttachments : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0); }

    int32_t Save(std::string_view text, std::optional<std::string_view> only = std::nullopt) {
        mailbox_test::LoadLines(message_, text, Load::FromServer);
        return kestrom::SaveAttachments(message_.message_lines, message_.part_starts, folder_,
                                        only);
    }
    std::string InFolder(std::string_view name) const { return folder_ + "/" + std::string(name); }
    std::optional<std::string> Saved(std::string_view name) const {
        return test_support::ReadFile(InFolder(name));
    }

    LoadedMessage message_;
    test_support::TempFolder outside_{"attachments"};
    const std::string folder_ = outside_.Join("pop3");
};

const char kPdf[] =
    "Content-Type: multipart/mixed; boundary=\"b\"\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "\n"
    "See attached.\n"
    "--b\n"
    "Content-Type: application/pdf; name=\"Invoice 12.pdf\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "JVBERi0xLjQK\n"
    "JSVFT0YK\n"
    "\n"
    "--b--";

TEST_F(SaveAttachments, Base64BodySavedExactly) {
    EXPECT_EQ(Save(kPdf), 1);
    EXPECT_EQ(Saved("Invoice 12.pdf"), "%PDF-1.4\n%%EOF\n");
    EXPECT_EQ(Save(kPdf, "Invoice 12.pdf"), 1);
    EXPECT_EQ(Save(kPdf, "invoice 12.pdf"), 0);
}

TEST_F(SaveAttachments, ReplacesALongerFileWhole) {
    ASSERT_TRUE(test_support::WriteFile(InFolder("Invoice 12.pdf"), std::string(5000, 'x')));
    EXPECT_EQ(Save(kPdf), 1);
    EXPECT_EQ(Saved("Invoice 12.pdf"), "%PDF-1.4\n%%EOF\n");
}

TEST_F(SaveAttachments, Base64LinesDecodedOneByOne) {
    // "QUJD" + "RA" (an unfinished group, lost) then a line of 260 characters of which 259 count.
    const std::string long_line = std::string(256, 'Q') + "UJDx";
    const std::string text =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: application/octet-stream; name=data.bin\n"
        "Content-Transfer-Encoding: BASE64\n\nQUJDRA\n" +
        long_line + "\n--b--";
    EXPECT_EQ(Save(text), 1);
    // 256 "Q" give 64 groups of 0x41 0x04 0x10; "UJD" is an unfinished group once the line is cut.
    std::string expected = "ABC";
    for (int i = 0; i < 64; ++i) expected += "\x41\x04\x10";
    EXPECT_EQ(Saved("data.bin"), expected);
}

// A base64 body of `lines` lines of 76 characters, then a short line (an unfinished group) and
// one of 300 characters cut to 259; `expected` gets the bytes of each line decoded by itself.
std::string Base64Message(int lines, std::string& expected) {
    std::string text =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: application/octet-stream; name=data.bin\n"
        "Content-Transfer-Encoding: base64\n\n";
    expected.clear();
    for (int i = 0; i < lines; ++i) {
        text += std::string(19, i % 2 ? 'Q' : 'Z') + "UJD" + std::string(54, 'w') + "\n";
        expected += kestrom::Base64Decode(text.substr(text.size() - 77, 76));
    }
    text += "QUJDRA\n" + std::string(300, '/') + "\n\n--b--";
    expected += "ABC" + std::string(64 * 3, '\xFF');
    return text;
}

TEST_F(SaveAttachments, Base64BodyDecodedInOnePass) {
    // The save makes no text per line and no buffer per line: it allocates as often for a body of
    // 2000 lines as for one of 20, and the file holds each line's bytes decoded by itself.
    std::string expected;
    size_t allocated[2] = {};
    const int lines[2] = {20, 2000};
    for (int i = 0; i < 2; ++i) {
        const std::string text = Base64Message(lines[i], expected);
        mailbox_test::LoadLines(message_, text, Load::FromServer);
        const size_t before = allocations.load();
        EXPECT_EQ(kestrom::SaveAttachments(message_.message_lines, message_.part_starts, folder_,
                                           std::nullopt),
                  1);
        allocated[i] = allocations.load() - before;
        EXPECT_EQ(Saved("data.bin"), expected);
    }
    EXPECT_EQ(allocated[1], allocated[0]);
    // Decoded in pieces and written piece by piece: a body of many pieces comes out the same, and
    // nothing as large as the body is allocated on the way.
    const std::string text = Base64Message(4000, expected);
    ASSERT_GT(expected.size(), 3u * 64 * 1024);
    mailbox_test::LoadLines(message_, text, Load::FromServer);
    largest_allocation = 0;
    EXPECT_EQ(kestrom::SaveAttachments(message_.message_lines, message_.part_starts, folder_,
                                       std::nullopt),
              1);
    EXPECT_LT(largest_allocation.load(), expected.size() / 2);
    EXPECT_EQ(Saved("data.bin"), expected);
}

TEST_F(SaveAttachments, TextBodyDecodedLineByLine) {
    const char text[] =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Transfer-Encoding: base64\n"  // before the name line: not seen
        "Content-Type: text/csv; name=list.csv\n"
        "Content-Transfer-Encoding: quoted-printable\n\n"
        "a;b=3Bc\n"
        "long =\n"
        "line\n"
        "\n"
        "--b--";
    EXPECT_EQ(Save(text), 1);
    EXPECT_EQ(Saved("list.csv"), "a;b;c\r\nlong line\r\n\r\n");
}

TEST_F(SaveAttachments, ShapesCommonMailProgramsWrite) {
    // The transfer encoding before the type line that names the part: saved as text, the base64
    // text itself (the last line's padding read as a soft line break and an escape).
    const char encoding_first[] =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Transfer-Encoding: base64\n"
        "Content-Type: application/pdf; name=\"a.pdf\"\n\n"
        "JVBERi0xLjQK\nJSVFT0YK\nQQ==\n--b--";
    EXPECT_EQ(Save(encoding_first), 1);
    EXPECT_EQ(Saved("a.pdf"), std::string("JVBERi0xLjQK\r\nJSVFT0YK\r\nQQ\0", 27));
    // "Name=" with a capital N names no attachment.
    const char capital_name[] =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: application/pdf; Name=\"b.pdf\"\n"
        "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n\n--b--";
    EXPECT_EQ(Save(capital_name), 0);
    EXPECT_EQ(kestrom::AttachmentNames(message_.message_lines, message_.part_starts), Names{});
    // A body written as one long base64 line: only its first 259 characters count.
    std::string one_line =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: application/octet-stream; name=c.bin\n"
        "Content-Transfer-Encoding: base64\n\n";
    for (int i = 0; i < 1000; ++i) one_line += "QUJD";
    one_line += "\n\n--b--";
    EXPECT_EQ(Save(one_line), 1);
    std::string expected;
    for (int i = 0; i < 64; ++i) expected += "ABC";
    EXPECT_EQ(Saved("c.bin"), expected);
}

TEST_F(SaveAttachments, SameNameSavedInTurn) {
    const char text[] =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: text/plain; name=a.txt\n\nfirst\n--b\n"
        "Content-Type: text/plain; name=a.txt\n\nsecond\n--b--";
    EXPECT_EQ(Save(text, "a.txt"), 2);
    EXPECT_EQ(Saved("a.txt"), "second\r\n");
}

// How many times a file of that name was put in place in the folder while `act` ran (created, or
// renamed over the old one).
template <typename Act>
int TimesPutInPlace(const std::string& folder, std::string_view name, Act act) {
    const platform::FileDescriptor watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    EXPECT_TRUE(watch.Valid());
    EXPECT_GE(inotify_add_watch(watch.Get(), folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    act();
    int times = 0;
    alignas(inotify_event) char events[64 * 1024];
    ssize_t got = 0;
    while ((got = read(watch.Get(), events, sizeof events)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            EXPECT_EQ(event->mask & IN_Q_OVERFLOW, 0u);
            if (event->len > 0 && std::string_view(event->name) == name) ++times;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return times;
}

TEST_F(SaveAttachments, ManyPartsInOneHeaderBlockWriteTheFileOnce) {
    // A crafted message: 300 parts open one after the other inside one header block, each with
    // the same name line, so each has the same body. Each is counted, as each replaces the file
    // in turn; the file is put in place once.
    std::string text = "Content-Type: multipart/mixed; boundary=b\n\n";
    for (int i = 0; i < 300; ++i) text += "--b\nContent-Type: application/pdf; name=\"a.pdf\"\n";
    text += "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n\n--b--";
    int32_t saved = 0;
    EXPECT_EQ(TimesPutInPlace(folder_, "a.pdf", [&] { saved = Save(text); }), 1);
    EXPECT_EQ(saved, 300);
    EXPECT_EQ(Saved("a.pdf"), "%PDF-1.4\n");
    EXPECT_EQ(FolderEntries(folder_), Names{"a.pdf"});
    EXPECT_EQ(kestrom::AttachmentNames(message_.message_lines, message_.part_starts),
              Names(300, "a.pdf"));

    // Parts of one name with different bodies (a second boundary's delimiters among them): the
    // file holds the last, written once.
    std::string mixed = "Content-Type: multipart/mixed; boundary=b\nContent-Type: x; boundary=c\n";
    for (int i = 0; i < 100; ++i)
        mixed +=
            "--b\nContent-Type: text/plain; name=t.txt\n--c\nContent-Type: text/plain; "
            "name=t.txt\n";
    mixed += "\nfirst\n--c\nsecond\n--b--";
    EXPECT_EQ(TimesPutInPlace(folder_, "t.txt", [&] { saved = Save(mixed, "t.txt"); }), 1);
    EXPECT_EQ(saved, 200);
    EXPECT_EQ(Saved("t.txt"), "first\r\n");
}

TEST_F(SaveAttachments, NothingWithoutABodyEnd) {
    const char unclosed[] =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: text/plain; name=a.txt\n\nfirst";
    EXPECT_EQ(Save(unclosed), 0);
    const char empty_body[] =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: text/plain; name=a.txt\nContent-Transfer-Encoding: base64\n\n\n--b--";
    EXPECT_EQ(Save(empty_body), 0);
    const char empty_name[] =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: text/plain; name=\"\"\n\nx\n--b--";
    EXPECT_EQ(Save(empty_name), 0);
    EXPECT_EQ(FolderEntries(folder_), Names{});
}

TEST_F(SaveAttachments, HostileNamesStayInsideTheFolder) {
    const char text[] =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: text/plain; name=\"../escaped.txt\"\n\nup\n--b\n"
        "Content-Type: text/plain; name=\"/tmp/absolute.txt\"\n\nabs\n--b\n"
        "Content-Type: text/plain; name=\"..\"\n\ndots\n--b\n"
        "Content-Type: text/plain; name=\".profile\"\n\nhidden\n--b--";
    EXPECT_EQ(Save(text), 4);
    EXPECT_EQ(FolderEntries(outside_.Path()), Names{"pop3"});
    EXPECT_EQ(FolderEntries(folder_),
              (Names{"__", "___escaped.txt", "_profile", "_tmp_absolute.txt"}));
    EXPECT_EQ(Saved("___escaped.txt"), "up\r\n");
    // KSPOP3SAVEATTACHMENT takes the name as the message gives it and saves it the same way.
    EXPECT_EQ(Save(text, "../escaped.txt"), 1);
}

TEST_F(SaveAttachments, NamesThatCannotBeFilesWriteNothing) {
    const std::string text =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: text/plain; name=" +
        std::string(300, 'n') +
        "\n\ntoo long\n--b\n"
        "Content-Type: text/plain; name=" +
        std::string("a\0b", 3) + "\n\nzero\n--b--";
    EXPECT_EQ(Save(text), 0);
    EXPECT_EQ(FolderEntries(folder_), Names{});
}

TEST_F(SaveAttachments, ALinkInTheFolderIsNotFollowed) {
    const std::string target = outside_.Join("target.txt");
    ASSERT_TRUE(test_support::WriteFile(target, "kept"));
    ASSERT_EQ(symlink(target.c_str(), InFolder("Invoice 12.pdf").c_str()), 0);
    EXPECT_EQ(Save(kPdf), 0);
    EXPECT_EQ(test_support::ReadFile(target), "kept");
}

TEST_F(SaveAttachments, AFileNotWrittenWholeIsNotCounted) {
    const std::string text =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: text/plain; name=big.txt\n\n" +
        std::string(4096, 'x') + "\n--b--";
    int32_t written = -1;
    {
        mailbox_test::FileSizeLimit full_disk(1024);
        written = Save(text);
    }
    EXPECT_EQ(written, 0);
}

TEST_F(SaveAttachments, HeldFileAndMissingFolderAreSkipped) {
    {
        test_support::FileHolder holder(InFolder("Invoice 12.pdf"));
        ASSERT_TRUE(holder.Holding());
        EXPECT_EQ(Save(kPdf), 0);
    }
    EXPECT_EQ(Saved("Invoice 12.pdf"), "");
    mailbox_test::LoadLines(message_, kPdf, Load::FromServer);
    EXPECT_EQ(kestrom::SaveAttachments(message_.message_lines, message_.part_starts,
                                       InFolder("missing"), std::nullopt),
              0);
    EXPECT_EQ(FolderEntries(folder_), Names{"Invoice 12.pdf"});
}

}  // namespace
