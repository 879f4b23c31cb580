// Cyclane as it is really deployed: started by a scheduler without a display, two runs that
// overlap in one working folder, a mail list still held by the program that writes it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/support/child_process.h"
#include "tests/support/file_holder.h"
#include "tests/taskrunner/cyclane_fixture.h"

namespace cyclane_test {
namespace {

namespace fs = std::filesystem;

// The environments in which a program started by cron or a systemd timer, or in a session whose
// display is gone, finds no display: what is named alone is unset.
struct NoDisplayCase {
    const char* name;
    std::vector<std::string> environment;
};
const NoDisplayCase kNoDisplayCases[] = {
    {"no display at all", {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}},
    {"a display that cannot be reached", {"QT_QPA_PLATFORM", "DISPLAY=:197", "WAYLAND_DISPLAY"}},
};

class CyclaneUnattended : public CyclaneFixture {
protected:
    // One invoice with its attachment from Temp, one reminder.
    void PrepareOneInvoiceAndOneReminder() {
        invoice_ = WriteTempFile("INV1001.txt", "Invoice 1001\r\n");
        WriteMailList("Sendinv.csv", {{.recipient = "mira@talbotjoinery.example",
                                       .subject = "Invoice 1001",
                                       .body = "your invoice",
                                       .attachments = invoice_}});
        WriteMailList("Sendrem.csv", {{.recipient = "owen@prycebakery.example",
                                       .subject = "Reminder 0997",
                                       .body = "please pay"}});
    }

