// The settings' life through the registry store: first use, storing at unload, reading back at
// the next load, the 259-character limit and the stored number format. Each library run is a
// child process with its own temporary home.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "mail/state/mail_settings.h"
#include "tests/mail/probe_runner.h"
#include "tests/mail/settings_store_view.h"

namespace {

using probe::RunProbeOk;
using settings_view::StoredValue;
using settings_view::StoredValues;
using settings_view::Sz;
using Fields = std::vector<std::string>;

// Every getter command, in the same order as the lines of kDefaults, so a run of these getters can
// be compared with kDefaults line by line.
const std::vector<std::string> kAllGetters = {
    "KSGETMAILSERVER", "KSGETMAILSECURITY", "KSGETMAILPROXY", "KSGETFROMREPLYTO",
    "KSGETMAILLOG",    "KSGETSAVEFOLDER",   "KSGETCODEPAGE",  "KSPOP3GETSERVER",
    "KSPOP3GETUSER",   "KSPOP3GETPASSWORD", "KSPOP3GETFOLDER"};

// What each getter prints when nothing is stored: empty texts, zero numbers and ISO-8859-1 as the
// code page. The server, security, proxy, reply-to, log and save-folder getters print a 1 before
// their values; the code page and POP3 getters print the value alone.
const probe::Lines kDefaults = {{"KSGETMAILSERVER", "1", "", "0"},
                                {"KSGETMAILSECURITY", "1", "", "", "0", "0"},
                                {"KSGETMAILPROXY", "1", "", "0"},
                                {"KSGETFROMREPLYTO", "1", "", ""},
                                {"KSGETMAILLOG", "1", ""},
                                {"KSGETSAVEFOLDER", "1", ""},
                                {"KSGETCODEPAGE", "ISO-8859-1"},
                                {"KSPOP3GETSERVER", ""},
                                {"KSPOP3GETUSER", ""},
                                {"KSPOP3GETPASSWORD", ""},
                                {"KSPOP3GETFOLDER", ""}};

TEST(SettingsStore, FirstUseCreatesTheKeyAndStoresOnlyNumbersAndCodePage) {
    test_support::TempHome home;
    // The key folder must be missing at the start, so that the folder found afterwards can only
    // have been made by the probe's first read.
    ASSERT_FALSE(std::filesystem::exists(settings_view::KeyFolder(home)));

    // A process that ends without unloading the library: the key exists (the first read made
    // it) but holds nothing, and every setting had its default.
    Fields commands = kAllGetters;
    commands.push_back("abandon");
    EXPECT_EQ(RunProbeOk(home, commands), kDefaults);
    EXPECT_TRUE(std::filesystem::is_directory(settings_view::KeyFolder(home)));
    // StoredValues skips names that begin with a dot, so the store's own lock or temporary files
    // cannot make this map non-empty.
    EXPECT_TRUE(StoredValues(home).empty());

    // A run with no commands still loads and unloads the library. The unload stores the five
    // numbers, each written with a leading blank (" 0"), and the code page, but no empty text.
    RunProbeOk(home, {});
    const std::map<std::string, StoredValue> expected = {
        {"RemotePort", Sz(" 0")}, {"SecType", Sz(" 0")},          {"SSL", Sz(" 0")},
        {"ProxyPort", Sz(" 0")},  {"MailErrorDisplay", Sz(" 0")}, {"CodePage", Sz("ISO-8859-1")}};
    // The whole map is compared, so any stored empty text or any extra value fails the check.
    EXPECT_EQ(StoredValues(home), expected);
}

TEST(SettingsStore, EverySettingIsStoredAtUnloadAndReadAtTheNextLoad) {
    test_support::TempHome home;
    // The password argument carries an escape that the store ends up holding as a double quote.
    // The proxy port -8080 shows that a negative number is stored with its minus sign and no
    // blank.
    RunProbeOk(home, {"KSSETMAILSERVER", "smtp.example.org", "587", "KSSETMAILSECURITY", "account",
                      "se\\x22cret", "1", "1", "KSSETMAILPROXY", "proxy.example.org", "-8080",
                      "KSMAILERRORDISPLAY", "2", "KSSETMAILLOG", "/var/log/sent.csv",
                      "KSSETFROMREPLYTO", "Sender <from@example.org>", "reply@example.org",
                      "KSSETSAVEFOLDER", "copies", "KSPOP3SETSERVER", "pop.example.org:1110",
                      "KSPOP3SETUSER", "popuser", "KSPOP3SETPASSWORD", "poppass", "KSPOP3SETFOLDER",
                      "/tmp/attachments", "KSSETCODEPAGE", "UTF-8",
                      // Run-time fields are never stored.
                      "KSMAILSUCCESSDISPLAY", "1", "KSREQUESTRECEIPT", "KSHIGHPRIORITY",
                      "KSFAILURENOTICE", "KSMAILSAVENAME", "copy.eml"});

    // Eighteen values. KSMAILERRORDISPLAY is stored as MailErrorDisplay " 2", while the run-time
    // settings at the end of the command list have no entry here.
    const std::map<std::string, StoredValue> expected = {
        {"RemoteServer", Sz("smtp.example.org")},
        {"RemotePort", Sz(" 587")},
        {"UserId", Sz("account")},
        {"Password", Sz("se\"cret")},
        {"SecType", Sz(" 1")},
        {"SSL", Sz(" 1")},
        {"ProxyName", Sz("proxy.example.org")},
        {"ProxyPort", Sz("-8080")},
        {"MailErrorDisplay", Sz(" 2")},
        {"SentLogFile", Sz("/var/log/sent.csv")},
        {"From", Sz("Sender <from@example.org>")},
        {"ReplyTo", Sz("reply@example.org")},
        {"EmailFolder", Sz("copies")},
        {"POP3Server", Sz("pop.example.org:1110")},
        {"POP3User", Sz("popuser")},
        {"POP3Password", Sz("poppass")},
        {"POP3Folder", Sz("/tmp/attachments")},
        {"CodePage", Sz("UTF-8")},
    };
    EXPECT_EQ(StoredValues(home), expected);

    // MailErrorDisplay has no getter in kAllGetters, so it is checked only through the store, not
    // through this read-back.
    const probe::Lines read_back = {
        {"KSGETMAILSERVER", "1", "smtp.example.org", "587"},
        {"KSGETMAILSECURITY", "1", "account", "se\"cret", "1", "1"},
        {"KSGETMAILPROXY", "1", "proxy.example.org", "-8080"},
        {"KSGETFROMREPLYTO", "1", "Sender <from@example.org>", "reply@example.org"},
        {"KSGETMAILLOG", "1", "/var/log/sent.csv"},
        {"KSGETSAVEFOLDER", "1", "copies"},
        {"KSGETCODEPAGE", "UTF-8"},
        {"KSPOP3GETSERVER", "pop.example.org:1110"},
        {"KSPOP3GETUSER", "popuser"},
        {"KSPOP3GETPASSWORD", "poppass"},
        {"KSPOP3GETFOLDER", "/tmp/attachments"}};
    // The second process loads these values and unloads again. Because nothing was changed, the
    // store afterwards must equal what the first run wrote.
    EXPECT_EQ(RunProbeOk(home, kAllGetters), read_back);
    // The second process stored its copy, unchanged.
    EXPECT_EQ(StoredValues(home), expected);
}

TEST(SettingsStore, TextsPassTheStoreUpTo259Characters) {
    test_support::TempHome home;
    const std::string x300(300, 'x');
    // The 300-character server is cut to 259 characters when it is set, as the stored value below
    // shows. A 259-character log path passes whole.
    RunProbeOk(home, {"KSPOP3SETSERVER", x300, "KSSETMAILLOG", std::string(259, 'l')});
    const auto stored = StoredValues(home);
    EXPECT_EQ(stored.at("POP3Server"), Sz(std::string(259, 'x')));
    EXPECT_EQ(stored.at("SentLogFile"), Sz(std::string(259, 'l')));

    // Values written by another program: 259 characters read whole, 260 or more read as empty,
    // with or without a terminating zero.
    settings_view::StoreText(home, "POP3User", std::string(259, 'u'));
    // Given 260 characters plus a zero, the library reads an empty server user rather than a cut
    // text.
    settings_view::StoreText(home, "POP3Password", std::string(260, 'p'));
    // Without a terminating zero, 260 characters are still too many, so the value is read as
    // empty.
    settings_view::StoreRaw(home, "POP3Folder", std::string(260, 'f'));
    // A short value with no terminating zero is read whole, as the KSGETMAILPROXY line below
    // expects.
    settings_view::StoreRaw(home, "ProxyName", "short, no zero");
    const probe::Lines expected = {{"KSPOP3GETSERVER", std::string(259, 'x')},
                                   {"KSPOP3GETUSER", std::string(259, 'u')},
                                   {"KSPOP3GETPASSWORD", ""},
                                   {"KSPOP3GETFOLDER", ""},
                                   {"KSGETMAILPROXY", "1", "short, no zero", "0"}};
    EXPECT_EQ(RunProbeOk(home, {"KSPOP3GETSERVER", "KSPOP3GETUSER", "KSPOP3GETPASSWORD",
                                "KSPOP3GETFOLDER", "KSGETMAILPROXY"}),
              expected);
}

// One case of raw RemotePort bytes and the port KSGETMAILSERVER should report for them.
struct StoredNumberCase {
    const char* name;
    std::string stored;  // data of the RemotePort value, zero included where a program writes it
    int32_t port;
};
// Test names show the case name, not the bytes of the case.
inline void PrintTo(const StoredNumberCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredNumbers : public ::testing::TestWithParam<StoredNumberCase> {};

// The raw bytes are written before the probe starts. "abandon" ends the run without unloading, so
// the library never writes its own format back over them.
TEST_P(StoredNumbers, ReadBackAsTheLibraryReadsThem) {
    test_support::TempHome home;
    settings_view::StoreRaw(home, "RemotePort", GetParam().stored);
    const probe::Lines expected = {{"KSGETMAILSERVER", "1", "", std::to_string(GetParam().port)}};
    EXPECT_EQ(RunProbeOk(home, {"KSGETMAILSERVER", "abandon"}), expected);
}

// HalfToEvenDown and HalfToEvenUp round .5 to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
// In TabsAndLineFeeds the leading tab, line feed and blank are skipped and reading stops at the x,
// giving 7. NoZeroByte shows that data without a zero is still read as a number.
INSTANTIATE_TEST_SUITE_P(
    RemotePort, StoredNumbers,
    ::testing::Values(StoredNumberCase{"AsSaved", std::string(" 25\0", 4), 25},
                      StoredNumberCase{"Plain", std::string("587\0", 4), 587},
                      StoredNumberCase{"Letters", std::string("abc\0", 4), 0},
                      StoredNumberCase{"HalfToEvenDown", std::string("2.5\0", 4), 2},
                      StoredNumberCase{"HalfToEvenUp", std::string("3.5\0", 4), 4},
                      StoredNumberCase{"Negative", std::string("-1\0", 3), -1},
                      StoredNumberCase{"TabsAndLineFeeds", std::string("\t\n 7x\0", 6), 7},
                      StoredNumberCase{"NoZeroByte", "465", 465}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStore, AnEmptyTextDeletesItsValueAtUnload) {
    test_support::TempHome home;
    // Three texts are stored beforehand; the run empties only From and ReplyTo.
    settings_view::StoreText(home, "From", "old@example.org");
    settings_view::StoreText(home, "ReplyTo", "reply@example.org");
    settings_view::StoreText(home, "RemoteServer", "kept.example.org");
    // Setting both addresses to empty texts makes the unload delete those two values.
    // RemoteServer, which the run never touched, has to survive.
    RunProbeOk(home, {"KSSETFROMREPLYTO", "", ""});
    const auto stored = StoredValues(home);
    EXPECT_EQ(stored.count("From"), 0u);
    EXPECT_EQ(stored.count("ReplyTo"), 0u);
    EXPECT_EQ(stored.at("RemoteServer"), Sz("kept.example.org"));
}

TEST(SettingsStore, AnEmptyCodePageStaysEmptyUntilTheUnloadAndIsStoredAsTheDefault) {
    test_support::TempHome home;
    const probe::Lines in_run = {{"KSSETCODEPAGE", "1"}, {"KSGETCODEPAGE", ""}};
    // Within the run the empty code page is reported as empty. The ISO-8859-1 default appears only
    // in the stored value and in the next run.
    EXPECT_EQ(RunProbeOk(home, {"KSSETCODEPAGE", "", "KSGETCODEPAGE"}), in_run);
    EXPECT_EQ(StoredValues(home).at("CodePage"), Sz("ISO-8859-1"));
    const probe::Lines next_run = {{"KSGETCODEPAGE", "ISO-8859-1"}};
    EXPECT_EQ(RunProbeOk(home, {"KSGETCODEPAGE"}), next_run);
}

TEST(SettingsStore, AProcessEndedWithoutUnloadingSavesNothing) {
    test_support::TempHome home;
    settings_view::StoreText(home, "RemoteServer", "old.example.org");
    // "abandon" after the change: the process ends without the unload step, so the old server
    // stays stored and no new value is added.
    RunProbeOk(home, {"KSSETMAILSERVER", "new.example.org", "25", "abandon"});
    const std::map<std::string, StoredValue> expected = {{"RemoteServer", Sz("old.example.org")}};
    EXPECT_EQ(StoredValues(home), expected);
}

TEST(SettingsStore, AStoreThatCannotBeOpenedGivesDefaultsAndSilence) {
    test_support::TempHome home;
    // The store's folder is a plain file: no key can be created or read.
    ASSERT_TRUE(test_support::WriteFile(home.ConfigHome() + "/registry", "not a folder"));
    Fields commands = kAllGetters;
    // The set command is placed first, so the getters that follow run after it.
    commands.insert(commands.begin(), {"KSSETMAILSERVER", "smtp.example.org", "25"});
    probe::Lines expected = kDefaults;
    // With the set line inserted, the server getter's line moves to index 1. It reports the server
    // that was set in memory even though nothing could be stored.
    expected.insert(expected.begin(), {"KSSETMAILSERVER", "1"});
    expected[1] = {"KSGETMAILSERVER", "1", "smtp.example.org", "25"};
    EXPECT_EQ(RunProbeOk(home, commands), expected);
}

// A FIFO (or another special file) named like a setting holds no value: loading the library reads
// it as missing and never waits for a writer, and the unload does not wait on it either.
TEST(SettingsStore, SpecialFilesNamedLikeSettingsAreNotReadAndNeverBlock) {
    test_support::TempHome home;
    settings_view::StoreText(home, "RemoteServer", "smtp.example.org");
    settings_view::StoreText(home, "RemotePort", " 587");
    const std::string key = settings_view::KeyFolder(home);
    // Two settings are FIFOs with no writer; opening one for reading would wait forever.
    ASSERT_EQ(::mkfifo((key + "/UserId").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((key + "/POP3Server").c_str(), 0600), 0);
    // A folder named like a setting is a second kind of entry that holds no value.
    ASSERT_EQ(::mkdir((key + "/POP3User").c_str(), 0700), 0);

    // The probe is run directly with a 10-second limit, so a blocked read or a blocked unload
    // shows up as a failed run, not as a hang.
    test_support::ChildOptions options;
    options.environment = home.Environment();
    options.timeout_ms = 10000;
    const test_support::ChildResult run = test_support::RunChild(
        {KESTROM_PROBE, "KSGETMAILSERVER", "KSGETMAILSECURITY", "KSPOP3GETSERVER", "KSPOP3GETUSER"},
        options);
    ASSERT_TRUE(run.Succeeded()) << run.Report();
    // The security getter reads UserId as missing, while the plain-file server and port around it
    // are still read.
    const probe::Lines expected = {{"KSGETMAILSERVER", "1", "smtp.example.org", "587"},
                                   {"KSGETMAILSECURITY", "1", "", "", "0", "0"},
                                   {"KSPOP3GETSERVER", ""},
                                   {"KSPOP3GETUSER", ""}};
    EXPECT_EQ(probe::SplitOutput(run.out), expected);
}

// The inode of every stored value: a value written again (temporary file and rename) gets a new
// one.
std::map<std::string, ino_t> ValueInodes(const test_support::TempHome& home) {
    // lstat does not follow links. Names beginning with a dot, such as the store's lock file, are
    // included here, unlike in StoredValues.
    std::map<std::string, ino_t> inodes;
    for (const auto& entry : std::filesystem::directory_iterator(settings_view::KeyFolder(home))) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) == 0)
            inodes[entry.path().filename().string()] = st.st_ino;
    }
    return inodes;
}

TEST(SettingsStore, AProgramThatChangesNothingWritesNothing) {
    test_support::TempHome home;
    RunProbeOk(home, {"KSSETMAILSERVER", "smtp.example.org", "587", "KSPOP3SETUSER", "popuser"});
    const auto stored = StoredValues(home);
    // The inodes of this first store; any later rename over a value gives it a new inode.
    const auto inodes = ValueInodes(home);
    // Eight values: the five numbers, the code page, RemoteServer and POP3User. RemotePort is
    // counted among the numbers.
    ASSERT_EQ(stored.size(), 8u);

    // Reading every setting, and setting some to what they already are, changes nothing.
    Fields commands = kAllGetters;
    // These set server, port, POP3 user and code page to the values already held, so the unload
    // finds nothing changed.
    commands.insert(commands.end(), {"KSSETMAILSERVER", "smtp.example.org", "587", "KSPOP3SETUSER",
                                     "popuser", "KSSETCODEPAGE", "ISO-8859-1"});
    RunProbeOk(home, commands);
    // Equal inodes show that no value was even rewritten with identical data.
    EXPECT_EQ(ValueInodes(home), inodes) << "values were written again";
    EXPECT_EQ(StoredValues(home), stored);

    // A change is stored with the fields set together with it, and nothing else is written.
    RunProbeOk(home, {"KSSETMAILSERVER", "other.example.org", "587"});
    auto after = ValueInodes(home);
    // RemotePort gets a new inode as well, though its 587 is unchanged, because it was set in the
    // same call as the server.
    EXPECT_NE(after.at("RemoteServer"), inodes.at("RemoteServer"));
    EXPECT_NE(after.at("RemotePort"), inodes.at("RemotePort"));
    after.erase("RemoteServer");
    after.erase("RemotePort");
    auto rest = inodes;
    rest.erase("RemoteServer");
    rest.erase("RemotePort");
    // The change takes the store's lock, which may leave a new .lock file, so that entry is
    // dropped from both sides before comparing.
    rest.erase(".lock");  // the lock file of the change
    after.erase(".lock");
    EXPECT_EQ(after, rest);
    EXPECT_EQ(StoredValues(home).at("RemoteServer"), Sz("other.example.org"));
}

// The setup program stores a new server, port, account and password while a task run that loaded
// the settings before is still going; when the task run ends later, the new settings stay.
TEST(SettingsStore, AProgramEndingLaterKeepsTheSettingsAnotherStoredMeanwhile) {
    test_support::TempHome home;
    // The old state: server, account and save folder. The save folder is what the later run must
    // leave untouched.
    RunProbeOk(home, {"KSSETMAILSERVER", "old.example.org", "25", "KSSETMAILSECURITY", "old-user",
                      "old-pw", "1", "0", "KSSETSAVEFOLDER", "/copies"});
    test_support::TempFolder signs("signs");
    const std::string loaded = signs.Join("loaded"), go_on = signs.Join("go-on");

    probe::Lines task_run;
    std::thread task([&] {
        // After the library has loaded, the probe makes the "loaded" sign and then waits for
        // "go-on" for up to 20000 ms before it reads and sets anything.
        task_run = RunProbeOk(home, {"touch", loaded, "waitfor", go_on, "20000", "KSGETMAILSERVER",
                                     "KSMAILERRORDISPLAY", "1"});
    });
    // The task run has loaded its settings once it has made its sign.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(loaded) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool started = std::filesystem::exists(loaded);
    // The new settings are stored only once the task run has loaded the old ones; otherwise the
    // task would simply load the new ones.
    if (started) {
        RunProbeOk(home, {"KSSETMAILSERVER", "new.example.org", "587", "KSSETMAILSECURITY",
                          "new-user", "new-pw", "1", "1"});
    }
    // go-on is written even if the task never started, so that the task ends now rather than after
    // its own 20-second wait.
    test_support::WriteFile(go_on, "");
    task.join();
    // The check comes after join: returning early while the thread is still joinable would call
    // std::terminate.
    ASSERT_TRUE(started);
    // It ran on the settings it loaded, and stored only its own change.
    ASSERT_EQ(task_run.size(), 4u);
    EXPECT_EQ(task_run[2],
              (std::vector<std::string>{"KSGETMAILSERVER", "1", "old.example.org", "25"}));

    // The other run's server, port and account survive the task's later unload, and the save
    // folder from the first run is still there.
    const probe::Lines expected = {{"KSGETMAILSERVER", "1", "new.example.org", "587"},
                                   {"KSGETMAILSECURITY", "1", "new-user", "new-pw", "1", "1"},
                                   {"KSGETSAVEFOLDER", "1", "/copies"}};
    EXPECT_EQ(RunProbeOk(home, {"KSGETMAILSERVER", "KSGETMAILSECURITY", "KSGETSAVEFOLDER"}),
              expected);
    // The task's only change, MailErrorDisplay, was still stored next to the other run's values.
    EXPECT_EQ(StoredValues(home).at("MailErrorDisplay"), Sz(" 1"));
}

struct ParseCase {
    const char* text;
    int32_t value;
};

TEST(StoredNumberFormat, ParsesTheWayTheLibraryReadsNumbers) {
    // Each text is a case of the library's number format. A leading blank, tab or line feed is
    // skipped, but a carriage return is not ("\r42" gives 0). A sign must touch its digits ("- 5"
    // gives 0). A fraction rounds to even at exactly .5 and to nearest otherwise (2.51 gives 3, .7
    // gives 1). Values beyond the int32 range clamp to its ends.
    const ParseCase cases[] = {
        {"", 0},
        {" 0", 0},
        {" 25", 25},
        {"-1", -1},
        {"587", 587},
        {"abc", 0},
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"-3.5", -4},
        {"2.51", 3},
        {"2.49", 2},
        {"0.5", 0},
        {"1.5", 2},
        {".7", 1},
        {"7.", 7},
        {"12abc", 12},
        {" \t\n42", 42},
        {"\r42", 0},
        {"- 5", 0},
        {"+6", 6},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"99999999999999999999999", 2147483647},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(kestrom::ParseStoredNumber(c.text), c.value) << "\"" << c.text << "\"";
    }
}

