// Dispatra run as a user would run it: a home of its own whose stored mail settings point at a
// real SMTP server on loopback, a working folder, and a user at the window who follows the
// test's steps (tests/setup/dispatra_with_user.cpp lists them).
//
//   class MyTest : public dispatra_test::DispatraFixture {};
//   StoreMailSettings();                       // the loopback server, a default sender
//   auto run = RunWithUser({{"type", "?XTO", "mira@talbotjoinery.example"},
//                           {"press", "?BTNSENDTEST"}, {"box"}, {"answer", "OK"},
//                           {"press", "?BTNCANCEL"}, {"closed", "10000"}});
//   run.Find("box") -> {"box", title, text, style}; Server().WaitForMessages(1);
//   Stored("From"); LibraryGet("KSGETMAILSERVER") (what the next load of the library sees)
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/smtp_server.h"
#include "tests/support/temp_home.h"

namespace dispatra_test {

using Step = std::vector<std::string>;
using Line = std::vector<std::string>;

std::string DispatraPath();
std::string DispatraWithoutRunPathPath();

struct UserRun {
    test_support::ChildResult child;
    std::vector<Line> lines;

    // The n-th line (from 0) whose first field is `verb`; an empty line when there is none.
    Line Find(const std::string& verb, size_t n = 0) const;
    size_t Count(const std::string& verb) const;
    // Every step went through, the window closed and the program ended normally.
    bool Clean() const;
    std::string Transcript() const { return child.out + child.err; }
};

class DispatraFixture : public testing::Test {
protected:
    void SetUp() override;

    // The library's stored settings pointing at the loopback server (or `port`), a default sender
    // and no error boxes (Dispatra switches them on).
    void StoreMailSettings(int port = 0);
    void StoreSetting(const std::string& name, const std::string& text);
    // A stored value as the registry store holds it (without its terminating zero).
    std::optional<std::string> Stored(const std::string& name) const;
    // Runs the probe with one getter in a new process, as the next program that loads the library
    // would see it: the getter's line (name, result, the texts and numbers it filled).
    Line LibraryGet(const std::string& getter) const;

    UserRun RunWithUser(const std::vector<Step>& steps,
                        const std::vector<std::string>& environment = {});
    test_support::ChildResult RunProgram(const std::string& program,
                                         const std::vector<std::string>& environment = {});

    const std::string& WorkFolder() const { return work_.Path(); }
    const test_support::TempHome& Home() const { return home_; }
    test_support::SmtpServer& Server() { return server_; }
    std::optional<std::string> IniEntry(const std::string& section, const std::string& entry) const;
    void WriteIni(const std::string& text);

private:
    std::vector<std::string> Environment() const;
    // A program run in the work folder with Environment() and `environment` added.
    test_support::ChildOptions ProgramOptions(const std::vector<std::string>& environment,
                                              int timeout_ms) const;

    test_support::TempHome home_;
    test_support::TempFolder work_{"dispatra-work"};
    test_support::SmtpServer server_;
};

}  // namespace dispatra_test
