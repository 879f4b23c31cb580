// Deleting through the relation managers: what a cascade removes, and that a failure anywhere
// leaves every table as it was.
#include <sqlite3.h>

#include <map>

#include "tests/dictionary/dictionary_fixture.h"

namespace {

// Customers 7 and 8, each with models, service lines, invoices and invoice lines.
class CascadeTest : public DictionaryTest {
protected:
    // Opens CUSTOMER with its related tables, which the Add helpers and Contents need, and builds
    // the data behind kAll; customer 9 gets no models or invoices.
    void SetUp() override {
        DictionaryTest::SetUp();
        RELATE_CUSTOMER->SETOPENRELATED();
        ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
        for (int32_t c : {7, 8, 9}) AddCustomer(c);
        AddModel(12, 7);
        AddModel(14, 7);
        AddModel(13, 8);
        // Models 12 and 14 belong to customer 7 and 13 to customer 8; model 12 has two service
        // lines.
        for (int32_t m : {12, 12, 14, 13}) AddService(m);
        AddInvoice(100, 7);
        AddInvoice(101, 7);
        AddInvoice(102, 8);
        // Invoices 100 and 101 belong to customer 7 and 102 to customer 8; with lines added in
        // this order, the third ITEMS record written is invoice 101's line, which the
        // broken-record test relies on.
        for (int64_t i : {100, 100, 101, 102}) AddItem(i);
    }
    void TearDown() override {
        RELATE_CUSTOMER->CLOSE();
        for (const char* name :
             {"CUSTOMER.TPS", "INVOICE.TPS", "ITEMS.TPS", "INVOICEM.TPS", "BILLEDSE.TPS"}) {
            // Every test, including those whose delete is undone, must leave each table file
            // passing the integrity check.
            EXPECT_EQ(tables_test::IntegrityCheck(folder.Path() / name), "ok") << name;
        }
        DictionaryTest::TearDown();
    }

    static void AddCustomer(int32_t n) {
        CUSTOMER.Clear();
        CUS.CUSNUM = n;
        CUS.COMPANY = "Company " + std::to_string(n);
        ASSERT_TRUE(CUSTOMER.Add());
    }
    static void AddModel(int64_t n, int32_t customer) {
        INVOICEMDL.Clear();
        MDL.MDLNUM.SetScaled(n);
        MDL.CUSNUM = customer;
        ASSERT_TRUE(INVOICEMDL.Add());
    }
    // A service line is tied to its model by INVSERNUM, the value Contents lists for
    // BILLEDSERVICE.
    static void AddService(int32_t model) {
        BILLEDSERVICE.Clear();
        BSE.INVSERNUM = model;
        BSE.QUANTITY = 1;
        ASSERT_TRUE(BILLEDSERVICE.Add());
    }
    static void AddInvoice(int64_t n, int32_t customer) {
        INVOICE.Clear();
        INV.INV_NUM.SetScaled(n);
        INV.CUSNUM = customer;
        ASSERT_TRUE(INVOICE.Add());
    }
    static void AddItem(int64_t invoice) {
        ITEMS.Clear();
        ITE.INV_NUMBER.SetScaled(invoice);
        ASSERT_TRUE(ITEMS.Add());
    }

    // What each table holds, as "customer numbers | models | service lines' models | invoices |
    // lines' invoices", each in file order.
    static std::string Contents() {
        std::string s;
        CUSTOMER.Set();
        while (CUSTOMER.Next()) s += std::to_string(CUS.CUSNUM) + " ";
        s += "| ";
        INVOICEMDL.Set();
        while (INVOICEMDL.Next()) s += std::to_string(MDL.MDLNUM.Scaled()) + " ";
        s += "| ";
        BILLEDSERVICE.Set();
        while (BILLEDSERVICE.Next()) s += std::to_string(BSE.INVSERNUM) + " ";
        s += "| ";
        INVOICE.Set();
        while (INVOICE.Next()) s += std::to_string(INV.INV_NUM.Scaled()) + " ";
        s += "| ";
        ITEMS.Set();
        while (ITEMS.Next()) s += std::to_string(ITE.INV_NUMBER.Scaled()) + " ";
        return s;
    }

