// With the mail library's error boxes on, a failing mail holds Cyclane until somebody answers its
// box; Temp keeps its files until then. The program runs as a child with a user thread that
// answers through the window layer's automation interface (cyclane_with_user).
#include <gtest/gtest.h>

#include "tests/taskrunner/cyclane_fixture.h"

namespace cyclane_test {
namespace {

class CyclaneErrorBox : public CyclaneFixture {};

TEST_F(CyclaneErrorBox, AFailingMailHoldsTheRunUntilItsBoxIsAnswered) {
    StoreMailSettings(/*error_display=*/true);
    AddCustomers(2);
    const std::string invoice = WriteTempFile("INV1001.txt", "Invoice 1001\r\n");
    const std::string reminder = WriteTempFile("REM0997.txt", "Reminder 0997\r\n");
    WriteMailList("Sendinv.csv",
                  {
                      {.recipient = "mira@talbotjoinery.example",
                       .subject = "Invoice 1001",
                       .body = "sent first",
                       .attachments = invoice},
                      {.recipient = "", .subject = "Invoice 1003", .body = "fails: no recipient"},
                  });
    WriteMailList("Sendrem.csv", {
                                     {.recipient = "owen@prycebakery.example",
                                      .subject = "Reminder 0997",
                                      .body = "queued behind the failure",
                                      .attachments = reminder},
                                 });

    const auto run = RunProgram(CyclaneWithUserPath(), {Server().Folder() + "/mail", "1"});
    ASSERT_TRUE(run.Succeeded()) << run.Report();
    auto findings = UserFindings(run.out);
    ASSERT_EQ(run.out.find("boxes missing"), std::string::npos) << run.out;

    // While the box was open: the first mail had gone, the reminder waited behind the box, Temp
    // was whole and Cyclane was still in its wait (the pass had not renamed its window).
    EXPECT_EQ(findings["1 title"], "eMail Error Encountered");
    EXPECT_EQ(findings["1 received"], "1");
    EXPECT_EQ(findings["1 temp_files"], "2");
    EXPECT_EQ(findings["1 temp_files_later"], "2");
    EXPECT_EQ(findings["1 caption"], "Progress...");
    EXPECT_EQ(findings["1 answered"], "1");

    // After the answer: the reminder went out with its attachment, then Temp was emptied.
    const auto mails = Server().WaitForMessages(2);
    ASSERT_EQ(mails.size(), 2u);
    const test_support::ReceivedMail* owen = MailTo(mails, "owen@prycebakery.example");
    ASSERT_TRUE(owen);
    EXPECT_EQ(test_support::CheckMessage(owen->path)["part:0.2:filename"], "REM0997.txt");
    EXPECT_TRUE(TempFiles().empty());
    ASSERT_EQ(SentLog().size(), 3u);
    EXPECT_EQ(SentLog()[1].subject, "Invoice 1003");
    EXPECT_NE(SentLog()[1].status, "Email Sent Successfully");
}

}  // namespace
}  // namespace cyclane_test
