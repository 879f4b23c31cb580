// The keyed table driver against real table files in a scratch folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tables/connection.h"
#include "tables/table_errors.h"
#include "tables/tps_file.h"
#include "tables/transaction.h"
#include "tests/support/tables_scratch.h"
#include "tests/tables/people_table.h"

namespace {

using tables::TpsFile;

// Checks TpsFile, the keyed table driver, on PEOPLE.TPS, which is created and opened in each
// test's scratch folder; the relative names used below show that this folder is the current
// directory. Person holds plain values for one record, and Fill copies them into PEOPLE_RECORD.
// kRows gives five people in the file order b(3) A(1) a(0) B(7) c(2), each named by its CODE and
// id. AddAll adds all five with memos "notes of <code>". ReadAll goes on from wherever the
// sequence stands, with Next or Previous, and collects codes until the end, which must be
// RecordNotAvailErr. The tests cover key orders with and without QUICKSCAN, positions, unique
// keys, memos, cache size and adding many records at once.
struct Person {
    int32_t id;
    const char* name;
    const char* code;
    unsigned day, month, year;
    double amount;
    double score;
};

// File order r1..r5; CODE names each row in the expectations.
const Person kRows[] = {
    {3, "bob", "b", 5, 1, 2024, 10.00, 2.5},      {1, "Alice", "A", 0, 0, 0, -5.25, 1.0},
    {0, "alice", "a", 31, 12, 2023, 10.00, -1.0}, {7, "Carl", "B", 5, 1, 2024, 99.99, 2.5},
    {2, "\xe4ke", "c", 1, 6, 2022, 0.00, 3.0},
};

// A null name or code becomes empty, and day, month and year of 0, as for Alice, give the blank
// date that leaves her out of the optional date key.
void Fill(PEOPLE_RECORD& r, const Person& p) {
    r.ID = p.id;
    r.NAME = p.name ? p.name : "";
    r.CODE = p.code ? p.code : "";
    r.DAY.Set(p.day, p.month, p.year);
    r.AMOUNT = p.amount;
    r.SCORE = p.score;
}

class TpsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(file.Create()) << tables::ErrorTextForDisplay();
        ASSERT_TRUE(file.Open()) << tables::ErrorTextForDisplay();
    }
    void AddAll() {
        for (const Person& p : kRows) {
            Fill(rec, p);
            notes = std::string("notes of ") + p.code;
            ASSERT_TRUE(file.Add()) << tables::ErrorTextForDisplay();
        }
    }
    std::string ReadAll(bool forward) {
        std::string codes;
        while (forward ? file.Next() : file.Previous())
            codes += std::string(rec.CODE.Value()) + " ";
        EXPECT_EQ(tables::ErrorCode(), tables::RecordNotAvailErr);
        return codes;
    }

    tables_test::ScratchFolder folder;
    PEOPLE_RECORD rec{};
    tables::Memo notes{100};
    TpsFile file{PEOPLE_DEF, &rec, {&notes}};
};

TEST_F(TpsFileTest, OpeningAMissingFileFailsAndCreateMakesAnEmptyTable) {
    // other is built before the file is removed; Open does not create the missing file, only
    // Create does, and the new table starts empty.
    TpsFile other(PEOPLE_DEF, &rec, {&notes});
    file.Close();
    std::filesystem::remove("PEOPLE.TPS");
    EXPECT_FALSE(other.Open());
    EXPECT_EQ(tables::ErrorCode(), tables::FileNotFoundErr);
    ASSERT_TRUE(other.Create());
    ASSERT_TRUE(other.Open());
    EXPECT_EQ(other.Records(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "PEOPLE.TPS"));
}

TEST_F(TpsFileTest, CreateKeepsAnExistingTable) {
    AddAll();
    file.Close();
    ASSERT_TRUE(file.Create());
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.Records(), 5);
}

