// Where the mail library keeps its settings when the program runs without HOME (a service, a
// scheduler): in the account's home from the password database, or, for an account without a
// home, nowhere but in memory. The password database is the test's own, put in place for the
// probe by nss_wrapper (package libnss-wrapper); the library itself is the real one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/mail/probe_runner.h"

namespace {

const std::string kNoHomeLine =
    "Kestrom: this account has no home folder; the mail settings are kept in memory only and are "
    "not stored\n";

class SettingsWithoutHome : public ::testing::Test {
protected:
    // Writes the password database: one account line for this process's user when `home` is
    // given, else only somebody else's.
    void WritePasswordDatabase(const std::string& home) {
        const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
        std::string passwd = "someoneelse:x:" + std::to_string(::getuid() + 1) + ":" + gid +
                             ":Somebody Else:" + folder_.Path() + "/else:/bin/sh\n";
        if (!home.empty())
            passwd += "kestromuser:x:" + uid + ":" + gid + ":Kestrom User:" + home + ":/bin/sh\n";
        ASSERT_TRUE(test_support::WriteFile(folder_.Join("passwd"), passwd));
        ASSERT_TRUE(
            test_support::WriteFile(folder_.Join("group"), "kestromgroup:x:" + gid + ":\n"));
    }

    // The probe without HOME and XDG_CONFIG_HOME, seeing the test's password database.
    probe::ProbeRun Run(const std::vector<std::string>& commands) {
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        // The sanitizer runtime must come first, which a preloaded library would contradict; and
        // what nss_wrapper keeps for the process is not ours to check for leaks.
        asan += std::string(asan.empty() ? "" : ":") + "verify_asan_link_order=0:detect_leaks=0";
        return probe::RunProbe(
            unused_home_, commands,
            {"HOME", "XDG_CONFIG_HOME", "LD_PRELOAD=" NSS_WRAPPER_LIBRARY,
             "NSS_WRAPPER_PASSWD=" + folder_.Join("passwd"),
             "NSS_WRAPPER_GROUP=" + folder_.Join("group"), "ASAN_OPTIONS=" + asan});
    }

    test_support::TempFolder folder_{"no-home"};
    test_support::TempHome unused_home_;  // its HOME and XDG_CONFIG_HOME are taken away again
};

TEST_F(SettingsWithoutHome, TheAccountsHomeFromThePasswordDatabaseKeepsThem) {
    const std::string home = folder_.Join("account home");
    std::filesystem::create_directory(home);
    WritePasswordDatabase(home);

    const auto first = Run({"KSSETMAILSERVER", "smtp.nohome.example", "2525"});
    ASSERT_TRUE(first.child.Succeeded()) << first.child.err;
    EXPECT_EQ(first.child.err, "");
    EXPECT_TRUE(std::filesystem::exists(
        home + "/.config/registry/HKEY_CURRENT_USER/SOFTWARE/Ombrisoft/Kestrom/RemoteServer"));

    const auto second = Run({"KSGETMAILSERVER"});
    ASSERT_TRUE(second.child.Succeeded()) << second.child.err;
    EXPECT_EQ(second.lines,
              (probe::Lines{{"KSGETMAILSERVER", "1", "smtp.nohome.example", "2525"}}));
    EXPECT_EQ(second.child.err, "");
}

// An account without a home keeps its settings in memory for the life of the program, says so
// once, and writes nothing anywhere else (in particular not to a shared folder such as
// /tmp/.config, where another local user could have planted a server of their own).
TEST_F(SettingsWithoutHome, AnAccountWithoutAHomeKeepsThemInMemoryAndSaysSoOnce) {
    WritePasswordDatabase("");
    const std::string planted =
        "/tmp/.config/registry/HKEY_CURRENT_USER/SOFTWARE/Ombrisoft/Kestrom/RemoteServer";
    const auto planted_before = test_support::ReadFile(planted);

    const auto first = Run({"KSSETMAILSERVER", "smtp.inmemory.example", "2526", "KSGETMAILSERVER"});
    ASSERT_TRUE(first.child.Succeeded()) << first.child.err;
    EXPECT_EQ(first.lines,
              (probe::Lines{{"KSSETMAILSERVER", "1"},
                            {"KSGETMAILSERVER", "1", "smtp.inmemory.example", "2526"}}));
    EXPECT_EQ(first.child.err, kNoHomeLine);

    const auto second = Run({"KSGETMAILSERVER"});
    ASSERT_TRUE(second.child.Succeeded()) << second.child.err;
    EXPECT_EQ(second.lines, (probe::Lines{{"KSGETMAILSERVER", "1", "", "0"}}));
    EXPECT_EQ(test_support::ReadFile(planted), planted_before);
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/else"));
}

}  // namespace
