// The file manager over a real table file: opening, automatic numbering with the held record,
// validation, and the messages it shows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/files/bindings.h"
#include "framework/files/file_manager.h"
#include "platform/message_box.h"
#include "tables/table_errors.h"
#include "tables/tps_file.h"
#include "tables/transaction.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/tables_scratch.h"
#include "tests/tables/people_table.h"

namespace {

// A people-table manager that sets itself up on the first USEFILE while INITIALIZED is false:
// INIT, the create flag, LOCKRECOVER of 5, the numbered id key and the name key; then the base
// USEFILE does the work.
class PeopleManager : public FILEMANAGER {
public:
    PeopleManager(tables::File& file, ERRORCLASS& errors, bool create)
        : file_(file), errors_(errors), create_(create) {}
    uint8_t USEFILE(uint8_t usetype) override {
        if (!INITIALIZED) {
            INIT(file_, errors_);
            CREATE = create_;
            LOCKRECOVER = 5;
            ADDKEY(PEO_KeyId, "PEO:KeyId", true);
            ADDKEY(PEO_KeyName, "PEO:KeyName", false);
        }
        return FILEMANAGER::USEFILE(usetype);
    }
    // 2: the name must not be blank; 7 (the memo's number): notes must not say "bad".
    int VALIDATEFIELDSERVER(uint32_t id, uint8_t handle_errors) override {
        // A failing check returns Notify silently when handle_errors is zero, as the TRY forms
        // need; otherwise it names the field and shows the not-in-list box, whose result becomes
        // the check's result.
        bool fails = false;
        if (id == 2) fails = static_cast<const PEOPLE_RECORD*>(BUFFER)->NAME.Value().empty();
        if (id == 7) fails = FILE->MemoAt(0).Value() == "bad";
        if (!fails) return Level::Benign;
        if (!handle_errors) return Level::Notify;
        ERRORS->SETFIELD(id == 2 ? "PEO:name" : "PEO:notes");
        return ERRORS->THROWMESSAGE(Msg::FieldNotInList, "something");
    }

private:
    tables::File& file_;
    ERRORCLASS& errors_;
    bool create_;
};

// The record buffer and notes memo are bound to the table file, and the manager works on that
// file; members are built in declaration order, so rec, notes and errors exist before the file and
// manager that use them.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetMessageBoxProvider(&boxes); }
    void TearDown() override {
        manager.KILL();
        platform::SetMessageBoxProvider(nullptr);
    }
    // Adds records straight to the file, past the manager's numbering and checks.
    void AddIds(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) {
            rec.ID = id;
            rec.NAME = "n" + std::to_string(id);
            ASSERT_TRUE(file.Add());
        }
    }

    tables_test::ScratchFolder folder;
    test_support::ScriptedMessageBoxProvider boxes;
    ERRORCLASS errors;
    PEOPLE_RECORD rec{};
    tables::Memo notes{100};
    tables::TpsFile file{PEOPLE_DEF, &rec, {&notes}};
    PeopleManager manager{file, errors, true};
};

TEST_F(FileManagerTest, OpenCreatesAMissingFileAndCountsOpens) {
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    EXPECT_TRUE(std::filesystem::exists("PEOPLE.TPS"));
    EXPECT_EQ(manager.FILENAMEVALUE, "PEOPLE");
    // Opens are counted: after two opens the first CLOSE leaves the file open and only the second
    // closes it.
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    manager.CLOSE();
    EXPECT_TRUE(file.IsOpen());
    manager.CLOSE();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(boxes.Boxes().empty());
    // Opening binds the record's fields by name.
    const Binding* b = BOUND("peo:name");
    ASSERT_NE(b, nullptr);
    // The bound name field is 10 characters long.
    EXPECT_EQ(b->size, 10u);
}

TEST_F(FileManagerTest, WithoutTheCreateFlagAMissingFileIsAnOpenError) {
    PeopleManager plain(file, errors, false);
    // Without the create flag a missing file fails with Notify and a File Not Found box.
    EXPECT_EQ(plain.OPEN(), Level::Notify);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Error: (File Not Found) attempting to open the PEOPLE file.");
    plain.KILL();
}

