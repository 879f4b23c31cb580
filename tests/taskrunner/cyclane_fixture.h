// A working folder for Cyclane as the invoicing application leaves it, a home of its own with the
// mail settings pointing at a real SMTP server on loopback, and what a run left behind.
//
//   class MyTest : public cyclane_test::CyclaneFixture {};
//   StoreMailSettings(/*error_display=*/false);
//   AddCustomers(3);
//   WriteMailList("Sendinv.csv", {{.recipient = "mira@talbotjoinery.example", .subject = "Invoice
//   1001"}}); WriteTempFile("INV1001.txt", "..."); auto run = RunProgram(CyclanePath()); SentLog(),
//   TempFiles(), Server().Messages(), TableDigest("CUSTOMER.TPS"), IniEntry("Main", "XPos")
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/sent_log_reader.h"
#include "tests/support/smtp_server.h"
#include "tests/support/temp_home.h"

namespace cyclane_test {

// One record of a mail list, in the order the list holds its fields.
struct ListMail {
    std::string sender{};
    std::string recipient{};
    std::string copy{};
    std::string blind_copy{};
    std::string subject{};
    std::string body{};
    std::string attachments{};
};

// The paths of the programs under test (set by the build).
std::string CyclanePath();
std::string CyclaneWithUserPath();
std::string CyclaneWithoutRunPathPath();

class CyclaneFixture : public testing::Test {
protected:
    void SetUp() override;

    // The mail settings as Dispatra would have stored them: the loopback server, no account, a
    // default sender, the sent log, and error boxes on or off.
    void StoreMailSettings(bool error_display);
    void StoreSetting(const std::string& name, const std::string& text);
    // Adds customers through the dictionary's file managers, in the working folder.
    void AddCustomers(int count);
    // Writes a mail list into the working folder as the invoicing application does.
    void WriteMailList(const std::string& name, const std::vector<ListMail>& mails);
    // Writes a file into the working folder's Temp folder; returns its full path.
    std::string WriteTempFile(const std::string& name, const std::string& content);

    // Runs a program in the working folder with the fixture's home and Qt offscreen.
    test_support::ChildResult RunProgram(const std::string& program,
                                         const std::vector<std::string>& arguments = {},
                                         const std::vector<std::string>& environment = {});

    const std::string& WorkFolder() const { return work_.Path(); }
    std::string TempFolder() const { return work_.Join("Temp"); }
    const std::string& SentLogPath() const { return sent_log_; }
    test_support::SmtpServer& Server() { return server_; }
    const test_support::TempHome& Home() const { return home_; }

    std::vector<std::string> TempFiles() const;
    std::vector<test_support::SentLogRecord> SentLog() const;
    // "ok" when SQLite finds the table file sound, else what it found.
    std::string IntegrityOf(const std::string& table_file) const;
    // The records of a table file in file order, as bytes (the pass must leave them unchanged).
    std::string TableDigest(const std::string& table_file) const;
    int64_t RecordCount(const std::string& table_file) const;
    std::optional<std::string> IniEntry(const std::string& section, const std::string& entry) const;
    void WriteIni(const std::string& text);

private:
    test_support::TempHome home_;
    test_support::TempFolder work_{"cyclane-work"};
    test_support::SmtpServer server_;
    std::string sent_log_;
};

// The "box <n> <name>=<value>" lines that cyclane_with_user prints, by "<n> <name>".
std::map<std::string, std::string> UserFindings(const std::string& out);

// The received mail whose envelope names `recipient`; nullptr when none.
const test_support::ReceivedMail* MailTo(const std::vector<test_support::ReceivedMail>& mails,
                                         const std::string& recipient);

}  // namespace cyclane_test