TEST_F(TpsFileTest, AFileOfAnotherLayoutIsRefused) {
    file.Close();
    TpsFile other(PEOPLE_OTHER_LAYOUT_DEF, &rec, {&notes});
    EXPECT_FALSE(other.Open());
    EXPECT_EQ(tables::ErrorCode(), tables::BadRecordDeclErr);
}

struct OrderCase {
    const char* name;
    tables::KeyRef key;
    const char* forward;
};

// The bool parameter switches QUICKSCAN off or on, and every expected order must hold both ways.
class TpsOrderTest : public TpsFileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TpsOrderTest, KeysReadInTheirOrderBothWays) {
    AddAll();
    ASSERT_TRUE(file.Send(GetParam() ? "QUICKSCAN=on" : "QUICKSCAN=off"));
    // By id, a has the blank id 0 and is skipped, leaving ids 1, 2, 3 and 7. By amount,
    // descending, B at 99.99 comes first, then b and a at 10.00 in file order, then c at 0.00 and
    // A at -5.25. By score, a at -1.0 leads, and b and B tie at 2.5.
    const OrderCase cases[] = {
        {"unique optional: id 0 left out", PEO_KeyId, "A c b B "},
        {"case-insensitive, equal values in file order, ANSI upper case", PEO_KeyName,
         "A a b B c "},
        {"case-sensitive", PEO_KeyCode, "A B a b c "},
        {"descending optional date", PEO_KeyDay, "b B a c "},
        {"descending decimal with a negative value", PEO_KeyAmount, "B b a c A "},
        {"real", PEO_KeyScore, "a A b B c "},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        file.Set(c.key);
        EXPECT_EQ(ReadAll(true), c.forward);
        file.Set(c.key);
        std::vector<std::string> codes;
        std::istringstream words(c.forward);
        // The backward expectation is the forward one with its words reversed, so equal key values
        // must also come back in reverse file order.
        for (std::string w; words >> w;) codes.insert(codes.begin(), w + " ");
        std::string expected;
        for (const auto& w : codes) expected += w;
        EXPECT_EQ(ReadAll(false), expected);
    }
    // Without a key the sequence is file order, and backward is exactly its reverse.
    file.Set();
    EXPECT_EQ(ReadAll(true), "b A a B c ");
    file.Set();
    EXPECT_EQ(ReadAll(false), "c B a A b ");
}

