// What killed programs leave beside the tables (their private connection files, super-journals)
// is removed when a table opens, for programs of this host that no longer run, and only once
// SQLite has rolled back the journals that still need it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "tables/stale_files.h"
#include "tables/tps_file.h"
#include "tests/support/tables_scratch.h"
#include "tests/tables/people_table.h"

namespace {

namespace fs = std::filesystem;
using tables::TpsFile;
using tables_test::IntegrityCheck;

// The id of a process that has ended (and been reaped).
pid_t EndedPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

std::string LeftName(const std::string& host, pid_t pid, const std::string& rest) {
    return ".tables-" + host + "-" + std::to_string(pid) + rest;
}

void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Names in the folder that start with ".tables-".
std::vector<std::string> LeftFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".tables-", 0) == 0) names.push_back(name);
    }
    return names;
}

class StaleFilesTest : public ::testing::Test {
protected:
    // Opens (and so cleans the folder), then closes PEOPLE again.
    void OpenAndClose() {
        ASSERT_TRUE(people.Create());
        ASSERT_TRUE(people.Open());
        people.Close();
    }

    tables_test::ScratchFolder folder;
    PEOPLE_RECORD rec{};
    tables::Memo notes{100};
    TpsFile people{PEOPLE_DEF, &rec, {&notes}};
};

TEST_F(StaleFilesTest, FilesOfEndedProgramsOfThisHostGoWhenATableOpens) {
    const std::string host = tables::HostTag();
    const pid_t ended = EndedPid();
    const pid_t running = getpid();
    struct Case {
        std::string name;
        std::string content;
        bool removed;
    };
    const Case cases[] = {
        {LeftName(host, ended, "-0.db"), "", true},
        {LeftName(host, ended, "-3.db-journal"), std::string(512, 'j'), true},
        // A super-journal whose journals are gone: its commit ended one way or the other.
        {LeftName(host, ended, "-0.db-mj0A1B2C3D"),
         (folder.Path() / "GONE.TPS-journal").string() + '\0', true},
        {LeftName(host, running, "-977.db"), "", false},
        {LeftName(host, running, "-977.db-mj0A1B2C3D"), "", false},
        {LeftName(host + "x", ended, "-0.db"), "", false},  // another host's, over the network
        {LeftName(host, ended, "-0.dbx"), "", false},
        {LeftName(host, ended, ".db"), "", false},
        {"NOTES.TXT", "mine", false},
    };
    for (const Case& c : cases) WriteFile(folder.Path() / c.name, c.content);
    OpenAndClose();
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(folder.Path() / c.name), !c.removed) << c.name;
    }
}

// A program that holds the write-lock byte of a table file, as SQLite's own writers take it, so
// that no other program rolls the file's journal back meanwhile.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const fs::path& file)
        : child_({"/usr/bin/python3", "-c",
                  "import fcntl, os, sys\n"
                  "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                  "fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 0x40000001)\n"
                  "print('held', flush=True)\n"
                  "sys.stdin.read()\n",
                  file.string()}) {
        held_ = child_.ReadLine(10000) == "held";
    }
    bool Held() const { return held_; }
    void Release() {
        child_.CloseInput();
        child_.Wait(5000);
    }

private:
    tables_test::ChildProcess child_;
    bool held_ = false;
};

