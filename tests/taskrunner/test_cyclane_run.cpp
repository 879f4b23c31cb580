// Cyclane run as the unattended program it is: a child process in a working folder, with a home
// of its own, sending through the real mail library to a real SMTP server on loopback.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/taskrunner/cyclane_fixture.h"

namespace cyclane_test {
namespace {

namespace fs = std::filesystem;
using test_support::ReceivedMail;

constexpr const char* kTables[] = {"CUSTOMER.TPS", "INVOICE.TPS",  "ITEMS.TPS",
                                   "CONFIG.TPS",   "BILLEDSE.TPS", "INVOICEM.TPS"};

class CyclaneRun : public CyclaneFixture {};

TEST_F(CyclaneRun, SendsBothListsAndEmptiesTempOnlyAfterTheLastMail) {
    StoreMailSettings(/*error_display=*/false);
    AddCustomers(3);
    const std::string invoice = WriteTempFile("INV1001.txt", "Invoice 1001\r\nTotal 125.00\r\n");
    // The reminder list's last mail takes its attachment from Temp: it arrives with it only when
    // Temp is emptied after that mail was sent.
    const std::string reminder = WriteTempFile("REM0997.txt", "Reminder for invoice 0997\r\n");
    WriteTempFile("print job.prn", "left over from printing");
    WriteMailList(
        "Sendinv.csv",
        {
            {.recipient = "mira@talbotjoinery.example",
             .subject = "Invoice 1001",
             .body = "Dear Mira,\r\nyour invoice.",
             .attachments = invoice},
            {.recipient = "nobody at all", .subject = "Invoice 1002", .body = "never sent"},
            {.recipient = "",
             .subject = "Invoice 1003",
             .body = "no recipient: the server has no one to give it to"},
        });
    WriteMailList("Sendrem.csv", {
                                     {.recipient = "owen@prycebakery.example",
                                      .subject = "Reminder 0997",
                                      .body = "Dear Owen,\r\nplease pay.",
                                      .attachments = reminder},
                                 });
    const std::string customers_before = TableDigest("CUSTOMER.TPS");

    const auto run = RunProgram(CyclanePath());
    ASSERT_TRUE(run.Succeeded()) << run.Report();

    // Every accepted mail with a recipient arrived, each with its attachment from Temp.
    const auto mails = Server().WaitForMessages(2);
    ASSERT_EQ(mails.size(), 2u);
    const ReceivedMail* mira = MailTo(mails, "mira@talbotjoinery.example");
    const ReceivedMail* owen = MailTo(mails, "owen@prycebakery.example");
    ASSERT_TRUE(mira && owen);
    EXPECT_EQ(mira->mail_from, "billing@tallyvane-test.example");
    EXPECT_EQ(test_support::CheckMessage(mira->path)["part:0.2:filename"], "INV1001.txt");
    auto reminder_mail = test_support::CheckMessage(owen->path);
    EXPECT_EQ(reminder_mail["part:0.2:filename"], "REM0997.txt");
    EXPECT_EQ(reminder_mail["part:0.2:text"], "Reminder for invoice 0997\r\n");

    // Every mail left its record: sent, rejected by the address check, failed at the server.
    std::map<std::string, std::string> status_by_subject;
    for (const test_support::SentLogRecord& record : SentLog())
        status_by_subject[record.subject] = record.status;
    EXPECT_EQ(SentLog().size(), 4u);
    EXPECT_EQ(status_by_subject["Invoice 1001"], "Email Sent Successfully");
    EXPECT_EQ(status_by_subject["Invoice 1002"], "Invalid TO Address: nobody at all");
    EXPECT_NE(status_by_subject["Invoice 1003"], "");
    EXPECT_NE(status_by_subject["Invoice 1003"], "Email Sent Successfully");
    EXPECT_EQ(status_by_subject["Reminder 0997"], "Email Sent Successfully");

    EXPECT_TRUE(TempFiles().empty());

    // The pass over the customers read them and changed nothing; every table file is sound.
    EXPECT_EQ(TableDigest("CUSTOMER.TPS"), customers_before);
    EXPECT_EQ(RecordCount("CUSTOMER.TPS"), 3);
    for (const char* table : kTables) EXPECT_EQ(IntegrityOf(table), "ok") << table;

    // The window's place, as the INI manager keeps a window that cannot be resized.
    EXPECT_EQ(IniEntry("Main", "Maximize"), "No");
    EXPECT_EQ(IniEntry("Main", "Minimize"), "No");
    EXPECT_TRUE(IniEntry("Main", "XPos"));
    EXPECT_TRUE(IniEntry("Main", "YPos"));
    EXPECT_FALSE(IniEntry("Main", "Width"));
    EXPECT_FALSE(IniEntry("Main", "Height"));
}

TEST_F(CyclaneRun, WithoutListsOrCustomersItOnlyEmptiesTempAndEnds) {
    StoreMailSettings(/*error_display=*/true);
    WriteTempFile("INV2001.pdf", "%PDF-1.4");
    WriteTempFile("INV2002.pdf", "%PDF-1.4");
    fs::create_directories(TempFolder() + "/kept");

    // An empty customer table ends the pass at once: nobody has to answer anything.
    const auto run = RunProgram(CyclanePath());
    ASSERT_TRUE(run.Succeeded()) << run.Report();

    EXPECT_EQ(TempFiles(), std::vector<std::string>{"kept"});  // folders are not files
    EXPECT_TRUE(Server().Messages().empty());
    EXPECT_FALSE(fs::exists(SentLogPath()));
    // Missing table files were made, sound and empty.
    for (const char* table : kTables) EXPECT_EQ(IntegrityOf(table), "ok") << table;
    EXPECT_EQ(RecordCount("CUSTOMER.TPS"), 0);
}

TEST_F(CyclaneRun, TheWindowOpensWhereItWasLeftLastTime) {
    StoreMailSettings(/*error_display=*/false);
    AddCustomers(1);
    WriteIni("[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=37\r\nYPos=23\r\n");

    const auto run = RunProgram(CyclanePath());
    ASSERT_TRUE(run.Succeeded()) << run.err;

    // Fetched before the pass and stored again when the window closed.
    EXPECT_EQ(IniEntry("Main", "XPos"), "37");
    EXPECT_EQ(IniEntry("Main", "YPos"), "23");
    EXPECT_EQ(IniEntry("Main", "Maximize"), "No");
}

// Cyclane is linked to both libraries by name: when one of them cannot be found, the program
// does not start and touches nothing.
TEST_F(CyclaneRun, WithoutOneOfItsLibrariesItDoesNotStart) {
    const fs::path built_libraries = fs::path(CyclanePath()).parent_path().parent_path() / "lib";
    for (const std::string missing : {"libkestrom.so", "libbrastel.so"}) {
        SCOPED_TRACE(missing);
        test_support::TempFolder libraries("cyclane-libs");
        for (const char* library : {"libkestrom.so", "libbrastel.so", "libplatform.so"}) {
            if (library != missing)
                fs::copy_file(built_libraries / library, fs::path(libraries.Path()) / library);
        }
        WriteTempFile("INV3001.pdf", "%PDF-1.4");

        const auto run =
            RunProgram(CyclaneWithoutRunPathPath(), {}, {"LD_LIBRARY_PATH=" + libraries.Path()});

        EXPECT_TRUE(run.started);
        EXPECT_NE(run.exit_code, 0);
        EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
        EXPECT_EQ(TempFiles(), std::vector<std::string>{"INV3001.pdf"});
        EXPECT_FALSE(fs::exists(WorkFolder() + "/CUSTOMER.TPS"));
    }
}

}  // namespace
}  // namespace cyclane_test