TEST_P(TpsOrderTest, SetAtStartsFromTheBufferValue) {
    AddAll();
    ASSERT_TRUE(file.Send(GetParam() ? "QUICKSCAN=on" : "QUICKSCAN=off"));
    struct Case {
        const char* name;
        tables::KeyRef key;
        Person value;
        const char* next;
        const char* previous;
    };
    // SetAt starts at the value in the buffer: Next goes from the first record at or after it, and
    // Previous from the last record at or before it. "ALICE" matches both Alice and alice, so
    // Previous gives a and then A. "BZ" matches nothing and falls between bob and Carl. An amount
    // of 10.00 on the descending key starts both directions at b and a. A blank optional date
    // gives every dated record forward and nothing backward.
    const Case cases[] = {
        {"value present, other case",
         PEO_KeyName,
         {0, "ALICE", "", 0, 0, 0, 0, 0},
         "A a b B c ",
         "a A "},
        {"value absent", PEO_KeyName, {0, "BZ", "", 0, 0, 0, 0, 0}, "B c ", "b a A "},
        {"descending key", PEO_KeyAmount, {0, "", "", 0, 0, 0, 10.0, 0}, "b a c A ", "a b B "},
        {"blank value of an optional key", PEO_KeyDay, {}, "b B a c ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is filled again before each SetAt because ReadAll left the last record it
        // read in it.
        Fill(rec, c.value);
        file.SetAt(c.key);
        EXPECT_EQ(ReadAll(true), c.next);
        Fill(rec, c.value);
        file.SetAt(c.key);
        EXPECT_EQ(ReadAll(false), c.previous);
    }
}

INSTANTIATE_TEST_SUITE_P(QuickScan, TpsOrderTest, ::testing::Bool());

// Many records with equal and distinct names: reading in blocks keeps the order across block
// ends, in both directions and after turning back.
TEST_F(TpsFileTest, LongSequencesReadOnAcrossBlocksAndTurnBack) {
    // The names n0 to n6 come from id % 7, so each name repeats 42 or 43 times among the 300
    // records.
    for (int32_t id = 1; id <= 300; ++id) {
        rec = PEOPLE_RECORD{};
        rec.ID = id;
        rec.NAME = "n" + std::to_string(id % 7);
        ASSERT_TRUE(file.Add());
    }
    for (const char* scan : {"QUICKSCAN=off", "QUICKSCAN=on"}) {
        SCOPED_TRACE(scan);
        ASSERT_TRUE(file.Send(scan));
        file.Set(PEO_KeyId);
        for (int32_t id = 1; id <= 150; ++id) {
            ASSERT_TRUE(file.Next());
            ASSERT_EQ(+rec.ID, id);
        }
        // After id 150, Previous turns back and gives 149 first, then down to 1; one more Previous
        // finds nothing before the first record.
        for (int32_t id = 149; id >= 1; --id) {
            ASSERT_TRUE(file.Previous());
            ASSERT_EQ(+rec.ID, id);
        }
        EXPECT_FALSE(file.Previous());
        // By name: equal names in file order, the names in order.
        file.Set(PEO_KeyName);
        std::string last_name;
        int32_t last_id = 0;
        int count = 0;
        while (file.Next()) {
            const std::string name(rec.NAME.Value());
            // The ids were added in increasing order, so among equal names, file order means
            // increasing id.
            ASSERT_TRUE(name > last_name || (name == last_name && rec.ID > last_id))
                << name << " " << rec.ID;
            last_name = name;
            last_id = rec.ID;
            ++count;
        }
        EXPECT_EQ(count, 300);
    }
}

// Without QUICKSCAN every record read is current: what another connection (another thread or
// program) or this thread through another File committed after the reading began is seen at
// the next record, though the records after it were read ahead.
TEST_F(TpsFileTest, RecordsReadAheadAreNotHandedOutOnceTheFileChanged) {
    for (int32_t id = 1; id <= 40; ++id) {
        rec = PEOPLE_RECORD{};
        rec.ID = id;
        rec.NAME = "old";
        ASSERT_TRUE(file.Add());
    }
    // change opens a TpsFile of its own, renames record `changed` to "new", deletes record
    // `deleted`, and then closes its file.
    auto change = [](int32_t changed, int32_t deleted) {
        PEOPLE_RECORD other{};
        tables::Memo other_notes{100};
        TpsFile other_file(PEOPLE_DEF, &other, {&other_notes});
        ASSERT_TRUE(other_file.Open());
        other.ID = changed;
        ASSERT_TRUE(other_file.Get(PEO_KeyId));
        other.NAME = "new";
        ASSERT_TRUE(other_file.Put());
        other.ID = deleted;
        ASSERT_TRUE(other_file.Get(PEO_KeyId));
        ASSERT_TRUE(other_file.Delete());
        other_file.Close();
    };
    file.Set(PEO_KeyId);
    ASSERT_TRUE(file.Next());
    ASSERT_TRUE(file.Next());
    // With ids 1 and 2 read, record 3 is renamed and record 4 deleted; the next reads must give 3
    // with its new name and then 5.
    std::thread(change, 3, 4).join();  // another connection
    ASSERT_TRUE(file.Next());
    EXPECT_EQ(+rec.ID, 3);
    EXPECT_EQ(rec.NAME.Value(), "new");
    ASSERT_TRUE(file.Next());
    EXPECT_EQ(+rec.ID, 5);
    change(6, 7);  // this thread's connection, through another File
    ASSERT_TRUE(file.Next());
    EXPECT_EQ(+rec.ID, 6);
    EXPECT_EQ(rec.NAME.Value(), "new");
    ASSERT_TRUE(file.Next());
    EXPECT_EQ(+rec.ID, 8);
    // With QUICKSCAN the block already read is handed out as it was read.
    ASSERT_TRUE(file.Send("QUICKSCAN=on"));
    file.Set(PEO_KeyId);
    ASSERT_TRUE(file.Next());
    // With QUICKSCAN on and only id 1 read, renaming record 2 does not reach this sequence: id 2
    // still comes back as "old".
    std::thread(change, 2, 9).join();
    ASSERT_TRUE(file.Next());
    EXPECT_EQ(+rec.ID, 2);
    EXPECT_EQ(rec.NAME.Value(), "old");
}

TEST_F(TpsFileTest, ResetStartsAtARecordAndGetsKeepTheSequence) {
    AddAll();
    file.Set(PEO_KeyName);
    ASSERT_TRUE(file.Next());  // Alice
    ASSERT_TRUE(file.Next());  // alice
    // Pointer gives the current record's position, here alice's, so the test can return to it
    // later.
    const tables::Position alice = file.Pointer();
    rec.ID = 7;
    ASSERT_TRUE(file.Get(PEO_KeyId));
    EXPECT_EQ(rec.NAME.Value(), "Carl");
    EXPECT_EQ(ReadAll(true), "b B c ");  // the sequence went on after "alice"
    // Reset to alice's position makes the next Next give alice herself, so the sequence reads "a b
    // B c".
    ASSERT_TRUE(file.Reset(PEO_KeyName, alice));
    EXPECT_EQ(ReadAll(true), "a b B c ");
    ASSERT_TRUE(file.Get(alice));
    EXPECT_EQ(rec.CODE.Value(), "a");
    // No record is at position 999, so Get fails with RecordNotFoundErr.
    EXPECT_FALSE(file.Get(tables::Position{999}));
    EXPECT_EQ(tables::ErrorCode(), tables::RecordNotFoundErr);
}

// A record another connection deleted still marks a place in the key: from its key value and
// position the sequence reads on to its neighbours, among equal key values too.
TEST_F(TpsFileTest, ResetPastAPlaceWhoseRecordIsGoneReadsItsNeighbours) {
    struct Case {
        int skip;  // records of "A a b B c" read before the one that goes
        const char* forward;
        const char* backward;
    };
    const Case cases[] = {
        {0, "a b B c ", ""},  // "Alice", the first of two equal names
        {1, "b B c ", "A "},  // "alice", the second
        {3, "c ", "b a A "},  // "Carl"
        {4, "", "B b a A "},  // the last
    };
    AddAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        file.Set(PEO_KeyName);
        // After skip + 1 reads, the record to delete is the current one; its bytes are copied
        // because ResetPast needs its key value once it is gone.
        for (int i = 0; i <= c.skip; ++i) ASSERT_TRUE(file.Next());
        const tables::Position gone = file.Pointer();
        const std::vector<uint8_t> bytes(file.Record().begin(), file.Record().end());
        std::thread([gone] {
            PEOPLE_RECORD other{};
            tables::Memo other_notes{100};
            TpsFile other_file(PEOPLE_DEF, &other, {&other_notes});
            ASSERT_TRUE(other_file.Open());
            ASSERT_TRUE(other_file.Get(gone));
            ASSERT_TRUE(other_file.Delete());
            other_file.Close();
        }).join();
        // Reset alone fails because the position no longer exists, while ResetPast uses the saved
        // key value to stand where the record was: with skip 1 and alice gone, forward gives b B c
        // and backward gives A.
        EXPECT_FALSE(file.Reset(PEO_KeyName, gone));
        ASSERT_TRUE(file.ResetPast(PEO_KeyName, gone, bytes));
        EXPECT_EQ(ReadAll(true), c.forward);
        ASSERT_TRUE(file.ResetPast(PEO_KeyName, gone, bytes));
        EXPECT_EQ(ReadAll(false), c.backward);
        // The table as it was, in the same order, for the next case.
        std::vector<tables::Position> left;
        file.Set();
        while (file.Next()) left.push_back(file.Pointer());
        for (tables::Position position : left) ASSERT_TRUE(file.Get(position) && file.Delete());
        AddAll();
    }
}