// A program killed after its commit across the two files had begun to write them: the journals
// need its super-journal for their rollback. While one of the tables is locked by another writer
// nobody can roll that table back, so the super-journal stays; once the lock goes it is removed
// and both files hold the same people again.
TEST_F(StaleFilesTest, ASuperJournalStaysWhileAJournalThatNeedsItCannotBeRolledBack) {
    OpenAndClose();
    std::mt19937 rng(7);
    fs::path super_journal, journal;
    for (int round = 0; round < 80 && journal.empty(); ++round) {
        tables_test::ChildProcess peer({TABLES_PEER, folder.Path().string(), "1000000"});
        ASSERT_EQ(peer.ReadLine(30000), "running");
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 60));
        peer.Kill();
        for (const std::string& name : LeftFiles(folder.Path())) {
            if (name.find("-mj") == std::string::npos) continue;
            for (const char* table : {"PEOPLE.TPS-journal", "PEOPLE2.TPS-journal"}) {
                if (tables::JournalNeedsSuperJournal(folder.Path() / table, folder.Path() / name)) {
                    super_journal = folder.Path() / name;
                    journal = folder.Path() / table;
                }
            }
        }
        if (journal.empty()) tables::RemoveStaleFiles(folder.Path());
    }
    if (journal.empty()) GTEST_SKIP() << "no kill fell inside a commit across the files";
    std::string table = journal.string();
    table.resize(table.size() - std::string("-journal").size());
    {
        WriteLockHolder writer(table);
        ASSERT_TRUE(writer.Held());
        tables::RemoveStaleFiles(folder.Path());
        EXPECT_TRUE(fs::exists(super_journal));
        EXPECT_TRUE(tables::JournalNeedsSuperJournal(journal, super_journal));
        writer.Release();
    }
    tables::RemoveStaleFiles(folder.Path());
    EXPECT_FALSE(fs::exists(super_journal));
    EXPECT_FALSE(tables::JournalNeedsSuperJournal(journal, super_journal));
    PEOPLE_RECORD rec2{};
    tables::Memo notes2{100};
    TpsFile people2{PEOPLE2_DEF, &rec2, {&notes2}};
    ASSERT_TRUE(people.Open());
    ASSERT_TRUE(people2.Open());
    EXPECT_EQ(people2.Records(), people.Records());
    people.Close();
    people2.Close();
    EXPECT_EQ(IntegrityCheck(folder.Path() / "PEOPLE.TPS"), "ok");
    EXPECT_EQ(IntegrityCheck(folder.Path() / "PEOPLE2.TPS"), "ok");
}

// Programs killed at any moment of transactions across two files: once the tables open again,
// both files hold the same people (each transaction whole or not at all), both are sound, and
// nothing of the killed programs is left, super-journals included.
TEST_F(StaleFilesTest, KilledInTheMiddleOfCommitsAcrossFilesEveryTransactionStaysWhole) {
    OpenAndClose();
    std::mt19937 rng(20);
    int super_journals_seen = 0;
    int needed_seen = 0;
    for (int round = 0; round < 25; ++round) {
        tables_test::ChildProcess peer({TABLES_PEER, folder.Path().string(), "1000000"});
        ASSERT_TRUE(peer.Started());
        ASSERT_EQ(peer.ReadLine(30000), "running");
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 60));
        peer.Kill();
        for (const std::string& name : LeftFiles(folder.Path())) {
            if (name.find("-mj") == std::string::npos) continue;
            ++super_journals_seen;
            for (const char* table : {"PEOPLE.TPS-journal", "PEOPLE2.TPS-journal"}) {
                needed_seen +=
                    tables::JournalNeedsSuperJournal(folder.Path() / table, folder.Path() / name);
            }
        }
        PEOPLE_RECORD rec2{};
        tables::Memo notes2{100};
        TpsFile people2{PEOPLE2_DEF, &rec2, {&notes2}};
        ASSERT_TRUE(people.Open());
        ASSERT_TRUE(people2.Open());
        EXPECT_TRUE(LeftFiles(folder.Path()).size() == 1) << LeftFiles(folder.Path()).front();
        const int64_t count = people.Records();
        EXPECT_GT(count, 0);
        EXPECT_EQ(people2.Records(), count) << "round " << round;
        people.Close();
        people2.Close();
        EXPECT_TRUE(LeftFiles(folder.Path()).empty());
        EXPECT_EQ(IntegrityCheck(folder.Path() / "PEOPLE.TPS"), "ok");
        EXPECT_EQ(IntegrityCheck(folder.Path() / "PEOPLE2.TPS"), "ok");
        if (HasFailure()) break;
    }
    std::printf("super-journals left by the killed programs: %d, journals that needed one: %d\n",
                super_journals_seen, needed_seen);
}

}  // namespace