TEST_F(FileManagerTest, NumbersStartAtOneAndFollowTheHighestNumber) {
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    ASSERT_EQ(manager.PRIMERECORD(), Level::Benign);
    EXPECT_EQ(+rec.ID, 1);
    ASSERT_EQ(manager.CANCELAUTOINC(), Level::Benign);
    EXPECT_EQ(file.Records(), 0);
    AddIds({1, 2, 7});
    // With 1, 2 and 7 stored the next number is 8, one past the highest, and the buffer is cleared
    // before it is set.
    ASSERT_EQ(manager.PRIMERECORD(), Level::Benign);
    EXPECT_EQ(+rec.ID, 8);
    EXPECT_EQ(rec.NAME.Value(), "");  // the buffer was cleared
}

TEST_F(FileManagerTest, TheNumberIsHeldUntilInsertWritesOverIt) {
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    AddIds({4});
    ASSERT_EQ(manager.PRIMERECORD(), Level::Benign);
    ASSERT_EQ(+rec.ID, 5);
    // PRIMERECORD wrote a held record with id 5, so the table holds it alongside 4 before any
    // INSERT.
    EXPECT_EQ(file.Records(), 2);  // held
    // Another station numbering meanwhile waits for the held number to be inserted, then gets 6.
    std::atomic<int32_t> other_number{0};
    std::thread other_station([&] {
        PEOPLE_RECORD other{};
        tables::Memo other_notes{100};
        tables::TpsFile other_file{PEOPLE_DEF, &other, {&other_notes}};
        ERRORCLASS other_errors;
        PeopleManager other_manager(other_file, other_errors, true);
        if (other_manager.OPEN() == Level::Benign && other_manager.PRIMERECORD() == Level::Benign) {
            other_number = other.ID;
        }
        other_manager.CLOSE();  // abandons its held record
        other_manager.KILL();
    });
    // Gives the other station time to start numbering and wait behind the held record.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    file.Set();
    ASSERT_TRUE(file.Next());  // reading elsewhere does not lose the held record
    // Next overwrote the buffer, so the held id and the values are set again before INSERT.
    rec.ID = 5;
    rec.NAME = "Held";
    notes = "kept";
    ASSERT_EQ(manager.INSERT(), Level::Benign);
    other_station.join();
    // The other station waited until 5 was inserted and then got 6; closing abandoned its held 6,
    // so two records remain.
    EXPECT_EQ(other_number.load(), 6);
    EXPECT_EQ(file.Records(), 2);
    rec.ID = 5;
    ASSERT_EQ(manager.FETCH(PEO_KeyId), Level::Benign);
    EXPECT_EQ(rec.NAME.Value(), "Held");
    EXPECT_EQ(notes.Value(), "kept");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FileManagerTest, ClosingAbandonsAHeldRecord) {
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    ASSERT_EQ(manager.PRIMERECORD(), Level::Benign);
    manager.CLOSE();
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.Records(), 0);
}

// A held record that can no longer be removed: the abandonment fails with the reason, not with
// an error cleared by the rollback that ends the numbering's transaction.
TEST_F(FileManagerTest, AnAbandonmentThatFailsKeepsItsReason) {
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    ASSERT_EQ(manager.PRIMERECORD(), Level::Benign);
    // Deleting the held record directly leaves the manager nothing to remove, so CANCELAUTOINC
    // must fail with Notify, keep the table error naming PEOPLE, drop the held state and leave no
    // transaction open.
    ASSERT_TRUE(file.Delete());  // the held record, taken away under the manager
    EXPECT_EQ(manager.CANCELAUTOINC(), Level::Notify);
    EXPECT_NE(tables::ErrorCode(), tables::NoError);
    EXPECT_EQ(tables::ErrorFile(), "PEOPLE");
    EXPECT_FALSE(manager.Held());
    EXPECT_FALSE(tables::InTransaction());
    EXPECT_EQ(file.Records(), 0);
}