TEST_F(TpsFileTest, GetByKeyFindsTheFirstMatchIgnoringCase) {
    AddAll();
    rec.NAME = "ALICE";
    // Get by the case-insensitive name key takes the first match in key order, Alice (A), who
    // comes before alice in file order.
    ASSERT_TRUE(file.Get(PEO_KeyName));
    EXPECT_EQ(rec.CODE.Value(), "A");
    rec.NAME = "nobody";
    EXPECT_FALSE(file.Get(PEO_KeyName));
    EXPECT_EQ(tables::ErrorCode(), tables::RecordNotFoundErr);
    rec.ID = 0;  // blank value of an optional key: in no record of the key
    EXPECT_FALSE(file.Get(PEO_KeyId));
}

TEST_F(TpsFileTest, UniqueKeysRefuseDuplicatesOnAddAndPut) {
    AddAll();
    // Id 7 is Carl's, so the add is refused, and DuplicateKeyIndex names the id key.
    Fill(rec, {7, "Dup", "d", 0, 0, 0, 0, 0});
    EXPECT_FALSE(file.Add());
    EXPECT_EQ(tables::ErrorCode(), tables::DupKeyErr);
    EXPECT_EQ(tables::DuplicateKeyIndex(), PEO_KeyId.index);
    // Two records without an id: blank optional values never collide.
    Fill(rec, {0, "Zero", "z", 0, 0, 0, 0, 0});
    EXPECT_TRUE(file.Add());
    // Changing a record onto another's id is refused; putting it back unchanged is not.
    rec.ID = 3;
    ASSERT_TRUE(file.Get(PEO_KeyId));
    rec.ID = 1;
    EXPECT_FALSE(file.Put());
    EXPECT_EQ(tables::ErrorCode(), tables::DupKeyErr);
    rec.ID = 3;
    EXPECT_TRUE(file.Put());
    // This counts the five records of kRows plus "Zero" with id 0; the refused add left nothing
    // behind.
    EXPECT_EQ(file.Records(), 6);
}

