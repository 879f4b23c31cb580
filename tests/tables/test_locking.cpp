// Locks and transactions: other connections in other threads and other processes (the sqlite3
// command-line tool) on the same table files. Every test ends with SQLite's integrity check.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "tables/table_errors.h"
#include "tables/tps_file.h"
#include "tables/transaction.h"
#include "tests/support/tables_scratch.h"
#include "tests/tables/people_table.h"

namespace {

using tables::TpsFile;
using tables_test::IntegrityCheck;
using tables_test::SqliteLockHolder;

// Checks how TpsFile tables behave when other SQLite connections lock the same files, and how
// Logout, Commit and Rollback group changes across two tables. Each test gets PEOPLE.TPS and
// PEOPLE2.TPS created in a scratch folder. TearDown closes both tables and then runs SQLite's
// integrity check on each file. A "Recover=N" instruction sent to a table bounds how long its next
// open or write keeps trying against a lock before it fails with AccessDeniedErr. CountRows gives
// the outside view: a separate read-only connection with a 5000 ms busy timeout counts the rows of
// the records table, or returns -1 when the query yields no row.
int64_t CountRows(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &s, nullptr);
    const int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

class LockingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(people.Create());
        ASSERT_TRUE(people2.Create());
    }
    void TearDown() override {
        people.Close();
        people2.Close();
        EXPECT_EQ(IntegrityCheck(folder.Path() / "PEOPLE.TPS"), "ok");
        EXPECT_EQ(IntegrityCheck(folder.Path() / "PEOPLE2.TPS"), "ok");
    }
    // The buffer passed must be the one the file was built on (rec for people, rec2 for people2),
    // because Add writes what that buffer holds; the name is "p" plus the id, so id 7 is stored as
    // "p7".
    bool AddPerson(TpsFile& file, PEOPLE_RECORD& r, int32_t id) {
        r.ID = id;
        r.NAME = "p" + std::to_string(id);
        return file.Add();
    }

    // Members are built in declaration order, so the folder, buffers and memos exist before the
    // two TpsFiles that hold their addresses, and they are destroyed after them.
    tables_test::ScratchFolder folder;
    PEOPLE_RECORD rec{}, rec2{};
    tables::Memo notes{100}, notes2{100};
    TpsFile people{PEOPLE_DEF, &rec, {&notes}};
    TpsFile people2{PEOPLE2_DEF, &rec2, {&notes2}};
};

TEST_F(LockingTest, AnOpenWaitsForTheRecoverTimeThenFailsWithAccessDenied) {
    SqliteLockHolder holder(folder.Path() / "PEOPLE.TPS", "BEGIN EXCLUSIVE;");
    ASSERT_TRUE(holder.Held());
    ASSERT_TRUE(people.Send("Recover=1"));
    // The exclusive lock stays held for the whole test, so with a recover time of 1 the open gives
    // up, and its message is expected to say the file is locked.
    EXPECT_FALSE(people.Open());
    EXPECT_EQ(tables::ErrorCode(), tables::AccessDeniedErr);
    EXPECT_NE(tables::FileError().find("locked"), std::string::npos) << tables::FileError();
}

TEST_F(LockingTest, AnOpenSucceedsWhenTheLockGoesWithinTheRecoverTime) {
    SqliteLockHolder holder(folder.Path() / "PEOPLE.TPS", "BEGIN EXCLUSIVE;");
    ASSERT_TRUE(holder.Held());
    // The lock goes after 300 ms, inside the recover time of 10, so Open is expected to get
    // through; the join at the end is needed before the std::thread object is destroyed.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.Release();
    });
    ASSERT_TRUE(people.Send("Recover=10"));
    EXPECT_TRUE(people.Open()) << tables::ErrorTextForDisplay();
    release.join();
}

TEST_F(LockingTest, AWriteWaitsForAnotherWriterAndReadsGoOn) {
    ASSERT_TRUE(people.Open());
    ASSERT_TRUE(AddPerson(people, rec, 1));
    {
        // BEGIN IMMEDIATE reserves writing for the holder but lets readers through, so the add of
        // id 2 fails within the recover time while reading id 1 back still works.
        SqliteLockHolder holder(folder.Path() / "PEOPLE.TPS", "BEGIN IMMEDIATE;");
        ASSERT_TRUE(holder.Held());
        ASSERT_TRUE(people.Send("Recover=1"));
        EXPECT_FALSE(AddPerson(people, rec, 2));
        EXPECT_EQ(tables::ErrorCode(), tables::AccessDeniedErr);
        people.Set();
        EXPECT_TRUE(people.Next());
        EXPECT_EQ(+rec.ID, 1);
    }
    EXPECT_TRUE(AddPerson(people, rec, 2)) << tables::ErrorTextForDisplay();
    EXPECT_EQ(people.Records(), 2);
}