TEST_F(FileManagerTest, ThreeFailedAddsAskWhetherToTryAgain) {
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    manager.CLOSE();
    // Reopened for reading only, so every attempt to write a numbered record is refused.
    manager.OPENMODE = tables::ReadOnlyDenyNone;
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    boxes.QueueAnswer(platform::IDYES);
    boxes.QueueAnswer(platform::IDNO);
    // The answers are used in order: Yes asks for another round of tries, No gives up, so two
    // boxes appear and nothing stays held.
    EXPECT_EQ(manager.PRIMERECORD(), Level::Notify);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].title, "Auto Increment Error");
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Attempts to automatically number this record have failed.\nFile: PEOPLE\nKey: "
              "PEO:KeyId\nError: Access Denied (the file is open for reading only).\nTry Again?");
    EXPECT_FALSE(manager.Held());
}

TEST_F(FileManagerTest, InsertValidatesFieldsAndMemosFirst) {
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    ASSERT_EQ(manager.PRIMERECORD(), Level::Benign);
    // The blank-name check fails first, and its box names PEO:name.
    EXPECT_EQ(manager.INSERT(), Level::Notify);  // blank name
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("PEO:name"), std::string::npos);
    rec.NAME = "Ann";
    notes = "bad";
    EXPECT_EQ(manager.INSERT(), Level::Notify);  // the memo's check runs too
    EXPECT_NE(boxes.Boxes()[1].text.find("PEO:notes"), std::string::npos);
    // TRYINSERT fails on the same memo check but adds no box, leaving the count at 2.
    EXPECT_EQ(manager.TRYINSERT(), Level::Notify);
    EXPECT_EQ(boxes.Boxes().size(), 2u);  // the TRY form shows nothing
    notes = "good";
    EXPECT_EQ(manager.INSERT(), Level::Benign);
    EXPECT_EQ(file.Records(), 1);
}

TEST_F(FileManagerTest, ADuplicateKeyNamesTheKey) {
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    AddIds({3});
    rec.ID = 3;
    rec.NAME = "Again";
    // The duplicate-id box names the key by the description given to ADDKEY.
    EXPECT_EQ(manager.INSERT(), Level::Notify);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Adding this record creates a duplicate entry for the key: PEO:KeyId");
}

TEST_F(FileManagerTest, EndOfSequenceAndMissingRecordsAreSilent) {
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    file.Set();
    // Running past the end and fetching a missing id both return Notify without any box.
    EXPECT_EQ(manager.NEXT(), Level::Notify);
    rec.ID = 42;
    EXPECT_EQ(manager.FETCH(PEO_KeyId), Level::Notify);
    EXPECT_TRUE(boxes.Boxes().empty());
    rec.NAME = "x";
    // With no record read there is nothing to change, and the failure does show a box.
    ASSERT_EQ(manager.UPDATE(), Level::Notify);  // nothing read: nothing to change
    EXPECT_EQ(boxes.Boxes().back().title, "Record was not updated");
}

TEST_F(FileManagerTest, AnOpenRefusedByALockSendsRecoverAndTriesAgain) {
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    manager.CLOSE();
    // An exclusive transaction held on the table file blocks the manager's open until the holder
    // is released.
    tables_test::SqliteLockHolder holder(folder.Path() / "PEOPLE.TPS", "BEGIN EXCLUSIVE;");
    ASSERT_TRUE(holder.Held());
    // The first attempt waits the driver's default second; the lock goes after 2.5 seconds,
    // which only the second attempt, waiting LOCKRECOVER (5) seconds, outlasts.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        holder.Release();
    });
    EXPECT_EQ(manager.OPEN(), Level::Benign);
    release.join();
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FileManagerTest, AnOpenStillRefusedTriesReadingOnlyWithMessage2) {
    ASSERT_EQ(manager.OPEN(), Level::Benign);
    manager.CLOSE();
    // With LOCKRECOVER at 1 and the lock never released, the retry also fails; the manager then
    // shows the read-only notice and a File Access Error box and returns Notify.
    manager.LOCKRECOVER = 1;
    tables_test::SqliteLockHolder holder(folder.Path() / "PEOPLE.TPS", "BEGIN EXCLUSIVE;");
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(manager.OPEN(), Level::Notify);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Could not get write access to PEOPLE so trying read-only.");
    EXPECT_EQ(boxes.Boxes()[1].title, "File Access Error");
}

}  // namespace