TEST_F(TpsFileTest, PutAndDeleteActOnTheCurrentRecord) {
    AddAll();
    rec.ID = 3;
    ASSERT_TRUE(file.Get(PEO_KeyId));
    rec.NAME = "Zed";
    // Renaming bob to Zed moves b to between Carl and the name that starts with byte 0xE4 in name
    // order.
    ASSERT_TRUE(file.Put());
    file.Set(PEO_KeyName);
    EXPECT_EQ(ReadAll(true), "A a B b c ");
    rec.ID = 1;
    ASSERT_TRUE(file.Get(PEO_KeyId));
    ASSERT_TRUE(file.Delete());
    // Delete needs a current record; after the first delete there is none, so the second fails
    // with RecordNotAvailErr.
    EXPECT_FALSE(file.Delete());
    EXPECT_EQ(tables::ErrorCode(), tables::RecordNotAvailErr);
    EXPECT_EQ(file.Records(), 4);
    // Deleting while reading in key order goes on with the next record.
    file.Set(PEO_KeyName);
    std::string seen;
    while (file.Next()) {
        seen += std::string(rec.CODE.Value()) + " ";
        if (rec.CODE == "B") {
            ASSERT_TRUE(file.Delete());
        }
    }
    // Alice was deleted above, so the name order is a B b c; deleting B while reading leaves the
    // next Next at b, and three records remain.
    EXPECT_EQ(seen, "a B b c ");
    EXPECT_EQ(file.Records(), 3);
}