    // Positions CUS on customer n through the customer-number key, the record a following
    // RELATE_CUSTOMER DELETE or UPDATE acts on.
    static void ReadCustomer(int32_t n) {
        CUS.CUSNUM = n;
        ASSERT_EQ(ACCESS_CUSTOMER->FETCH(CUS_Keycusnum), Level::Benign);
    }

    const std::string kAll = "7 8 9 | 12 14 13 | 12 12 14 13 | 100 101 102 | 100 100 101 102 ";
};

TEST_F(CascadeTest, DeletingACustomerRemovesExactlyWhatItOwns) {
    ASSERT_EQ(Contents(), kAll);
    ReadCustomer(7);
    ASSERT_EQ(RELATE_CUSTOMER->DELETE(false), Level::Benign);
    // Customer 7 takes models 12 and 14 with their three service lines and invoices 100 and 101
    // with their three lines; customer 8's records and customer 9 stay, and no box is shown.
    EXPECT_EQ(Contents(), "8 9 | 13 | 13 | 102 | 102 ");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(CascadeTest, ACustomerWithoutModelsOrInvoicesIsDeletedAlone) {
    ReadCustomer(9);
    ASSERT_EQ(RELATE_CUSTOMER->DELETE(false), Level::Benign);
    EXPECT_EQ(Contents(), "7 8 | 12 14 13 | 12 12 14 13 | 100 101 102 | 100 100 101 102 ");
}

TEST_F(CascadeTest, DeletingAModelRemovesItsServiceLinesOnly) {
    MDL.MDLNUM.SetScaled(12);
    ASSERT_EQ(ACCESS_INVOICEMDL->FETCH(mdl_Keymdlnum), Level::Benign);
    ASSERT_EQ(RELATE_INVOICEMDL->DELETE(false), Level::Benign);
    // Only model 12 and its two service lines go; its customer 7 and the invoices are untouched.
    EXPECT_EQ(Contents(), "7 8 9 | 14 13 | 14 13 | 100 101 102 | 100 100 101 102 ");
}

TEST_F(CascadeTest, DeletingAnInvoiceNeverTouchesItsCustomer) {
    INV.CUSNUM = 7;
    ASSERT_EQ(ACCESS_INVOICE->FETCH(INV_Keycusnum), Level::Benign);
    ASSERT_EQ(INV.INV_NUM.Scaled(), 100);
    ASSERT_EQ(RELATE_INVOICE->DELETE(false), Level::Benign);
    // The lookup on the customer key finds invoice 100 first; only it and its two lines go.
    EXPECT_EQ(Contents(), "7 8 9 | 12 14 13 | 12 12 14 13 | 101 102 | 101 102 ");
}

TEST_F(CascadeTest, ChangingACustomerNumberLeavesItsRecordsAlone) {
    ReadCustomer(8);
    CUS.CUSNUM = 80;
    CUS.ACTIVE = "Yes";
    CUS.STATTYPE = "Paper";
    ASSERT_EQ(RELATE_CUSTOMER->UPDATE(), Level::Benign);
    // The number changes from 8 to 80 in place, and model 13 and invoice 102 stay where they were.
    EXPECT_EQ(Contents(), "7 80 9 | 12 14 13 | 12 12 14 13 | 100 101 102 | 100 100 101 102 ");
}

TEST_F(CascadeTest, TheUserConfirmsFirstWhenAsked) {
    ReadCustomer(7);
    // The IDNO answer makes the delete return Cancel with one "Confirm Delete" box and nothing
    // removed; IDYES then lets the same cascade go through.
    boxes.QueueAnswer(platform::IDNO);
    EXPECT_EQ(RELATE_CUSTOMER->DELETE(true), Level::Cancel);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, "Confirm Delete");
    EXPECT_EQ(Contents(), kAll);
    ReadCustomer(7);
    boxes.QueueAnswer(platform::IDYES);
    EXPECT_EQ(RELATE_CUSTOMER->DELETE(true), Level::Benign);
    EXPECT_EQ(Contents(), "8 9 | 13 | 13 | 102 | 102 ");
}

TEST_F(CascadeTest, ABrokenRecordInTheMiddleOfTheCascadeUndoesEverything) {
    // The line of invoice 101 is read after the models, their service lines, invoice 100 and its
    // lines are already deleted.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder.Path() / "ITEMS.TPS").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE records SET rec = x'00' WHERE id = 3", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    ReadCustomer(7);
    boxes.QueueAnswer(platform::IDNO);
    // The failure shows a "Record Delete Error" box, answered IDNO, and the delete returns Notify
    // with every table rolled back to its state before the delete.
    EXPECT_EQ(RELATE_CUSTOMER->DELETE(false), Level::Notify);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, "Record Delete Error");
    // Reading the lines stops at the broken one.
    EXPECT_EQ(Contents(), "7 8 9 | 12 14 13 | 12 12 14 13 | 100 101 102 | 100 100 ");
}

