// KSCLOSEWHENCOMPLETE in a window program (close_watcher_program.cpp), run as a child process in a
// fresh home against a real SMTP server on loopback: the window is asked to close once every mail
// is out, hidden meanwhile when asked; a window that refuses the close, or whose thread does not
// answer, has its process ended with exit code 0 and the settings changed since the load are not
// stored; without a window nothing is closed or ended. The program draws offscreen, or on the
// test's X server when the test runs on one (gui_test_support.h).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/framework/window/gui_test_support.h"
#include "tests/mail/settings_store_view.h"
#include "tests/support/child_process.h"
#include "tests/support/smtp_server.h"
#include "tests/support/temp_home.h"

namespace {

constexpr int kMails = 3;
constexpr int kOwnExit = 3;  // the program's exit code when it ends by itself

struct Case {
    const char* name;
    int hide;
    const char* window;
    int queued;
    bool closes_itself;  // the window closes by its own handling and the program ends itself
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kCases[] = {
    {"AcceptingWindowShownClosesItselfWhenIdle", 0, "accept", 0, true},
    {"AcceptingWindowHiddenClosesItselfAfterQueuedMails", 1, "accept", 1, true},
    {"RefusingWindowShownIsEndedWithZero", 0, "refuse", 1, false},
    {"RefusingWindowHiddenIsEndedWithZero", 1, "refuse", 0, false},
    {"WindowThatDoesNotAnswerIsEndedWithZero", 0, "busy", 1, false},
};

std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class CloseWatcherTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(gui_test::kHeadless);  // the display settings the program inherits are made
        ASSERT_TRUE(server_.Start()) << server_.Error();
    }

    test_support::ChildResult Run(int hide, const std::string& window, int queued) {
        test_support::ChildOptions options;
        options.environment = home_.Environment();
        options.timeout_ms = 60000;
        return test_support::RunChild({CLOSE_WATCHER_PROGRAM, std::to_string(server_.Port()),
                                       std::to_string(hide), window, std::to_string(queued)},
                                      options);
    }

    std::string StoredCodePage() const {
        const auto values = settings_view::StoredValues(home_);
        const auto it = values.find("CodePage");
        return it == values.end() ? "(none)" : it->second.data.c_str();
    }

    test_support::TempHome home_;
    test_support::SmtpServer server_;
};

TEST_P(CloseWatcherTest, WindowIsClosedOnceEveryMailIsOut) {
    const Case& c = GetParam();
    const test_support::ChildResult run = Run(c.hide, c.window, c.queued);
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timed_out) << run.out << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    const std::string asked = std::string("close asked 0 ") + (c.hide ? "0" : "1");

    // Every mail reached the server before the window was asked to close.
    EXPECT_EQ(server_.WaitForMessages(kMails, 10000).size(), static_cast<size_t>(kMails));
    if (c.closes_itself) {
        EXPECT_EQ(lines, (std::vector<std::string>{"watch 1", asked, "closed", "ended"}))
            << run.err;
        EXPECT_EQ(run.exit_code, kOwnExit) << run.err;
        EXPECT_EQ(StoredCodePage(), "UTF-8");  // unloaded as usual: the settings are stored
    } else {
        // Ended at once by the watcher: nothing after the request ran, nothing was stored.
        const std::vector<std::string> expected = std::string(c.window) == "busy"
                                                      ? std::vector<std::string>{"watch 1"}
                                                      : std::vector<std::string>{"watch 1", asked};
        EXPECT_EQ(lines, expected) << run.err;
        EXPECT_EQ(run.exit_code, 0) << "signal " << run.signal << "\n" << run.err;
        EXPECT_EQ(StoredCodePage(), "(none)");
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, CloseWatcherTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A thread without a window: the call still returns 1, the watcher does nothing, and the program
// runs on to its own end (after the mails are out), storing its settings.
TEST_F(CloseWatcherTest, ThreadWithoutWindowClosesNothing) {
    const test_support::ChildResult run = Run(1, "none", 1);
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timed_out) << run.out << run.err;
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"watch 1", "ended"})) << run.err;
    EXPECT_EQ(run.exit_code, kOwnExit) << run.err;
    EXPECT_EQ(server_.WaitForMessages(kMails, 10000).size(), static_cast<size_t>(kMails));
    EXPECT_EQ(StoredCodePage(), "UTF-8");
}

}  // namespace