TEST_F(TpsFileTest, MemosAreReadAndWrittenWithTheirRecord) {
    AddAll();
    rec.ID = 7;
    ASSERT_TRUE(file.Get(PEO_KeyId));
    EXPECT_EQ(notes.Value(), "notes of B");
    // The memo takes the bytes as they are, the zero byte and 0xFF included, and keeps only the
    // first 100 of the 208.
    notes = std::string("\0binary\xff", 8) + std::string(200, 'x');
    EXPECT_EQ(notes.Value().size(), 100u);  // cut to the memo's size
    ASSERT_TRUE(file.Put());
    // Clearing the memo first shows that the Get of id 3 loads its own memo rather than leaving
    // the old one in place.
    notes.Clear();
    rec.ID = 3;
    ASSERT_TRUE(file.Get(PEO_KeyId));
    EXPECT_EQ(notes.Value(), "notes of b");
    rec.ID = 7;
    ASSERT_TRUE(file.Get(PEO_KeyId));
    EXPECT_EQ(notes.Value().substr(0, 8), std::string("\0binary\xff", 8));
}

TEST_F(TpsFileTest, ARecordOfTheWrongLengthIsReportedNotRead) {
    AddAll();
    file.Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("PEOPLE.TPS", &db), SQLITE_OK);
    // With the file closed, the stored bytes of the row with id 2 are cut to two outside the
    // driver. That row is read second in file order, so the first Next works and the second
    // reports FileSystemErr.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE records SET rec = x'0102' WHERE id = 2", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(file.Open());
    file.Set();
    ASSERT_TRUE(file.Next());
    EXPECT_FALSE(file.Next());
    EXPECT_EQ(tables::ErrorCode(), tables::FileSystemErr);
}

TEST_F(TpsFileTest, ReadOnlyOpenRefusesWrites) {
    AddAll();
    file.Close();
    ASSERT_TRUE(file.Open(tables::ReadOnlyDenyNone));
    EXPECT_TRUE(file.IsReadOnly());
    file.Set();
    ASSERT_TRUE(file.Next());
    // A read-only open still reads, but Put is refused with AccessDeniedErr, and Add fails too.
    EXPECT_FALSE(file.Put());
    EXPECT_EQ(tables::ErrorCode(), tables::AccessDeniedErr);
    EXPECT_FALSE(file.Add());
}

TEST_F(TpsFileTest, OperationsOnAClosedFileAndUnknownInstructionsFail) {
    file.Close();
    EXPECT_FALSE(file.Next());
    EXPECT_EQ(tables::ErrorCode(), tables::FileNotOpenErr);
    EXPECT_EQ(file.Records(), -1);
    // Send checks its instruction even on a closed file: a non-numeric recover time and an unknown
    // name are refused, and the case of the name does not matter.
    EXPECT_FALSE(file.Send("Recover=ten"));
    EXPECT_FALSE(file.Send("COLOUR=blue"));
    EXPECT_TRUE(file.Send("recover=3"));
    ASSERT_TRUE(file.Open());
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(tables::ErrorCode(), tables::FileAlreadyOpenErr);
    file.Close();
    // This driver does not take the ReadWriteDenyWrite mode and reports NotSupportedErr, unlike
    // the text driver.
    EXPECT_FALSE(file.Open(tables::ReadWriteDenyWrite));
    EXPECT_EQ(tables::ErrorCode(), tables::NotSupportedErr);
}

// The page cache of the file on the thread's connection, in KiB, as SQLite reports it.
int CacheKiB(const std::string& file_name) {
    sqlite3* db = tables::Connection::Current()->Db();
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &list, nullptr);
    std::string schema;
    while (sqlite3_step(list) == SQLITE_ROW) {
        const std::string path = reinterpret_cast<const char*>(sqlite3_column_text(list, 2));
        if (path.ends_with("/" + file_name))
            schema = reinterpret_cast<const char*>(sqlite3_column_text(list, 1));
    }
    sqlite3_finalize(list);
    sqlite3_stmt* size = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA " + schema + ".cache_size").c_str(), -1, &size, nullptr);
    // SQLite reports a cache size given in KiB as a negative cache_size, so -65536 comes back as
    // 65536; when the query yields no row, the result is 0.
    const int kib = sqlite3_step(size) == SQLITE_ROW ? -sqlite3_column_int(size, 0) : 0;
    sqlite3_finalize(size);
    return kib;
}

