// ShellOpen: the target reaches the desktop's opener (a recording xdg-open first on PATH) as one
// argument, a path that names nothing is refused before any opener runs, a path that begins with
// "-" is never taken for an option, and an opener that keeps running does not hold the caller.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "tests/support/recording_opener.h"
#include "tests/support/temp_home.h"

namespace {

using platform::ShellOpen;
using test_support::RecordingOpener;
using Calls = std::vector<std::vector<std::string>>;

// Runs with the working folder given, for the length of a scope.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

TEST(ShellOpen, AddressesAreHandedOnAsTheyAre) {
    RecordingOpener opener;
    test_support::EnvironmentOverride path({opener.PathEntry()});
    const std::vector<std::string> targets = {
        "mailto:ann@example.com?Subject=a & b&Body=one\r\ntwo",
        "file:///no/such/file.eml",  // an address is the opener's to judge
        "https://example.com/a b",
    };
    for (const std::string& target : targets) EXPECT_GT(ShellOpen(target), 32) << target;
    EXPECT_EQ(opener.Calls(), (Calls{{targets[0]}, {targets[1]}, {targets[2]}}));
}

TEST(ShellOpen, PathThatNamesNothingIsRefusedWithoutTheOpener) {
    RecordingOpener opener;
    test_support::EnvironmentOverride path({opener.PathEntry()});
    test_support::TempFolder folder("shell");
    EXPECT_EQ(ShellOpen(folder.Join("missing.eml")), 2);
    EXPECT_EQ(ShellOpen(""), 2);
    EXPECT_TRUE(opener.Calls().empty());
}

TEST(ShellOpen, RelativePathStartingWithDashIsNoOption) {
    RecordingOpener opener;
    test_support::EnvironmentOverride path({opener.PathEntry()});
    test_support::TempFolder folder("shell");
    ASSERT_TRUE(test_support::WriteFile(folder.Join("--help"), "x"));
    ASSERT_TRUE(test_support::WriteFile(folder.Join("copy 1.eml"), "x"));
    InFolder here(folder.Path());
    EXPECT_GT(ShellOpen("--help"), 32);
    EXPECT_GT(ShellOpen("copy 1.eml"), 32);
    EXPECT_EQ(opener.Calls(), (Calls{{"./--help"}, {"copy 1.eml"}}));
}

TEST(ShellOpen, AnswersWithTheShellCodes) {
    test_support::TempFolder empty("no-opener");
    {
        test_support::EnvironmentOverride path({test_support::NoOpenerPath(empty)});
        EXPECT_EQ(ShellOpen("mailto:ann@example.com"), 31);
    }
    RecordingOpener failing(RecordingOpener::Answer::Failure);
    test_support::EnvironmentOverride path({failing.PathEntry()});
    EXPECT_EQ(ShellOpen("mailto:ann@example.com"), 2);
    EXPECT_EQ(failing.Calls().size(), 1u);
}

// An opener that waits for the program it started is left running: the caller gets its answer
// once kOpenerAnswerMs has passed, counted as started.
TEST(ShellOpen, OpenerThatKeepsRunningCountsAsStarted) {
    RecordingOpener opener(RecordingOpener::Answer::Linger);
    test_support::EnvironmentOverride path({opener.PathEntry()});
    EXPECT_GT(ShellOpen("mailto:ann@example.com"), 32);
    EXPECT_EQ(opener.Calls(), (Calls{{"mailto:ann@example.com"}}));
}

// In a program that ignores SIGCHLD no exit status of the opener can be collected: that it ran is
// enough to count as started.
TEST(ShellOpen, OpenerThatRanCountsAsStartedWhenChildrenAreIgnored) {
    RecordingOpener opener;
    test_support::EnvironmentOverride path({opener.PathEntry()});
    const sighandler_t before = ::signal(SIGCHLD, SIG_IGN);
    const int result = ShellOpen("mailto:ann@example.com");
    ::signal(SIGCHLD, before);
    EXPECT_GT(result, 32);
    EXPECT_EQ(opener.Calls(), (Calls{{"mailto:ann@example.com"}}));
}

// Gives this process a standard input that holds one line, for the length of a scope.
class InputWithALine {
public:
    InputWithALine() : saved_(::dup(STDIN_FILENO)) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        EXPECT_EQ(::write(ends[1], "yes\n", 4), 4);
        ::close(ends[1]);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
    }
    ~InputWithALine() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

// The opener does not read the caller's standard input (a text-mode program it starts would take
// the caller's terminal).
TEST(ShellOpen, OpenerReadsNothingFromTheCaller) {
    test_support::TempFolder folder("shell");
    const std::string script = folder.Join("bin/xdg-open");
    std::filesystem::create_directories(folder.Join("bin"));
    ASSERT_TRUE(test_support::WriteFile(script, "#!/bin/sh\nread line && exit 0\nexit 1\n"));
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    test_support::EnvironmentOverride path({"PATH=" + folder.Join("bin") + ":/usr/bin:/bin"});
    InputWithALine input;
    EXPECT_EQ(ShellOpen("mailto:ann@example.com"), 2);  // it found its input empty
}

}  // namespace