TEST_F(LockingTest, RollbackUndoesChangesToEveryTableOfTheTransaction) {
    ASSERT_TRUE(people.Open());
    ASSERT_TRUE(people2.Open());
    ASSERT_TRUE(AddPerson(people, rec, 1));
    std::array<tables::File*, 2> both = {&people, &people2};
    // A second Logout while one is active is refused with LogoutActiveErr, and the first
    // transaction goes on, as the adds and the rollback below show.
    ASSERT_TRUE(tables::Logout(2, both));
    EXPECT_TRUE(tables::InTransaction());
    EXPECT_FALSE(tables::Logout(2, both));
    EXPECT_EQ(tables::ErrorCode(), tables::LogoutActiveErr);
    ASSERT_TRUE(AddPerson(people, rec, 2));
    ASSERT_TRUE(AddPerson(people2, rec2, 3));
    rec.ID = 1;
    ASSERT_TRUE(people.Get(PEO_KeyId));
    ASSERT_TRUE(people.Delete());
    // One rollback undoes the adds in both tables and the delete of id 1 together: PEOPLE is back
    // to its single record and PEOPLE2 to none; the failed Commit afterwards shows the transaction
    // ended.
    ASSERT_TRUE(tables::Rollback());
    EXPECT_EQ(people.Records(), 1);
    EXPECT_EQ(people2.Records(), 0);
    EXPECT_FALSE(tables::Commit());
    EXPECT_EQ(tables::ErrorCode(), tables::NoLogoutActiveErr);
}

// The failure that led to a rollback stays the error to report after it, whole.
TEST_F(LockingTest, RollbackKeepsTheErrorThatLedToIt) {
    ASSERT_TRUE(people.Open());
    std::array<tables::File*, 1> one = {&people};
    ASSERT_TRUE(tables::Logout(2, one));
    ASSERT_TRUE(AddPerson(people, rec, 1));
    ASSERT_FALSE(AddPerson(people, rec, 1));
    ASSERT_EQ(tables::ErrorCode(), tables::DupKeyErr);
    const std::string file = tables::ErrorFile();
    const int key = tables::DuplicateKeyIndex();
    ASSERT_TRUE(tables::Rollback());
    EXPECT_EQ(tables::ErrorCode(), tables::DupKeyErr);
    EXPECT_EQ(tables::ErrorFile(), file);
    EXPECT_EQ(tables::DuplicateKeyIndex(), key);
    EXPECT_EQ(key, PEO_KeyId.index);
    EXPECT_FALSE(tables::InTransaction());
    EXPECT_EQ(people.Records(), 0);
    // A rollback after a success leaves no error; one without a transaction has its own.
    ASSERT_TRUE(tables::Logout(2, one));
    ASSERT_TRUE(AddPerson(people, rec, 2));
    ASSERT_TRUE(tables::Rollback());
    EXPECT_EQ(tables::ErrorCode(), tables::NoError);
    EXPECT_FALSE(tables::Rollback());
    EXPECT_EQ(tables::ErrorCode(), tables::NoLogoutActiveErr);
}

TEST_F(LockingTest, CommitKeepsTheChangesOfEveryTableAndLeavesNoJournal) {
    ASSERT_TRUE(people.Open());
    ASSERT_TRUE(people2.Open());
    std::array<tables::File*, 2> both = {&people, &people2};
    ASSERT_TRUE(tables::Logout(2, both));
    ASSERT_TRUE(AddPerson(people, rec, 1));
    ASSERT_TRUE(AddPerson(people2, rec2, 2));
    // Another connection sees nothing before the commit.
    EXPECT_EQ(CountRows(folder.Path() / "PEOPLE.TPS"), 0);
    ASSERT_TRUE(tables::Commit()) << tables::ErrorTextForDisplay();
    EXPECT_EQ(CountRows(folder.Path() / "PEOPLE.TPS"), 1);
    EXPECT_EQ(CountRows(folder.Path() / "PEOPLE2.TPS"), 1);
    people.Close();
    people2.Close();
    // The connection's own file and every journal are gone once the tables are closed.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "PEOPLE.TPS" || name == "PEOPLE2.TPS") << name;
    }
}