TEST_F(TpsFileTest, CacheInstructionSetsThePagesKeptInMemoryAndZeroTheDefault) {
    ASSERT_TRUE(file.Send("CACHE=65536")) << tables::ErrorTextForDisplay();
    EXPECT_EQ(CacheKiB(file.FullPath().substr(file.FullPath().rfind('/') + 1)), 65536);
    AddAll();
    file.Set();
    EXPECT_EQ(ReadAll(true), "b A a B c ");
    ASSERT_TRUE(file.Send("cache=0"));
    EXPECT_EQ(CacheKiB(file.FullPath().substr(file.FullPath().rfind('/') + 1)), 2000);
    // A negative number, nothing, a word and a trailing blank are each refused with
    // NotSupportedErr; on a closed file, the instruction fails with FileNotOpenErr.
    for (const char* bad : {"CACHE=-1", "CACHE=", "CACHE=big", "CACHE=64 "}) {
        EXPECT_FALSE(file.Send(bad)) << bad;
        EXPECT_EQ(tables::ErrorCode(), tables::NotSupportedErr) << bad;
    }
    file.Close();
    EXPECT_FALSE(file.Send("CACHE=1024"));
    EXPECT_EQ(tables::ErrorCode(), tables::FileNotOpenErr);
}

// Records laid end to end as TpsFile::AddAll takes them, with the given IDs and names "p<ID>".
std::vector<uint8_t> PeopleNumbered(const std::vector<int32_t>& ids) {
    // Each record is its PEOPLE_RECORD bytes copied whole; AMOUNT is set to the id so that the
    // amount key can find a record by it, as it does for id 209 below.
    std::vector<uint8_t> bytes;
    for (const int32_t id : ids) {
        PEOPLE_RECORD r{};
        r.ID = id;
        r.NAME = "p" + std::to_string(id);
        r.CODE = "c";
        r.DAY.Set(1, 1, 2024);
        r.AMOUNT = id;
        r.SCORE = 0;
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + sizeof r);
    }
    return bytes;
}

