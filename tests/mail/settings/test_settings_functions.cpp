// The settings family in the real library: results, buffer capacities, text-result lengths,
// the sender/reply-to check, the save folder's creation and the one-shot switches.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

#include "tests/mail/probe_runner.h"

namespace {

using probe::RunProbeOk;

// The probe calls each function with the arguments that follow it, then prints the function's name
// and its result. Only the four POP3 setters return 0. Out-of-range display values such as -3 and
// 7, and an empty save folder, still return 1. KSMAILSAVENAME returns 0 for a name and -1 for both
// an empty text and "@null". KSSETIMAGESIZE echoes its two sizes.
TEST(SettingsFunctions, SettersReturnOneAndThePop3SettersZero) {
    test_support::TempHome home;
    const probe::Lines expected = {{"KSSETMAILSERVER", "1"},
                                   {"KSSETMAILSECURITY", "1"},
                                   {"KSSETMAILPROXY", "1"},
                                   {"KSSETFROMREPLYTO", "1"},
                                   {"KSSETMAILLOG", "1"},
                                   {"KSSETSAVEFOLDER", "1"},
                                   {"KSSETCODEPAGE", "1"},
                                   {"KSPOP3SETSERVER", "0"},
                                   {"KSPOP3SETUSER", "0"},
                                   {"KSPOP3SETPASSWORD", "0"},
                                   {"KSPOP3SETFOLDER", "0"},
                                   {"KSMAILERRORDISPLAY", "1"},
                                   {"KSMAILSUCCESSDISPLAY", "1"},
                                   {"KSREQUESTRECEIPT", "1"},
                                   {"KSHIGHPRIORITY", "1"},
                                   {"KSHIGHPRIORITY", "1"},
                                   {"KSFAILURENOTICE", "1"},
                                   {"KSMAILSAVENAME", "0"},
                                   {"KSMAILSAVENAME", "-1"},
                                   {"KSMAILSAVENAME", "-1"},
                                   {"KSSETIMAGESIZE", "1", "640", "480"}};
    // The calls go in the same order as the expected lines. Each one consumes the arguments up to
    // the next function name.
    EXPECT_EQ(RunProbeOk(home, {"KSSETMAILSERVER",
                                "s",
                                "0",
                                "KSSETMAILSECURITY",
                                "u",
                                "p",
                                "2",
                                "0",
                                "KSSETMAILPROXY",
                                "p",
                                "0",
                                "KSSETFROMREPLYTO",
                                "a@b",
                                "c@d",
                                "KSSETMAILLOG",
                                "log",
                                "KSSETSAVEFOLDER",
                                "",
                                "KSSETCODEPAGE",
                                "x",
                                "KSPOP3SETSERVER",
                                "pop",
                                "KSPOP3SETUSER",
                                "u",
                                "KSPOP3SETPASSWORD",
                                "p",
                                "KSPOP3SETFOLDER",
                                "f",
                                "KSMAILERRORDISPLAY",
                                "-3",
                                "KSMAILSUCCESSDISPLAY",
                                "7",
                                "KSREQUESTRECEIPT",
                                "KSHIGHPRIORITY",
                                "KSHIGHPRIORITY",
                                "KSFAILURENOTICE",
                                "KSMAILSAVENAME",
                                "next.eml",
                                "KSMAILSAVENAME",
                                "",
                                "KSMAILSAVENAME",
                                "@null",
                                "KSSETIMAGESIZE",
                                "640",
                                "480"}),
              expected);
}

// Every text setter gets 300 characters. Each getter returns its text cut to its own capacity: 127
// for the server, the proxy, the addresses and the code page, 63 for each security text, 255 for
// the log and save folder, and 259 for each POP3 text. Numbers such as 25, 1, 0 and 8080 come back
// unchanged.
TEST(SettingsFunctions, GettersCutLongSettingsToTheirCapacity) {
    test_support::TempHome home;
    const std::string long_text(300, 'a');
    const std::string long_address = std::string(290, 'b') + "@example.org";
    const probe::Lines lines = RunProbeOk(
        home, {"KSSETMAILSERVER", long_text, "25", "KSSETMAILSECURITY", long_text, long_text, "1",
               "0", "KSSETMAILPROXY", long_text, "8080", "KSSETFROMREPLYTO", long_address,
               long_address, "KSSETMAILLOG", long_text, "KSSETSAVEFOLDER", long_text,
               "KSSETCODEPAGE", long_text, "KSPOP3SETSERVER", long_text, "KSPOP3SETUSER", long_text,
               "KSPOP3SETPASSWORD", long_text, "KSPOP3SETFOLDER", long_text,
               // getters from line 11 on
               "KSGETMAILSERVER", "KSGETMAILSECURITY", "KSGETMAILPROXY", "KSGETFROMREPLYTO",
               "KSGETMAILLOG", "KSGETSAVEFOLDER", "KSGETCODEPAGE", "KSPOP3GETSERVER",
               "KSPOP3GETUSER", "KSPOP3GETPASSWORD", "KSPOP3GETFOLDER", "abandon"});
    // 11 setter lines plus 11 getter lines. "abandon" ends the probe without adding a line.
    ASSERT_EQ(lines.size(), 22u);
    // The code page and POP3 getters print only their text, with no result field.
    const probe::Lines expected = {
        {"KSGETMAILSERVER", "1", std::string(127, 'a'), "25"},
        {"KSGETMAILSECURITY", "1", std::string(63, 'a'), std::string(63, 'a'), "1", "0"},
        {"KSGETMAILPROXY", "1", std::string(127, 'a'), "8080"},
        {"KSGETFROMREPLYTO", "1", long_address.substr(0, 127), long_address.substr(0, 127)},
        {"KSGETMAILLOG", "1", std::string(255, 'a')},
        {"KSGETSAVEFOLDER", "1", std::string(255, 'a')},
        {"KSGETCODEPAGE", std::string(127, 'a')},
        {"KSPOP3GETSERVER", std::string(259, 'a')},
        {"KSPOP3GETUSER", std::string(259, 'a')},
        {"KSPOP3GETPASSWORD", std::string(259, 'a')},
        {"KSPOP3GETFOLDER", std::string(259, 'a')}};
    // The first 11 lines belong to the setters, so only the getters' lines are compared.
    EXPECT_EQ(probe::Lines(lines.begin() + 11, lines.end()), expected);
}

// "@null" for a text reads back as an empty string, while the ports 465 and -1 are kept as given.
// A name of exactly 127 characters fits its capacity and returns whole.
TEST(SettingsFunctions, ShortSettingsAndNullTextsComeBackExactly) {
    test_support::TempHome home;
    const probe::Lines expected = {{"KSSETMAILSERVER", "1"},
                                   {"KSSETMAILPROXY", "1"},
                                   {"KSGETMAILSERVER", "1", "", "465"},
                                   {"KSGETMAILPROXY", "1", "", "-1"},
                                   {"KSSETMAILSERVER", "1"},
                                   {"KSGETMAILSERVER", "1", std::string(127, 's'), "0"}};
    EXPECT_EQ(RunProbeOk(home, {"KSSETMAILSERVER", "@null", "465", "KSSETMAILPROXY", "@null", "-1",
                                "KSGETMAILSERVER", "KSGETMAILPROXY", "KSSETMAILSERVER",
                                std::string(127, 's'), "0", "KSGETMAILSERVER", "abandon"}),
              expected);
}

// The new sender and reply-to, the expected result, and the two settings expected to read back
// afterwards.
struct FromReplyToCase {
    const char* name;
    const char* sender;
    const char* reply_to;
    const char* result;
    const char* from_after;
    const char* reply_after;
};
// Test names show the case name, not the bytes of the case.
inline void PrintTo(const FromReplyToCase& c, std::ostream* os) {
    *os << c.name;
}

class FromReplyTo : public ::testing::TestWithParam<FromReplyToCase> {};

// An old valid pair is stored first. The case's pair must then be accepted whole or refused whole:
// a bad reply-to also keeps the old sender, and a bad sender also keeps the old reply-to.
TEST_P(FromReplyTo, ChecksBothBeforeChangingEither) {
    const FromReplyToCase& c = GetParam();
    test_support::TempHome home;
    const probe::Lines expected = {{"KSSETFROMREPLYTO", "1"},
                                   {"KSSETFROMREPLYTO", c.result},
                                   {"KSGETFROMREPLYTO", "1", c.from_after, c.reply_after}};
    EXPECT_EQ(
        RunProbeOk(home, {"KSSETFROMREPLYTO", "old@example.org", "oldreply@example.org",
                          "KSSETFROMREPLYTO", c.sender, c.reply_to, "KSGETFROMREPLYTO", "abandon"}),
        expected);
}

// The last argument names each generated test after its case label.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromReplyTo,
    ::testing::Values(FromReplyToCase{"BothValid", "Me <me@example.org>", "you@example.org", "1",
                                      "Me <me@example.org>", "you@example.org"},
                      FromReplyToCase{"InvalidReplyToKeepsBoth", "me@example.org", "nobody", "0",
                                      "old@example.org", "oldreply@example.org"},
                      FromReplyToCase{"InvalidSenderKeepsBoth", "me at example", "you@example.org",
                                      "0", "old@example.org", "oldreply@example.org"},
                      FromReplyToCase{"BothEmptyClearBoth", "", "", "1", "", ""},
                      FromReplyToCase{"NullsCountAsEmpty", "@null", "@null", "1", "", ""},
                      FromReplyToCase{"EmptyReplyToClearsItOnly", "me@example.org", "", "1",
                                      "me@example.org", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every missing level of the deep path is created. A path with trailing slashes is stored exactly
// as given, while the folder is created without them. A bare name is stored but creates nothing
// under the home root. The POP3 folder setter returns 0 and creates no folder.
TEST(SettingsFunctions, SaveFolderCreatesEveryMissingLevel) {
    test_support::TempHome home;
    namespace fs = std::filesystem;
    const std::string base = home.Root() + "/copies";
    fs::create_directory(base);
    const std::string deep = base + "/one/two/three";
    const std::string trailing = base + "/trail/ing///";
    const probe::Lines expected = {{"KSSETSAVEFOLDER", "1"}, {"KSGETSAVEFOLDER", "1", deep},
                                   {"KSSETSAVEFOLDER", "1"}, {"KSGETSAVEFOLDER", "1", trailing},
                                   {"KSSETSAVEFOLDER", "1"}, {"KSGETSAVEFOLDER", "1", "plainname"},
                                   {"KSPOP3SETFOLDER", "0"}};
    EXPECT_EQ(
        RunProbeOk(home, {"KSSETSAVEFOLDER", deep, "KSGETSAVEFOLDER", "KSSETSAVEFOLDER", trailing,
                          "KSGETSAVEFOLDER", "KSSETSAVEFOLDER", "plainname", "KSGETSAVEFOLDER",
                          "KSPOP3SETFOLDER", base + "/pop/folder", "abandon"}),
        expected);
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(fs::is_directory(base + "/trail/ing"));
    EXPECT_FALSE(fs::exists(home.Root() + "/plainname"));
    EXPECT_FALSE(fs::exists(base + "/pop"));
}

// The plain file blocks every level below it. The setter still returns 1 and stores the full path,
// and the file is neither replaced nor removed.
TEST(SettingsFunctions, SaveFolderSkipsLevelsItCannotCreateAndStoresThePathAnyway) {
    test_support::TempHome home;
    namespace fs = std::filesystem;
    // A plain file in the way: nothing below it can be made, and the call still succeeds.
    const std::string blocker = home.Root() + "/blocker";
    ASSERT_TRUE(test_support::WriteFile(blocker, "x"));
    const std::string path = blocker + "/a/b";
    const probe::Lines expected = {{"KSSETSAVEFOLDER", "1"}, {"KSGETSAVEFOLDER", "1", path}};
    EXPECT_EQ(RunProbeOk(home, {"KSSETSAVEFOLDER", path, "KSGETSAVEFOLDER", "abandon"}), expected);
    EXPECT_TRUE(fs::is_regular_file(blocker));
}

}  // namespace
