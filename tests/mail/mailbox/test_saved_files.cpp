// Where the real library writes attachments and exported messages, and that it writes them whole:
// no POP3 folder set, a link swapped into the folder by another process during the saves, and a
// full disk (a file size limit on the library's process) with a file of that name already there.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/mail/probe_runner.h"
#include "tests/support/temp_home.h"

namespace {

using Strings = std::vector<std::string>;

// A message of one text part named `name` whose body is `body` (CR LF line ends, as a message file
// holds them).
std::string MessageWithAttachment(const std::string& name, const std::string& body) {
    return "Subject: files\r\n"
           "Content-Type: multipart/mixed; boundary=\"b\"\r\n"
           "\r\n"
           "--b\r\n"
           "Content-Type: text/plain; name=\"" +
           name +
           "\"\r\n"
           "\r\n" +
           body +
           "\r\n"
           "--b--\r\n";
}

// The results of the commands, one per line (the second field of each line).
Strings Results(const test_support::TempHome& home, const Strings& commands) {
    Strings results;
    for (const auto& line : probe::RunProbeOk(home, commands))
        results.push_back(line.size() > 1 ? line[1] : "");
    return results;
}

class SavedFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0); }

    std::string MessageFile(const std::string& name, const std::string& body) {
        const std::string path = scratch_.Join("message.eml");
        EXPECT_TRUE(test_support::WriteFile(path, MessageWithAttachment(name, body)));
        return path;
    }

    test_support::TempHome home_;
    test_support::TempFolder scratch_{"saved-files"};
    const std::string folder_ = scratch_.Join("pop3");
};

TEST_F(SavedFiles, NoPop3FolderSetSavesNothing) {
    // A new account has no POP3 folder: the file must not land in "/" (or anywhere else).
    const std::string name = "kestrom-no-folder-" + std::to_string(::getpid()) + ".txt";
    const std::string message = MessageFile(name, "content");
    const Strings results = Results(home_, {"KSMAILIMPORT", message, "KSPOP3GETFOLDER",
                                            "KSPOP3SAVEATTACHMENTS", "KSPOP3SAVEATTACHMENT", name});
    const bool in_root = std::filesystem::exists("/" + name);
    if (in_root) std::filesystem::remove("/" + name);
    EXPECT_FALSE(in_root);
    EXPECT_EQ(results, (Strings{"0", "", "0", "0"}));
}

// Another process keeps swapping a link to a file outside the folder in under the attachment's
// name, while the library saves that attachment again and again: the file outside is never
// written, whichever moment the link appears.
TEST_F(SavedFiles, ALinkSwappedInDuringTheSaveNeverRedirectsIt) {
    const std::string outside = scratch_.Join("outside.txt");
    ASSERT_TRUE(test_support::WriteFile(outside, "kept"));
    const std::string message = MessageFile("race.txt", "written by the save");
    const std::string name = folder_ + "/race.txt";
    const std::string spare = folder_ + "/spare-link";

    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        // Only system calls here: the link appears under the name in one step and goes again.
        for (;;) {
            ::symlink(outside.c_str(), spare.c_str());
            ::rename(spare.c_str(), name.c_str());
            ::unlink(name.c_str());
        }
    }
    constexpr int kSaves = 3000;
    Strings commands = {"KSMAILIMPORT", message, "KSPOP3SETFOLDER", folder_};
    for (int i = 0; i < kSaves; ++i) commands.push_back("KSPOP3SAVEATTACHMENTS");
    const probe::ProbeRun run = probe::RunProbe(home_, commands);
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);

    EXPECT_TRUE(run.child.Succeeded()) << run.child.Report();
    EXPECT_EQ(run.lines.size(), kSaves + 2u);
    EXPECT_EQ(test_support::ReadFile(outside), "kept");
    struct stat st {};
    ASSERT_EQ(::lstat(outside.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

// The disk fills up while a file of the same name is replaced: the old file stays as it was, no
// torn file and no temporary file is left, and the call reports the failure.
TEST_F(SavedFiles, AFullDiskLeavesTheOldFileAsItWas) {
    const std::string big(64 * 1024, 'x');
    const std::string message = MessageFile("report.txt", big);
    const std::string saved = folder_ + "/report.txt";
    const std::string exported = folder_ + "/copy.eml";
    ASSERT_TRUE(test_support::WriteFile(saved, "old attachment"));
    ASSERT_TRUE(test_support::WriteFile(exported, "old export"));

    const Strings results =
        Results(home_, {"KSMAILIMPORT", message, "KSPOP3SETFOLDER", folder_, "filesize", "16384",
                        "KSPOP3SAVEATTACHMENTS", "KSPOP3SAVEATTACHMENT", "report.txt",
                        "KSMAILEXPORT", exported, "abandon"});
    EXPECT_EQ(results, (Strings{"0", "0", "16384", "0", "0", "-2"}));
    // (Compared as a whole: a torn file would print 16 KiB of "x".)
    EXPECT_TRUE(test_support::ReadFile(saved) == "old attachment") << "the attachment was torn";
    EXPECT_TRUE(test_support::ReadFile(exported) == "old export") << "the export was torn";
    EXPECT_EQ(test_support::FolderEntries(folder_), (Strings{"copy.eml", "report.txt"}));

    // With room enough both are replaced whole.
    const Strings with_room = Results(home_, {"KSMAILIMPORT", message, "KSPOP3SETFOLDER", folder_,
                                              "KSPOP3SAVEATTACHMENTS", "KSMAILEXPORT", exported});
    EXPECT_EQ(with_room, (Strings{"0", "0", "1", "0"}));
    EXPECT_TRUE(test_support::ReadFile(saved) == big + "\r\n");
    EXPECT_TRUE(test_support::ReadFile(exported) == MessageWithAttachment("report.txt", big));
    EXPECT_EQ(test_support::FolderEntries(folder_), (Strings{"copy.eml", "report.txt"}));
}

}  // namespace
