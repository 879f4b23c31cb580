/*
 * Tests the message box layer with a scripted provider in place of real dialogs. DefaultAnswer
 * picks an answer from a style's buttons and its default-button flag. The scripted provider
 * records each box and answers from a queue. A held box keeps its caller blocked until it is
 * released. The provider is shared state for the whole process, so each test sets it and resets it
 * to nullptr.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/message_box.h"
#include "tests/support/scripted_message_boxes.h"

using namespace platform;
using test_support::ScriptedMessageBoxProvider;

TEST(MessageBoxTest, DefaultAnswerFollowsTheStyle) {
    struct Case {
        uint32_t style;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_OK | MB_TASKMODAL | MB_SETFOREGROUND, IDOK},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultAnswer(c.style), c.answer) << c.style;
}

TEST(MessageBoxTest, ScriptedProviderRecordsAndAnswers) {
    ScriptedMessageBoxProvider scripted;
    SetMessageBoxProvider(&scripted);
    scripted.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBox("Delete?", "Question", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox("Again?", "Question", MB_YESNO), IDYES);  // script used up: default
    const auto boxes = scripted.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Question");
    EXPECT_EQ(boxes[0].text, "Delete?");
    EXPECT_EQ(boxes[0].answer, IDNO);
    SetMessageBoxProvider(nullptr);
}

TEST(MessageBoxTest, AHeldBoxBlocksItsCallerUntilReleased) {
    ScriptedMessageBoxProvider scripted;
    SetMessageBoxProvider(&scripted);
    scripted.Hold(true);
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        MessageBox("Failed", "eMail Error Encountered", MB_OK | MB_TASKMODAL);
        returned = true;
    });
    ASSERT_TRUE(scripted.WaitForBoxes(1, 5000));
    // The short sleep gives the caller time to return if holding had no effect, so the check after
    // it means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(scripted.OpenCount(), 1u);
    // Release lets the blocked MessageBox return, and the join then waits for the caller thread to
    // finish.
    scripted.Release();
    caller.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(scripted.OpenCount(), 0u);
    SetMessageBoxProvider(nullptr);
}