    std::string invoice_;
};

// Started by cron or a systemd timer, Cyclane has no display; nor has a session whose display is
// gone. It draws offscreen and does its whole job.
TEST_F(CyclaneUnattended, WithoutADisplayItDrawsOffscreenAndDoesItsWholeJob) {
    StoreMailSettings(/*error_display=*/false);
    AddCustomers(2);
    size_t received = 0;
    for (const NoDisplayCase& c : kNoDisplayCases) {
        SCOPED_TRACE(c.name);
        PrepareOneInvoiceAndOneReminder();
        fs::remove(Home().ConfigHome() + "/Cyclane.INI");

        const auto run = RunProgram(CyclanePath(), {}, c.environment);

        ASSERT_TRUE(run.Succeeded()) << run.Report();
        received += 2;
        EXPECT_EQ(Server().WaitForMessages(received).size(), received);
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_EQ(IniEntry("Main", "Maximize"), "No");  // the window opened and closed
    }
}

// A scheduler mails the user whatever a run writes to standard error. Started as cron starts it
// (no display, no XDG_RUNTIME_DIR), a run that sends everything writes nothing there: the
// runtime folder that Qt would name with a warning is named without one, private to the user.
TEST_F(CyclaneUnattended, AScheduledRunThatSendsEverythingWritesNothingToStandardError) {
    StoreMailSettings(/*error_display=*/false);
    AddCustomers(2);
    PrepareOneInvoiceAndOneReminder();
    const std::string temporary = WorkFolder() + "/scratch";
    fs::create_directory(temporary);

    // A sanitizer build's leak checker would list its suppressions there at the end.
    const char* leak_options = std::getenv("LSAN_OPTIONS");
    const std::string quiet_leak_checker =
        "LSAN_OPTIONS=" + std::string(leak_options ? leak_options : "") + ":print_suppressions=0";

    const auto run = RunProgram(CyclanePath(), {},
                                {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                 "TMPDIR=" + temporary, quiet_leak_checker});

    ASSERT_TRUE(run.Succeeded()) << run.Report();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Server().WaitForMessages(2).size(), 2u);
    EXPECT_TRUE(TempFiles().empty());
    struct stat runtime {};
    bool found = false;
    for (const auto& entry : fs::directory_iterator(temporary)) {
        if (entry.path().filename().string().rfind("runtime-", 0) != 0) continue;
        found = ::stat(entry.path().c_str(), &runtime) == 0;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(runtime.st_mode & 07777, 0700u);
}

// With the mail library's error boxes on (Dispatra stores them on) and no display, nobody could
// ever answer a box: a failing mail's box goes to standard error and takes its default button, the
// other mails are sent, Temp is emptied and the run ends with its normal status.
TEST_F(CyclaneUnattended, WithoutADisplayAnErrorBoxGoesToStandardErrorAndTheRunEnds) {
    StoreMailSettings(/*error_display=*/true);
    AddCustomers(1);
    size_t received = 0;
    for (const NoDisplayCase& c : kNoDisplayCases) {
        SCOPED_TRACE(c.name);
        fs::remove(SentLogPath());
        const std::string invoice = WriteTempFile("INV1001.txt", "Invoice 1001\r\n");
        WriteMailList("Sendinv.csv", {
                                         {.recipient = "Talbot, Mira <mira@talbotjoinery.example>",
                                          .subject = "Invoice 1003",
                                          .body = "fails: the name is not quoted"},
                                         {.recipient = "mira@talbotjoinery.example",
                                          .subject = "Invoice 1001",
                                          .body = "sent after the failure",
                                          .attachments = invoice},
                                     });
        WriteMailList("Sendrem.csv", {{.recipient = "owen@prycebakery.example",
                                       .subject = "Reminder 0997",
                                       .body = "sent after the failure"}});

        const auto run = RunProgram(CyclanePath(), {}, c.environment);

        ASSERT_TRUE(run.Succeeded()) << run.Report();
        EXPECT_NE(run.err.find("[eMail Error Encountered] Invalid e-mail address: Talbot\n"),
                  std::string::npos)
            << run.err;
        received += 2;
        const auto mails = Server().WaitForMessages(received);
        EXPECT_EQ(mails.size(), received);
        EXPECT_TRUE(TempFiles().empty());
        const auto log = SentLog();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[0].status, "Invalid e-mail address: Talbot");
        EXPECT_EQ(log[1].status, "Email Sent Successfully");
        EXPECT_EQ(log[2].status, "Email Sent Successfully");
    }
}

// A run held by an error box (nobody has answered yet) owns the working folder: a second run
// started meanwhile ends at once, sends nothing and says why in one line; the first run sends
// each mail once.
TEST_F(CyclaneUnattended, ASecondRunInTheSameFolderEndsAtOnceAndSendsNothing) {
    StoreMailSettings(/*error_display=*/true);
    AddCustomers(1);
    const std::string invoice = WriteTempFile("INV1001.txt", "Invoice 1001\r\n");
    WriteMailList("Sendinv.csv", {
                                     {.recipient = "mira@talbotjoinery.example",
                                      .subject = "Invoice 1001",
                                      .body = "sent once",
                                      .attachments = invoice},
                                     {.recipient = "",
                                      .subject = "Invoice 1003",
                                      .body = "fails: its box holds the first run"},
                                 });
    WriteMailList("Sendrem.csv", {{.recipient = "owen@prycebakery.example",
                                   .subject = "Reminder 0997",
                                   .body = "sent once"}});

    const auto run =
        RunProgram(CyclaneWithUserPath(), {Server().Folder() + "/mail", "1", CyclanePath()});

    ASSERT_TRUE(run.Succeeded()) << run.Report();
    auto findings = UserFindings(run.out);
    ASSERT_EQ(run.out.find("boxes missing"), std::string::npos) << run.out;
    EXPECT_EQ(findings["1 second_run_exit"], "2");
    EXPECT_EQ(findings["1 second_run_err"],
              "Cyclane: another run is working in " + WorkFolder() + "; this one sent nothing\\n");
    EXPECT_EQ(findings["1 temp_files_later"], "1");

    // Every mail once: two sent, one failed; nothing of the second run.
    const auto mails = Server().WaitForMessages(2);
    EXPECT_EQ(mails.size(), 2u);
    EXPECT_EQ(Server().Messages().size(), 2u);
    EXPECT_EQ(SentLog().size(), 3u);
    EXPECT_TRUE(TempFiles().empty());

    // The lock went with the first run: the next run in the folder goes ahead.
    StoreSetting("MailErrorDisplay", " 0");
    WriteMailList("Sendinv.csv", {});
    const auto next = RunProgram(CyclanePath());
    EXPECT_TRUE(next.Succeeded()) << next.err;
    EXPECT_EQ(Server().WaitForMessages(3).size(), 3u);
}

// The invoicing application is still writing "Sendinv.csv" (it holds the file open), or what lies
// there is no plain file: the invoices cannot be read. The reminders go, the list is named in
// the sent log, Temp keeps the invoices' attachments for the next run, the pass is made and the
// exit status says that not everything was handed over.
TEST_F(CyclaneUnattended, AnInvoiceListThatCannotBeReadKeepsTempAndFailsTheRun) {
    struct Case {
        const char* name;
        bool fifo;
    } cases[] = {{"held by its writer", false}, {"a FIFO", true}};
    StoreMailSettings(/*error_display=*/false);
    AddCustomers(2);
    size_t received = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(SentLogPath());
        fs::remove(WorkFolder() + "/Sendinv.csv");
        PrepareOneInvoiceAndOneReminder();
        std::optional<test_support::FileHolder> writer;
        if (c.fifo) {
            fs::remove(WorkFolder() + "/Sendinv.csv");
            ASSERT_EQ(::mkfifo((WorkFolder() + "/Sendinv.csv").c_str(), 0600), 0);
        } else {
            writer.emplace(WorkFolder() + "/Sendinv.csv");
            ASSERT_TRUE(writer->Holding());
        }

        const auto run = RunProgram(CyclanePath());

        EXPECT_TRUE(run.started && !run.timed_out) << run.err;
        EXPECT_EQ(run.exit_code, 1) << run.err;
        const std::string list = WorkFolder() + "/Sendinv.csv";
        EXPECT_NE(run.err.find("Cyclane: the mail list " + list + " could not be read"),
                  std::string::npos)
            << run.err;
        received += 1;
        const auto mails = Server().WaitForMessages(received);
        EXPECT_EQ(mails.size(), received);
        EXPECT_EQ(MailTo(mails, "mira@talbotjoinery.example"), nullptr);
        EXPECT_EQ(TempFiles(), std::vector<std::string>{"INV1001.txt"});
        const auto log = SentLog();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].status, "Could not read mail list: " + list);
        EXPECT_EQ(log[0].recipient, "");
        EXPECT_EQ(log[1].subject, "Reminder 0997");
        EXPECT_EQ(log[1].status, "Email Sent Successfully");
        EXPECT_EQ(IniEntry("Main", "Maximize"), "No");  // the pass ran and the window closed
    }
}

}  // namespace
}  // namespace cyclane_test