std::vector<int32_t> Numbers(int32_t first, int32_t last) {
    std::vector<int32_t> ids;
    for (int32_t id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// More records than one statement adds: all of them, in file order, each found by its keys and
// with its memo empty, and the current record left where it was.
TEST_F(TpsFileTest, AddAllAddsEveryRecordInFileOrderWithItsKeys) {
    Fill(rec, kRows[0]);
    notes = "kept";
    ASSERT_TRUE(file.Add());
    // The record added before the transaction stays current, and AddAll must not move the pointer
    // away from it.
    const tables::Position before = file.Pointer();
    tables::File* files[] = {&file};
    ASSERT_TRUE(tables::Logout(1, files));
    // This adds 200 records, ids 10 to 209, on top of the one before, for 201 in all once
    // committed.
    ASSERT_TRUE(file.AddAll(PeopleNumbered(Numbers(10, 209)))) << tables::ErrorTextForDisplay();
    ASSERT_TRUE(tables::Commit());
    EXPECT_EQ(file.Pointer(), before);
    EXPECT_EQ(file.Records(), 201);

    std::vector<int32_t> order;
    tables::Position last = 0;
    file.Set();
    while (file.Next()) {
        // Positions grow in file order, and the added records come after the first one, in the
        // order given, each with an empty memo.
        EXPECT_GT(file.Pointer(), last);
        last = file.Pointer();
        if (rec.ID >= 10) {
            order.push_back(rec.ID);
            EXPECT_EQ(notes.Value(), "");
        }
    }
    EXPECT_EQ(order, Numbers(10, 209));
    rec.ID = 150;
    ASSERT_TRUE(file.Get(PEO_KeyId));
    EXPECT_EQ(rec.NAME.Value(), "p150");
    rec.NAME = "P77";
    ASSERT_TRUE(file.Get(PEO_KeyName));
    EXPECT_EQ(rec.ID, 77);
    rec.AMOUNT = 209;
    ASSERT_TRUE(file.Get(PEO_KeyAmount));
    EXPECT_EQ(rec.ID, 209);
}

// One refusal case: its name, the ids handed to AddAll, whether a transaction that adds customer
// 1000 is opened first, and the error expected.
struct AddAllRefusal {
    const char* name;
    std::vector<int32_t> ids;  // the records given to AddAll
    bool in_transaction;
    int error;
};

std::ostream& operator<<(std::ostream& out, const AddAllRefusal& c) {
    return out << c.name;
}

class AddAllRefused : public TpsFileTest, public ::testing::WithParamInterface<AddAllRefusal> {};

// Customer 5 is in the file and the transaction has added customer 1000 before: a refused
// AddAll adds none of its records, wherever the refused one stands, and leaves the transaction
// as it was, so what it added before is committed and the positions go on growing.
TEST_P(AddAllRefused, AddsNoneOfItsRecordsAndKeepsTheTransaction) {
    const AddAllRefusal& c = GetParam();
    rec = PEOPLE_RECORD{};
    rec.ID = 5;
    rec.NAME = "five";
    ASSERT_TRUE(file.Add());
    tables::File* files[] = {&file};
    if (c.in_transaction) {
        ASSERT_TRUE(tables::Logout(1, files));
        rec.ID = 1000;
        rec.NAME = "kept";
        ASSERT_TRUE(file.Add());
    }
    // The last position used before the refused AddAll; the add of 2000 after it must get a higher
    // one.
    const tables::Position highest = file.Pointer();
    EXPECT_FALSE(file.AddAll(PeopleNumbered(c.ids)));
    EXPECT_EQ(tables::ErrorCode(), c.error) << tables::ErrorTextForDisplay();
    // The refusal leaves the transaction open, so the commit still succeeds and keeps customer
    // 1000.
    if (c.in_transaction) {
        ASSERT_TRUE(tables::Commit()) << tables::ErrorTextForDisplay();
    }
    EXPECT_EQ(file.Records(), c.in_transaction ? 2 : 1);

    rec.ID = 2000;
    rec.NAME = "after";
    ASSERT_TRUE(file.Add());
    EXPECT_GT(file.Pointer(), highest);
    std::string names;
    file.Set();
    while (file.Next()) names += std::string(rec.NAME.Value()) + " ";
    EXPECT_EQ(names, c.in_transaction ? "five kept after " : "five after ");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddAllRefused,
    ::testing::Values(AddAllRefusal{"taken_by_the_first", {5, 6, 7}, true, tables::DupKeyErr},
                      AddAllRefusal{"taken_in_a_later_statement",
                                    [] {
                                        auto ids = Numbers(100, 249);
                                        // Ids 100 to 249, with the 141st replaced by 5, which is
                                        // already in the file, so the clash comes well after the
                                        // first records of the list.
                                        ids[140] = 5;
                                        return ids;
                                    }(),
                                    true, tables::DupKeyErr},
                      AddAllRefusal{"twice_among_the_records",
                                    [] {
                                        auto ids = Numbers(100, 199);
                                        // Ids 100 to 199 and then 130 again, so the clash is
                                        // between two records of the same list.
                                        ids.push_back(130);
                                        return ids;
                                    }(),
                                    true, tables::DupKeyErr},
                      AddAllRefusal{"taken_by_the_last", {6, 7, 8, 1000}, true, tables::DupKeyErr},
                      AddAllRefusal{"outside_a_transaction", Numbers(100, 199), false,
                                    tables::NoLogoutActiveErr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TpsFileTest, AddAllOnAFileOpenForReadingAddsNothing) {
    file.Close();
    ASSERT_TRUE(file.Open(tables::ReadOnlyDenyNone));
    // The read-only open refuses AddAll with AccessDeniedErr, and the empty table stays at zero
    // records.
    EXPECT_FALSE(file.AddAll(PeopleNumbered({1, 2})));
    EXPECT_EQ(tables::ErrorCode(), tables::AccessDeniedErr);
    EXPECT_EQ(file.Records(), 0);
}

}  // namespace
