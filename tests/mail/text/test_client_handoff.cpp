// KSMAILTO, KSVIEWMAIL and KSMAILCLIENT in the real library (kestrom_probe in a fresh home): what
// reaches the desktop's opener (a recording xdg-open first on PATH), the results without an
// opener or with a failing one, and the default mail program read from the registry store.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/mail/probe_runner.h"
#include "tests/support/recording_opener.h"
#include "tests/support/temp_home.h"

namespace {

using probe::RunProbeOk;
using test_support::RecordingOpener;

// The probe reads this marker as a null pointer rather than as text. MailTo therefore leaves it
// unescaped, while every other value is escaped.
constexpr char kNull[] = "@null";
// A key of the current user, with backslash separators. KeyFolder shows the same path as nested
// folders in the store.
constexpr char kMailClientKey[] = "SOFTWARE\\Clients\\Mail";

std::vector<std::string> MailTo(const std::vector<std::string>& values) {
    std::vector<std::string> command = {"KSMAILTO"};
    for (const std::string& value : values)
        command.push_back(value == kNull ? value : probe::Escape(value));
    return command;
}

// Reads the second field of one output line as a number. at() throws if the line or the field is
// missing, and stol throws on a non-number.
int32_t Result(const probe::Lines& lines, size_t index = 0) {
    return static_cast<int32_t>(std::stol(lines.at(index).at(1)));
}

struct MailToCase {
    const char* name;
    std::vector<std::string> values;  // to, cc, bcc, subject, body ("@null": a null pointer)
    std::string expected;
};

// Lets gtest print a case by its name.
void PrintTo(const MailToCase& c, std::ostream* out) {
    *out << c.name;
}

// The rows show the layout: "mailto:" + to + "?cc=" + cc + "&bcc=" + bcc + "&Subject=" + subject +
// "&Body=" + body. There is no encoding, and every marker stays even when its value is empty. A
// null value reads as empty.
const MailToCase kMailToCases[] = {
    {"ValuesGoInAsTheyAre",
     {"ann@example.com", "bob@example.com", "cy@example.com", "Invoice 12 & 13 = paid?",
      "Dear Ann,\r\nyour invoice is attached.\n\nRegards"},
     "mailto:ann@example.com?cc=bob@example.com&bcc=cy@example.com&Subject=Invoice 12 & 13 = "
     "paid?&Body=Dear Ann,\r\nyour invoice is attached.\n\nRegards"},
    {"RecipientAloneKeepsEveryMarker",
     {"ann@example.com", "", "", "", ""},
     "mailto:ann@example.com?cc=&bcc=&Subject=&Body="},
    {"NullTextsAreEmpty", {kNull, kNull, kNull, kNull, kNull}, "mailto:?cc=&bcc=&Subject=&Body="},
    {"PercentAndQuotesAreNotEncoded",
     {"\"Ann Lee\" <ann@example.com>", "", "", "100% 'done'", "a\tb"},
     "mailto:\"Ann Lee\" <ann@example.com>?cc=&bcc=&Subject=100% 'done'&Body=a\tb"},
};

class MailToTest : public ::testing::TestWithParam<MailToCase> {};

TEST_P(MailToTest, OpenerGetsTheTextAsOneArgument) {
    const MailToCase& c = GetParam();
    test_support::TempHome home;
    RecordingOpener opener;
    const probe::Lines lines = RunProbeOk(home, MailTo(c.values), {opener.PathEntry()});
    ASSERT_EQ(lines.size(), 1u);
    // Results of 32 or less are failures; the opener tests below expect 31 and 2.
    EXPECT_GT(Result(lines), 32);
    // Exactly one call with exactly one argument, so blanks, "&", quotes, tabs and line breaks
    // never split the text.
    EXPECT_EQ(opener.Calls(), (std::vector<std::vector<std::string>>{{c.expected}}));
}

// gtest names each instance after the case name.
INSTANTIATE_TEST_SUITE_P(Texts, MailToTest, ::testing::ValuesIn(kMailToCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every shell form here, whether $(...), backticks, ";" or "|", would create the marker file if a
// shell ran it. The opener must instead see the text literally, and the file must not exist.
TEST(MailTo, ShellCharactersAreNeverRunByAShell) {
    test_support::TempHome home;
    RecordingOpener opener;
    const std::string marker = home.Root() + "/ran";
    const std::string subject = "$(touch " + marker + ") `touch " + marker + "`; touch " + marker;
    const probe::Lines lines =
        RunProbeOk(home, MailTo({"ann@example.com", "", "", subject, "| touch " + marker}),
                   {opener.PathEntry()});
    EXPECT_GT(Result(lines), 32);
    ASSERT_EQ(opener.Calls().size(), 1u);
    EXPECT_EQ(opener.Calls()[0],
              (std::vector<std::string>{"mailto:ann@example.com?cc=&bcc=&Subject=" + subject +
                                        "&Body=| touch " + marker}));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// The whole text, head included, is cut to 32768 characters. The head here is 50 characters, so
// 32718 of the 40000 "b" characters remain.
TEST(MailTo, TextIsCutAt32768CharactersInTheBody) {
    test_support::TempHome home;
    RecordingOpener opener;
    const probe::Lines lines =
        RunProbeOk(home, {"KSMAILTO", "ann@example.com", "", "", "Long", probe::Repeat(40000, "b")},
                   {opener.PathEntry()});
    EXPECT_GT(Result(lines), 32);
    const std::string head = "mailto:ann@example.com?cc=&bcc=&Subject=Long&Body=";
    ASSERT_EQ(opener.Calls().size(), 1u);
    ASSERT_EQ(opener.Calls()[0].size(), 1u);
    EXPECT_EQ(opener.Calls()[0][0], head + std::string(32768 - head.size(), 'b'));
}

// A file the tests hand to KSVIEWMAIL: a saved copy with blanks and "&" in its name.
std::string SavedCopy(const test_support::TempHome& home) {
    // The folder and file names hold blanks and "&", so the path must reach the opener unsplit and
    // unchanged.
    const std::string path = home.Root() + "/Saved copies/Invoice 12 & 13.eml";
    std::filesystem::create_directories(home.Root() + "/Saved copies");
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(test_support::WriteFile(path, "Subject: Invoice\r\n\r\nHello\r\n"));
    return path;
}

// KSVIEWMAIL reports success as 1, unlike KSMAILTO's result above 32.
TEST(ViewMail, OpenerGetsThePathAsOneArgument) {
    test_support::TempHome home;
    RecordingOpener opener;
    const std::string path = SavedCopy(home);
    const probe::Lines lines =
        RunProbeOk(home, {"KSVIEWMAIL", probe::Escape(path)}, {opener.PathEntry()});
    EXPECT_EQ(Result(lines), 1);
    EXPECT_EQ(opener.Calls(), (std::vector<std::vector<std::string>>{{path}}));
}

// The three inputs are a path that does not exist, an empty text and a null pointer. Each gives 0
// and none of them reaches the opener.
TEST(ViewMail, MissingFileIsNotOpened) {
    test_support::TempHome home;
    RecordingOpener opener;
    const probe::Lines lines = RunProbeOk(
        home, {"KSVIEWMAIL", home.Root() + "/no such.eml", "KSVIEWMAIL", "", "KSVIEWMAIL", kNull},
        {opener.PathEntry()});
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Result(lines, i), 0) << i;
    EXPECT_TRUE(opener.Calls().empty());
}

TEST(ViewMail, PathIsCutAt259Characters) {
    test_support::TempHome home;
    RecordingOpener opener;
    // A file whose path is 259 characters long; the path given goes on past it.
    const std::string folder = home.Root() + "/copies";
    std::filesystem::create_directories(folder);
    // The folder, the slash and the name add up to 259 characters.
    const std::string file = folder + "/" + std::string(259 - folder.size() - 1, 'c');
    ASSERT_EQ(file.size(), 259u);
    ASSERT_TRUE(test_support::WriteFile(file, "x"));
    // The path given is 300 characters. Only its first 259 are used, and they name the file, so
    // the opener gets the file's path.
    const probe::Lines lines = RunProbeOk(
        home, {"KSVIEWMAIL", probe::Escape(file + std::string(41, 'd'))}, {opener.PathEntry()});
    EXPECT_EQ(Result(lines), 1);
    EXPECT_EQ(opener.Calls(), (std::vector<std::vector<std::string>>{{file}}));
}

// What the two functions return when the opener is missing, fails or keeps running.
TEST(Opener, MissingOpenerGivesTheFailureCodes) {
    // The probe runs with a PATH entry built from an empty folder. KSMAILTO then answers 31 and
    // KSVIEWMAIL answers 0.
    test_support::TempHome home;
    test_support::TempFolder empty("no-opener");
    const std::string path = SavedCopy(home);
    const probe::Lines lines = RunProbeOk(
        home, {"KSMAILTO", "ann@example.com", "", "", "Hi", "", "KSVIEWMAIL", probe::Escape(path)},
        {test_support::NoOpenerPath(empty)});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Result(lines, 0), 31);
    EXPECT_EQ(Result(lines, 1), 0);
}

// Both calls reach the opener, which is why two calls are recorded. A failing opener gives
// KSMAILTO 2 where a missing one gave 31, while KSVIEWMAIL answers 0 either way.
TEST(Opener, FailingOpenerGivesTheFailureCodes) {
    test_support::TempHome home;
    RecordingOpener opener(RecordingOpener::Answer::Failure);
    const std::string path = SavedCopy(home);
    const probe::Lines lines = RunProbeOk(
        home, {"KSMAILTO", "ann@example.com", "", "", "Hi", "", "KSVIEWMAIL", probe::Escape(path)},
        {opener.PathEntry()});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Result(lines, 0), 2);
    EXPECT_EQ(Result(lines, 1), 0);
    EXPECT_EQ(opener.Calls().size(), 2u);
}

// An opener that waits for the program it started: the call comes back, counting it as started.
TEST(Opener, OpenerStillRunningCountsAsStarted) {
    test_support::TempHome home;
    RecordingOpener opener(RecordingOpener::Answer::Linger);
    const probe::Lines lines =
        RunProbeOk(home, {"KSMAILTO", "ann@example.com", "", "", "Hi", ""}, {opener.PathEntry()});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(Result(lines), 32);
    EXPECT_EQ(opener.Calls().size(), 1u);
}

// A program that ignores SIGCHLD keeps no exit status of its children: an opener that ran counts as
// started all the same, and a missing one is still reported.
TEST(Opener, InAProgramThatIgnoresItsChildrenAnOpenerThatRanCountsAsStarted) {
    // The "children ignore" command prints a line of its own, so there are three lines and the
    // results are read at indexes 1 and 2.
    test_support::TempHome home;
    RecordingOpener opener;
    const std::string path = SavedCopy(home);
    const probe::Lines lines = RunProbeOk(home,
                                          {"children", "ignore", "KSMAILTO", "ann@example.com", "",
                                           "", "Hi", "", "KSVIEWMAIL", probe::Escape(path)},
                                          {opener.PathEntry()});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_GT(Result(lines, 1), 32);
    EXPECT_EQ(Result(lines, 2), 1);
    EXPECT_EQ(opener.Calls(), (std::vector<std::vector<std::string>>{
                                  {"mailto:ann@example.com?cc=&bcc=&Subject=Hi&Body="}, {path}}));

    // The same commands without an opener must still give 31 and 0.
    test_support::TempFolder empty("no-opener");
    const probe::Lines missing = RunProbeOk(home,
                                            {"children", "ignore", "KSMAILTO", "ann@example.com",
                                             "", "", "Hi", "", "KSVIEWMAIL", probe::Escape(path)},
                                            {test_support::NoOpenerPath(empty)});
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_EQ(Result(missing, 1), 31);
    EXPECT_EQ(Result(missing, 2), 0);
}

// KSMAILCLIENT reads the default value of the current user's key.
class MailClientTest : public ::testing::Test {
protected:
    // The store keeps each key as a folder under the home's config folder, with the key path's
    // backslashes as folder levels.
    std::string KeyFolder() const {
        return home_.ConfigHome() + "/registry/HKEY_CURRENT_USER/SOFTWARE/Clients/Mail";
    }
    void Store(const std::string& name, const std::string& data,
               uint32_t type = platform::registry::REG_SZ) {
        // Points this process's registry calls at the temporary home while the override lives, so
        // the value lands in the store the probe reads.
        test_support::EnvironmentOverride here(home_.Environment());
        const auto key =
            platform::registry::CreateKey(platform::registry::Root::CurrentUser, kMailClientKey);
        ASSERT_TRUE(key);
        // The size is passed explicitly, so embedded zeros, and data without a final zero, are
        // stored exactly as given.
        ASSERT_EQ(key->SetValue(name, type, data.data(), static_cast<uint32_t>(data.size())),
                  platform::registry::ERROR_SUCCESS);
    }
    // Asks twice in one run and requires both answers to be equal. On a wrong line count it
    // returns "?", which matches no expected value and avoids reading a missing line.
    std::string MailClient() {
        const probe::Lines lines = RunProbeOk(home_, {"KSMAILCLIENT", "KSMAILCLIENT"});
        EXPECT_EQ(lines.size(), 2u);
        if (lines.size() != 2u) return "?";
        EXPECT_EQ(lines[0], lines[1]);  // the same answer each time
        return lines[0].at(1);
    }
    test_support::TempHome home_;
};

// A fresh home has no key folder. Asking creates the key and answers null.
TEST_F(MailClientTest, MissingKeyIsCreatedAndGivesNull) {
    EXPECT_FALSE(std::filesystem::exists(KeyFolder()));
    EXPECT_EQ(MailClient(), kNull);
    EXPECT_TRUE(std::filesystem::is_directory(KeyFolder()));
}

struct StoredClient {
    const char* name;
    std::string value_name;
    std::string data;
    uint32_t type;
    std::string expected;
};

void PrintTo(const StoredClient& c, std::ostream* out) {
    *out << c.name;
}

// Only the default value, named "", is read; a named value alone gives null. The type is not
// checked, and reading stops at the first zero. A name of 259 characters comes back whole, while
// 260 gives null.
const StoredClient kStoredClients[] = {
    {"DefaultValue", "", std::string("Postwick Mail") + '\0', platform::registry::REG_SZ,
     "Postwick Mail"},
    {"TypeIsIgnored", "", "Postwick Mail", platform::registry::REG_BINARY, "Postwick Mail"},
    {"UpToTheFirstZero", "", std::string("Postwick\0Mail", 13), platform::registry::REG_SZ,
     "Postwick"},
    {"Longest259Characters", "", std::string(259, 'm') + '\0', platform::registry::REG_SZ,
     std::string(259, 'm')},
    {"TooLongGivesNull", "", std::string(260, 'm') + '\0', platform::registry::REG_SZ, kNull},
    {"NamedValueOnlyGivesNull", "Postwick", std::string("Postwick Mail") + '\0',
     platform::registry::REG_SZ, kNull},
};

// Each parameter gets its own fixture, and so a fresh home and an empty store.
class StoredClientTest : public MailClientTest,
                         public ::testing::WithParamInterface<StoredClient> {};

TEST_P(StoredClientTest, DefaultValueIsTheName) {
    const StoredClient& c = GetParam();
    Store(c.value_name, c.data, c.type);
    EXPECT_EQ(MailClient(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredClientTest, ::testing::ValuesIn(kStoredClients),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
