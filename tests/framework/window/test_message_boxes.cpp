// Message boxes through the Qt provider: questions answered Yes and No, boxes of other threads,
// a title that the desktop's title bar has room for, and the answer when no GUI runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>

#include <thread>

#include "framework/automation/automation.h"
#include "framework/window/qt/message_box_qt.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "platform/message_box.h"
#include "tests/framework/window/gui_test_support.h"

namespace {

using namespace window;
namespace automation = window::automation;

constexpr ControlDef kNothing[] = {
    {.feq = 1, .kind = ControlKind::Prompt, .label = "?P", .x = 4, .y = 4, .text = "Busy"},
};
constexpr WindowDef kOwner{.caption = "Owner", .w = 80, .h = 20, .controls = kNothing};

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override { UseQtMessageBoxes(); }
    void TearDown() override { platform::SetMessageBoxProvider(nullptr); }
};

TEST_F(MessageBoxTest, AQuestionIsAnsweredYesOrNo) {
    for (int answer : {platform::IDYES, platform::IDNO}) {
        int result = 0;
        automation::Box seen;
        gui_test::RunProgram(
            [&] {
                Window window(kOwner);
                window.OPEN();
                result = framework::MESSAGE("Email is still being sent.|Continue (Y/N)?",
                                            "Email Message",
                                            platform::MB_YESNO | platform::MB_ICONASTERISK);
            },
            [&] {
                auto box = automation::WaitForMessageBox();
                ASSERT_TRUE(box);
                seen = *box;
                EXPECT_TRUE(automation::AnswerMessageBox(box->id, answer));
            });
        EXPECT_EQ(result, answer);
        EXPECT_EQ(seen.title, "Email Message");
        EXPECT_EQ(seen.text, "Email is still being sent.\nContinue (Y/N)?");
        EXPECT_EQ(seen.thread, 1);
    }
}

TEST_F(MessageBoxTest, BoxesOfTwoThreadsAreAnsweredInAnyOrder) {
    int first = 0, second = 0;
    gui_test::RunProgram(
        [&] {
            // A thread that is no program thread, as the mail library's worker is.
            std::thread worker([&] {
                second = platform::MessageBox(
                    "Sent", "eMail Message",
                    platform::MB_OK | platform::MB_TASKMODAL | platform::MB_SETFOREGROUND);
            });
            first = platform::MessageBox("Start?", "Question",
                                         platform::MB_YESNO | platform::MB_DEFBUTTON2);
            worker.join();
        },
        [&] {
            // Both are open at once; the one opened last is answered first.
            auto boxes = automation::WaitForMessageBoxes(2);
            ASSERT_EQ(boxes.size(), 2u);
            for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
                EXPECT_TRUE(automation::AnswerMessageBox(
                    it->id, it->title == "Question" ? platform::IDYES : platform::IDOK));
            }
        });
    EXPECT_EQ(first, platform::IDYES);
    EXPECT_EQ(second, platform::IDOK);
}

// The mail library's "Email Sent Successfully" under "eMail Message": sized to its text alone the
// box left the title bar too narrow for the title beside the icon and the title-bar buttons, and
// the desktop showed "eMail...sage".
TEST_F(MessageBoxTest, AShortTextLeavesRoomForTheWholeTitle) {
    int box_width = 0;
    int needed = 0;
    gui_test::RunProgram(
        [&] { platform::MessageBox("Email Sent Successfully", "eMail Message", platform::MB_OK); },
        [&] {
            auto box = automation::WaitForMessageBox();
            ASSERT_TRUE(box);
            window::GuiCall([&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* shown = qobject_cast<QMessageBox*>(widget);
                    if (!shown || !shown->isVisible()) continue;
                    QFont bold = shown->font();
                    bold.setBold(true);
                    const QFontMetrics metrics(bold);
                    // The title, the window's icon and three title-bar buttons with their margins,
                    // beside the box's own margins.
                    const QMargins margins = shown->layout()->contentsMargins();
                    needed = metrics.horizontalAdvance(shown->windowTitle()) +
                             6 * metrics.height() + margins.left() + margins.right();
                    box_width = shown->width();
                }
            });
            EXPECT_TRUE(automation::AnswerMessageBox(box->id, platform::IDOK));
        });
    ASSERT_GT(needed, 0);
    EXPECT_GE(box_width, needed);
}

TEST_F(MessageBoxTest, WithoutARunningGuiTheDefaultButtonAnswers) {
    EXPECT_EQ(
        platform::MessageBox("Continue?", "Question", platform::MB_YESNO | platform::MB_DEFBUTTON2),
        platform::IDNO);
    EXPECT_EQ(platform::MessageBox("Continue?", "Question", platform::MB_YESNO), platform::IDYES);
}

}  // namespace