TEST_F(CascadeTest, AReaderHoldingAChildTablePastTheTimeOutUndoesEverythingAndMayBeRetried) {
    // A read transaction that has run a SELECT keeps the cascade's write on ITEMS from going
    // through before the time-out.
    tables_test::SqliteLockHolder reader(folder.Path() / "ITEMS.TPS",
                                         "BEGIN; SELECT count(*) FROM records;");
    ASSERT_TRUE(reader.Held());
    ReadCustomer(7);
    boxes.QueueAnswer(platform::IDNO);
    EXPECT_EQ(RELATE_CUSTOMER->DELETE(false), Level::Notify);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, "Record Delete Error");
    // Nothing is deleted from any table, not only from ITEMS.
    EXPECT_EQ(Contents(), kAll);
    // Once the other program lets go, trying again deletes.
    reader.Release();
    boxes.Clear();
    ReadCustomer(7);
    EXPECT_EQ(RELATE_CUSTOMER->DELETE(false), Level::Benign);
    EXPECT_EQ(Contents(), "8 9 | 13 | 13 | 102 | 102 ");
}

TEST_F(CascadeTest, ATransactionThatCannotBeFramedDeletesNothing) {
    // BEGIN IMMEDIATE takes the write lock of INVOICE.TPS, so framing the transaction over the
    // cascade's files fails before any delete.
    tables_test::SqliteLockHolder writer(folder.Path() / "INVOICE.TPS", "BEGIN IMMEDIATE;");
    ASSERT_TRUE(writer.Held());
    ReadCustomer(7);
    EXPECT_EQ(RELATE_CUSTOMER->DELETE(false), Level::Notify);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].title, "Transaction cancelled");
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Error: (Access Denied (database is locked)) attempting to frame the transaction on "
              "INVOICE.");
    writer.Release();
    EXPECT_EQ(Contents(), kAll);
}

TEST_F(CascadeTest, ClosedTablesOfTheCascadeAreOpenedForTheDelete) {
    // Reopening without related tables leaves ITEMS and the other children closed.
    RELATE_CUSTOMER->CLOSE();
    RELATE_CUSTOMER->SETOPENRELATED(false);
    ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);  // this time without its related tables
    ASSERT_FALSE(ITEMS.IsOpen());
    ReadCustomer(7);
    ASSERT_EQ(RELATE_CUSTOMER->DELETE(false), Level::Benign);
    // The delete opens the closed children for itself and closes them again afterwards.
    EXPECT_FALSE(ITEMS.IsOpen());
    RELATE_CUSTOMER->CLOSE();
    RELATE_CUSTOMER->SETOPENRELATED();
    // Contents reads every table, so CUSTOMER is reopened with its related tables first.
    ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
    EXPECT_EQ(Contents(), "8 9 | 13 | 13 | 102 | 102 ");
}

}  // namespace