TEST_F(LockingTest, AFailedLogoutLeavesNoTransactionAndNoLock) {
    ASSERT_TRUE(people.Open());
    ASSERT_TRUE(people2.Open());
    SqliteLockHolder holder(folder.Path() / "PEOPLE2.TPS", "BEGIN IMMEDIATE;");
    ASSERT_TRUE(holder.Held());
    std::array<tables::File*, 2> both = {&people, &people2};
    EXPECT_FALSE(tables::Logout(1, both));
    EXPECT_EQ(tables::ErrorCode(), tables::AccessDeniedErr);
    // The error names the table that could not be locked by its name without the .TPS extension.
    EXPECT_EQ(tables::ErrorFile(), "PEOPLE2");
    EXPECT_FALSE(tables::InTransaction());
    // PEOPLE was locked first and must be free again for a third connection.
    SqliteLockHolder other(folder.Path() / "PEOPLE.TPS", "BEGIN IMMEDIATE;");
    EXPECT_TRUE(other.Held());
}

TEST_F(LockingTest, AReaderHoldingItsLockPastTheTimeOutMakesTheCommitFailAndRollBack) {
    ASSERT_TRUE(people.Open());
    ASSERT_TRUE(people2.Open());
    ASSERT_TRUE(AddPerson(people2, rec2, 9));
    // BEGIN plus a SELECT keeps this connection in a read transaction on PEOPLE2; it does not stop
    // Logout or the changes below, only the commit.
    SqliteLockHolder reader(folder.Path() / "PEOPLE2.TPS", "BEGIN; SELECT count(*) FROM records;");
    ASSERT_TRUE(reader.Held());
    std::array<tables::File*, 2> both = {&people, &people2};
    ASSERT_TRUE(tables::Logout(1, both));
    ASSERT_TRUE(AddPerson(people, rec, 1));
    rec2.ID = 9;
    // PEO_KeyId belongs to PEOPLE_DEF, so its key index is paired with PEOPLE2_DEF to look up id 9
    // in the second table.
    ASSERT_TRUE(people2.Get(tables::KeyRef{&PEOPLE2_DEF, PEO_KeyId.index}));
    ASSERT_TRUE(people2.Delete());
    EXPECT_FALSE(tables::Commit());
    EXPECT_EQ(tables::ErrorCode(), tables::AccessDeniedErr);
    EXPECT_FALSE(tables::InTransaction());
    // After the failed commit, the changes to both tables are gone: PEOPLE has no record and
    // PEOPLE2 still has id 9.
    reader.Release();
    EXPECT_EQ(people.Records(), 0);
    EXPECT_EQ(people2.Records(), 1);
}

TEST_F(LockingTest, TwoThreadsAddToOneTableWithoutLosingARecord) {
    constexpr int kEach = 150;
    std::atomic<int> failures{0};
    // Each writer has its own record, memo and TpsFile on its own thread, so the two threads work
    // as separate connections on PEOPLE.TPS; every failed open or add is counted.
    auto writer = [&](int32_t first) {
        PEOPLE_RECORD r{};
        tables::Memo m{100};
        TpsFile file(PEOPLE_DEF, &r, {&m});
        // The lock-recovery time holds for the open too: the other writer may be committing.
        file.Send("Recover=10");
        if (!file.Open()) {
            ++failures;
            return;
        }
        for (int i = 0; i < kEach; ++i) {
            r.ID = first + i;
            r.NAME = "t" + std::to_string(first);
            // The memo letter comes from the range: 'a' + 1000/1000 is 'b' for the first writer,
            // and 'a' + 2000/1000 is 'c' for the second.
            m = std::string(50, static_cast<char>('a' + first / 1000));
            if (!file.Add()) ++failures;
        }
    };
    std::thread a(writer, 1000);
    std::thread b(writer, 2000);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    ASSERT_TRUE(people.Open());
    EXPECT_EQ(people.Records(), 2 * kEach);
    // Id 2000 + 150 - 1 = 2149 is the second writer's last record, so its memo must be fifty 'c's.
    rec.ID = 2000 + kEach - 1;
    ASSERT_TRUE(people.Get(PEO_KeyId));
    EXPECT_EQ(notes.Value(), std::string(50, 'c'));
}

}  // namespace