// A number of zero or more gets a blank in place of a sign, matching what the store holds, such as
// " 587".
TEST(StoredNumberFormat, WritesABlankBeforeZeroAndPositiveNumbers) {
    EXPECT_EQ(kestrom::FormatStoredNumber(0), " 0");
    EXPECT_EQ(kestrom::FormatStoredNumber(25), " 25");
    EXPECT_EQ(kestrom::FormatStoredNumber(-1), "-1");
    EXPECT_EQ(kestrom::FormatStoredNumber(-2147483647 - 1), "-2147483648");
    // Each of these, the int32 extremes included, reads back as the same number after formatting.
    for (const int32_t n : {0, 1, -1, 25, 65535, -2147483647 - 1, 2147483647}) {
        EXPECT_EQ(kestrom::ParseStoredNumber(kestrom::FormatStoredNumber(n)), n);
    }
}

// Every stored setting of one program, told apart by `tag`: what its commands set, what the store
// then holds, and what a later load reads back.
struct ProgramSettings {
    Fields commands;
    std::map<std::string, StoredValue> stored;
    probe::Lines read_back;
};

// The tag marks every text, and n sets the numbers: port 1000+n, proxy port 3000+n, security type
// n and SSL n%2. For tag "a" and n=1 that gives port 1001, proxy port 3001, SecType " 1" and SSL "
// 1". MailErrorDisplay is never set, so it is stored as " 0".
ProgramSettings SettingsOf(const std::string& tag, int n) {
    const std::string port = std::to_string(1000 + n), proxy_port = std::to_string(3000 + n);
    const std::string number = std::to_string(n), ssl = std::to_string(n % 2);
    ProgramSettings p;
    // clang-format off
    p.commands = {"KSSETMAILSERVER",  "smtp-" + tag + ".example", port,
                  "KSSETMAILSECURITY", "user-" + tag, "pw-" + tag, number, ssl,
                  "KSSETMAILPROXY",   "proxy-" + tag + ".example", proxy_port,
                  "KSSETMAILLOG",     "/logs/" + tag + ".csv",
                  "KSSETFROMREPLYTO", "from-" + tag + "@example.org", "reply-" + tag + "@example.org",
                  "KSSETSAVEFOLDER",  "copies-" + tag,
                  "KSPOP3SETSERVER",  "pop-" + tag + ".example",
                  "KSPOP3SETUSER",    "popuser-" + tag,
                  "KSPOP3SETPASSWORD", "poppw-" + tag,
                  "KSPOP3SETFOLDER",  "/attachments/" + tag,
                  "KSSETCODEPAGE",    "charset-" + tag};
    p.stored = {{"RemoteServer", Sz("smtp-" + tag + ".example")}, {"RemotePort", Sz(" " + port)},
                {"UserId", Sz("user-" + tag)},                    {"Password", Sz("pw-" + tag)},
                {"SecType", Sz(" " + number)},                    {"SSL", Sz(" " + ssl)},
                {"ProxyName", Sz("proxy-" + tag + ".example")},   {"ProxyPort", Sz(" " + proxy_port)},
                {"MailErrorDisplay", Sz(" 0")},                   {"SentLogFile", Sz("/logs/" + tag + ".csv")},
                {"From", Sz("from-" + tag + "@example.org")},     {"ReplyTo", Sz("reply-" + tag + "@example.org")},
                {"EmailFolder", Sz("copies-" + tag)},             {"POP3Server", Sz("pop-" + tag + ".example")},
                {"POP3User", Sz("popuser-" + tag)},               {"POP3Password", Sz("poppw-" + tag)},
                {"POP3Folder", Sz("/attachments/" + tag)},        {"CodePage", Sz("charset-" + tag)}};
    p.read_back = {{"KSGETMAILSERVER", "1", "smtp-" + tag + ".example", port},
                   {"KSGETMAILSECURITY", "1", "user-" + tag, "pw-" + tag, number, ssl},
                   {"KSGETMAILPROXY", "1", "proxy-" + tag + ".example", proxy_port},
                   {"KSGETFROMREPLYTO", "1", "from-" + tag + "@example.org", "reply-" + tag + "@example.org"},
                   {"KSGETMAILLOG", "1", "/logs/" + tag + ".csv"},
                   {"KSGETSAVEFOLDER", "1", "copies-" + tag},
                   {"KSGETCODEPAGE", "charset-" + tag},
                   {"KSPOP3GETSERVER", "pop-" + tag + ".example"},
                   {"KSPOP3GETUSER", "popuser-" + tag},
                   {"KSPOP3GETPASSWORD", "poppw-" + tag},
                   {"KSPOP3GETFOLDER", "/attachments/" + tag}};
    // clang-format on
    return p;
}

