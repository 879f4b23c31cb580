// The report manager's pass over a real table: progress, the end of the view, Cancel, and
// message 25 for an empty one.
#include <gtest/gtest.h>

#include "dictionary/dictionary.h"
#include "framework/automation/automation.h"
#include "framework/report/progress_window.h"
#include "framework/report/report_manager.h"
#include "framework/window/qt/message_box_qt.h"
#include "framework/window/thread/window.h"
#include "tests/framework/window/gui_test_support.h"
#include "tests/support/tables_scratch.h"

namespace {

using namespace window;
using namespace framework;
namespace automation = window::automation;

// The process writes its percentage here, and RunPass binds it to the thermometer control with
// UseByte. Because it is thread_local, it is only read on the program thread, inside the same
// lambda that runs the pass.
thread_local uint8_t t_thermometer = 0;

// Stops at record `pause_at` until the test has pressed Cancel.
std::atomic<int64_t> g_pause_at{0};
// The program thread and the driver thread hand off through these two flags: TAKERECORD raises
// g_paused and spins until the driver sets g_go_on.
std::atomic<bool> g_paused{false};
std::atomic<bool> g_go_on{false};

// Each record taken compares RECORDSPROCESSED with g_pause_at. Tests that want no pause set it to
// 0 and give no driver that sets g_go_on.
class CountingProcess : public PROCESSCLASS {
public:
    void TAKERECORD() override {
        if (RECORDSPROCESSED == g_pause_at) {
            g_paused = true;
            while (!g_go_on) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

struct PassResult {
    uint8_t response = 0;
    int64_t read = 0;
    int64_t total = 0;
    uint8_t thermometer = 0;
    std::string percent_text;
};

class Pass : public REPORTMANAGER {
public:
    explicit Pass(Window& window, int32_t timer) : window_(window), timer_(timer) {}
    // A non-zero level from the base INIT is returned unchanged, so the relation and window are
    // only opened once the manager itself is ready. The process is given t_thermometer by
    // reference, so each record it reads moves the bar.
    uint8_t INIT() override {
        if (uint8_t level = REPORTMANAGER::INIT()) return level;
        RELATE_CUSTOMER->OPEN();
        OPEN(window_);
        window_.SetTimer(timer_);
        process.INIT(CUSTOMER, RELATE_CUSTOMER, PROGRESS_PCTTEXT, t_thermometer, 0);
        window_.SetCaption("Processing Records");
        window_.SetText(PROGRESS_PCTTEXT, "0% Completed");
        ADDITEM(process);
        ADDCLOSECONTROL(PROGRESS_CANCEL, REQUESTCANCELLED);
        SLICE_MS = 0;  // one record a timer event
        return Level::Benign;
    }
    // The percent text is read after the base KILL, so it holds the last text the pass wrote.
    // Closing the relation last matches the OPEN done in INIT.
    uint8_t KILL() override {
        if (uint8_t level = REPORTMANAGER::KILL()) return level;
        result.percent_text = window_.Text(PROGRESS_PCTTEXT);
        RELATE_CUSTOMER->CLOSE();
        return Level::Benign;
    }
    CountingProcess process;
    PassResult result;

private:
    Window& window_;
    int32_t timer_;
};

class ReportTest : public testing::Test {
protected:
    // Qt message boxes let the empty-table test find and answer message 25 through automation.
    // TearDown removes the provider again so it does not carry over into later tests.
    void SetUp() override { UseQtMessageBoxes(); }
    void TearDown() override { platform::SetMessageBoxProvider(nullptr); }

    // Runs a pass over `customers` customers; `driver` acts while it runs.
    PassResult RunPass(int customers, const std::function<void()>& driver = {}, int32_t timer = 1) {
        PassResult result;
        gui_test::RunProgram(
            [&] {
                GLOBALERRORS.INIT();
                DCTINIT();
                RELATE_CUSTOMER->OPEN();
                // Customers are numbered 1 to `customers`; with 0 the table stays empty.
                for (int i = 1; i <= customers; ++i) {
                    CUSTOMER.Clear();
                    CUS.CUSNUM = i;
                    EXPECT_TRUE(CUSTOMER.Add());
                }
                RELATE_CUSTOMER->CLOSE();
                {
                    Window window(PROGRESSWINDOW);
                    window.SetUse(PROGRESS_THERMOMETER, UseByte(t_thermometer));
                    Pass pass(window, timer);
                    result = pass.result;
                    result.response = pass.RUN();
                    // KILL runs inside RUN, so percent_text is copied only after RUN returns. The
                    // copy made at the line before RUN holds no text yet.
                    result.percent_text = pass.result.percent_text;
                    result.read = pass.process.RECORDSPROCESSED;
                    result.total = pass.process.RECORDSTOPROCESS;
                    result.thermometer = t_thermometer;
                }
                DCTKILL();
            },
            driver);
        return result;
    }
    tables_test::ScratchFolder folder;
};

TEST_F(ReportTest, APassReadsEveryRecordAndShowsItsProgress) {
    g_pause_at = 0;
    const PassResult result = RunPass(40);
    EXPECT_EQ(result.response, REQUESTCOMPLETED);
    EXPECT_EQ(result.read, 40);
    EXPECT_EQ(result.total, 40);
    // With 40 of 40 records read, the bar reaches 100 and the text reads "100% Complete". This
    // text replaces the "0% Completed" that INIT set.
    EXPECT_EQ(result.thermometer, 100);
    EXPECT_EQ(result.percent_text, "100% Complete");
}

TEST_F(ReportTest, APassReadsOnWithoutWaitingForTheWindowsTimer) {
    // One record a slice and a timer of 3 seconds: a pass that waited for the timer between
    // slices would take 180 seconds (past the test's time-out); after the first tick it goes on
    // after each slice at once.
    g_pause_at = 0;
    const PassResult result = RunPass(60, {}, 300);
    EXPECT_EQ(result.response, REQUESTCOMPLETED);
    EXPECT_EQ(result.read, 60);
}

TEST_F(ReportTest, ProgressMovesWithTheRecordsRead) {
    // One record a timer event: while record 10 is being read, the window shows 9 of 40 read.
    g_pause_at = 10;
    g_paused = false;
    g_go_on = false;
    std::string text_at_pause, bar_at_pause, caption;
    const PassResult result = RunPass(40, [&] {
        while (!g_paused) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int32_t id = automation::WaitForWindow("Processing Records");
        caption = automation::Caption(id);
        text_at_pause = automation::Read(id, "?PROGRESS:PCTTEXT");
        bar_at_pause = automation::Read(id, "?PROGRESS:THERMOMETER");
        g_go_on = true;
    });
    EXPECT_EQ(caption, "Processing Records");
    EXPECT_EQ(text_at_pause, "22% Complete");
    EXPECT_EQ(bar_at_pause, "22");
    EXPECT_EQ(result.read, 40);
}

// The driver presses Cancel while record 3 is held. The pass then stops after that record, so the
// count stays at 3.
TEST_F(ReportTest, CancelEndsThePassBetweenTwoReads) {
    g_pause_at = 3;
    g_paused = false;
    g_go_on = false;
    const PassResult result = RunPass(40, [&] {
        while (!g_paused) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int32_t id = automation::WaitForWindow("Processing Records");
        EXPECT_TRUE(automation::Press(id, "?PROGRESS:CANCEL"));
        g_go_on = true;
    });
    EXPECT_EQ(result.response, REQUESTCANCELLED);
    EXPECT_EQ(result.read, 3);
}

// With no customers, the driver answers the message box with OK. The pass then ends cancelled,
// with nothing read.
TEST_F(ReportTest, AnEmptyTableShowsMessage25AndCloses) {
    g_pause_at = 0;
    automation::Box box;
    const PassResult result = RunPass(0, [&] {
        auto shown = automation::WaitForMessageBox();
        ASSERT_TRUE(shown);
        box = *shown;
        EXPECT_TRUE(automation::AnswerMessageBox(shown->id, platform::IDOK));
    });
    EXPECT_EQ(box.title, "No Records");
    EXPECT_EQ(box.text, "There are no records available to process.");
    EXPECT_EQ(result.read, 0);
    EXPECT_EQ(result.response, REQUESTCANCELLED);
}

}  // namespace
