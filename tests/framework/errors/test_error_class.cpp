// The error handler: message texts with their placeholders, kinds, and per-thread values.
#include <gtest/gtest.h>

#include <thread>

#include "framework/errors/error_class.h"
#include "platform/message_box.h"
#include "tables/table_errors.h"
#include "tests/support/scripted_message_boxes.h"

namespace {

// Each test gets a fresh error handler started on GLOBALERRORSTATUS and routes message boxes to
// the scripted provider, which records every box shown and returns queued answers; TearDown
// detaches it again.
class ErrorClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        errors.INIT(GLOBALERRORSTATUS);
        platform::SetMessageBoxProvider(&boxes);
    }
    void TearDown() override { platform::SetMessageBoxProvider(nullptr); }

    ERRORCLASS errors;
    test_support::ScriptedMessageBoxProvider boxes;
};

TEST_F(ErrorClassTest, PlaceholdersAreFilledAndBarsBreakLines) {
    // The file, key and field set here, with the table error below, fill the placeholders; the
    // table error reads "Access Denied (database is locked)" in every message.
    errors.SETFILE("CUSTOMER");
    errors.SETKEY("CUS:Keycusnum");
    errors.SETFIELD("CUS:active");
    tables::SetError(tables::AccessDeniedErr, "CUSTOMER", "database is locked");
    struct Case {
        int id;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {Msg::AutoIncFailed, "Auto Increment Error",
         "Attempts to automatically number this record have failed.\nFile: CUSTOMER\nKey: "
         "CUS:Keycusnum\nError: Access Denied (database is locked).\nTry Again?"},
        {Msg::CreateFailed, "File Creation Error",
         "Error: (Access Denied (database is locked)) creating CUSTOMER."},
        {Msg::LogoutFailed, "Transaction cancelled",
         "Error: (Access Denied (database is locked)) attempting to frame the transaction on "
         "CUSTOMER."},
        {Msg::RetrievalError, "Record Retrieval Error",
         "Error: (Access Denied (database is locked)) attempting to access a record from the "
         "CUSTOMER "
         "file.  Returning to previous window."},
        {Msg::PutFailed, "Record was not updated",
         "An error (Access Denied (database is locked)) was experienced when making changes to the "
         "CUSTOMER file."},
        {Msg::ConfirmDelete, "Confirm Delete",
         "Are you sure you want to delete the highlighted record?"},
        {Msg::ProcessNoRecords, "No Records", "There are no records available to process."},
    };
    // CreateFailed is a fatal message; an empty fatal action keeps the test process alive so its
    // box can be checked.
    errors.SetFatalAction([] {});
    for (const Case& c : cases) {
        boxes.Clear();
        errors.THROW(c.id);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].title, c.title);
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    }
    boxes.Clear();
    // THROWMESSAGE supplies the text for the message's own placeholder, here the list of allowed
    // values.
    errors.THROWMESSAGE(Msg::FieldNotInList, "'Yes','No'");
    EXPECT_EQ(boxes.Boxes()[0].text, "The value of CUS:active must be in the list : 'Yes','No'.");
    // Text put in for a placeholder is not searched again.
    errors.SETFIELD("%Message");
    errors.THROWMESSAGE(Msg::FieldOutOfRange, "1");
    // Index 1, because the box from the list message is still recorded.
    EXPECT_EQ(boxes.Boxes()[1].text, "The value of %Message must be higher than 1.");
}

// The message's kind decides the box: an OK box gives Notify, a yes/no box gives Benign on Yes and
// Cancel on No, and a fatal message shows the hand icon, runs the fatal action and gives Fatal.
TEST_F(ErrorClassTest, KindsDecideTheBoxAndTheResult) {
    EXPECT_EQ(errors.THROW(Msg::AccessDenied), Level::Notify);
    EXPECT_EQ(boxes.Boxes()[0].style & platform::MB_TYPEMASK, platform::MB_OK);
    boxes.QueueAnswer(platform::IDYES);
    EXPECT_EQ(errors.THROW(Msg::DeleteFailed), Level::Benign);
    boxes.QueueAnswer(platform::IDNO);
    EXPECT_EQ(errors.THROW(Msg::DeleteFailed), Level::Cancel);
    EXPECT_EQ(boxes.Boxes()[1].style & platform::MB_TYPEMASK, platform::MB_YESNO);
    bool ended = false;
    errors.SetFatalAction([&] { ended = true; });
    EXPECT_EQ(errors.THROW(Msg::CreateFailed), Level::Fatal);
    EXPECT_TRUE(ended);
    // The fourth box, after the access-denied box and the two delete questions.
    EXPECT_EQ(boxes.Boxes()[3].style & platform::MB_ICONHAND, platform::MB_ICONHAND);
    EXPECT_EQ(errors.GETLASTID(), Msg::CreateFailed);
}

// Without a fatal action of its own a fatal message ends the process with exit code 3, so
// EXPECT_EXIT runs it in a child process.
TEST_F(ErrorClassTest, FatalMessagesEndTheProgram) {
    EXPECT_EXIT(
        {
            errors.SETFILE("CUSTOMER");
            errors.THROW(Msg::CreateFailed);
        },
        ::testing::ExitedWithCode(3), "");
}

// The same handler is shared by both threads, yet the procedure name and field set by the other
// thread are seen only there, and this thread's values stay unchanged.
TEST_F(ErrorClassTest, EachThreadKeepsItsOwnValues) {
    errors.SETPROCEDURENAME("browsecust");
    errors.SETFIELD("CUS:active");
    std::string other_field = "unset";
    std::string other_procedure = "unset";
    std::thread t([&] {
        errors.SETPROCEDURENAME("import");
        errors.SETFIELD("bse:quantity");
        other_field = errors.SUBSSTRING(Msg::FieldNotInList);
        other_procedure = errors.GETPROCEDURENAME();
    });
    t.join();
    EXPECT_EQ(other_procedure, "import");
    EXPECT_NE(other_field.find("bse:quantity"), std::string::npos);
    EXPECT_EQ(errors.GETPROCEDURENAME(), "browsecust");
    EXPECT_NE(errors.SUBSSTRING(Msg::FieldNotInList).find("CUS:active"), std::string::npos);
}

}  // namespace