// Two programs that end at the same moment both store their settings; a third one starts
// meanwhile. The store ends with one program's settings or the other's, never the server of one
// with the port of the other, and the starting program loads one whole set.
TEST(SettingsStore, TwoProgramsSavingAtOnceStoreOneSetOrTheOtherNeverABlend) {
    test_support::TempHome home;
    const ProgramSettings before = SettingsOf("before", 0), a = SettingsOf("a", 1),
                          b = SettingsOf("b", 2);
    // The store starts from a known full set, so that a reader loading before either program saves
    // sees "before".
    RunProbeOk(home, before.commands);
    ASSERT_EQ(StoredValues(home), before.stored);
    constexpr int kRounds = 25;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        probe::Lines loaded;
        Fields reader = kAllGetters;
        reader.push_back("abandon");  // it saves nothing itself
        // All three probes start together, so A's and B's unloads overlap and C's load may fall
        // between or during them.
        std::thread program_a([&] { RunProbeOk(home, a.commands); });
        std::thread program_b([&] { RunProbeOk(home, b.commands); });
        std::thread program_c([&] { loaded = RunProbeOk(home, reader); });
        program_a.join();
        program_b.join();
        program_c.join();

        const auto stored = StoredValues(home);
        // Whole maps are compared, so one value from A alongside one from B fails here.
        EXPECT_TRUE(stored == a.stored || stored == b.stored)
            << "a blend of both programs' settings";
        // C may have loaded before either save or after one of them; anything else is a blend.
        EXPECT_TRUE(loaded == before.read_back || loaded == a.read_back || loaded == b.read_back)
            << "a program loaded a blend";
        // One failing round is enough, and stopping here keeps the remaining rounds from repeating
        // its messages.
        if (testing::Test::HasFailure()) break;
    }
}

}  // namespace
