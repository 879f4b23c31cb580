// The dictionary's tables and managers: file names, per-thread set-up, checks and numbering.
#include <thread>

#include "framework/files/bindings.h"
#include "tables/table_errors.h"
#include "tests/dictionary/dictionary_fixture.h"

namespace {

// Setting SETOPENRELATED before opening the customer makes that one open also create the invoice,
// item, model and service tables; the loop below expects each missing file under a name cut to
// eight characters before its extension, so INVOICEMDL becomes INVOICEM.TPS and BILLEDSERVICE
// becomes BILLEDSE.TPS.
TEST_F(DictionaryTest, OpeningCreatesEveryMissingFileUnderItsCutName) {
    RELATE_CUSTOMER->SETOPENRELATED();
    ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
    ASSERT_EQ(RELATE_CONFIG->OPEN(), Level::Benign);
    ASSERT_EQ(RELATE_DOS->OPEN(), Level::Benign);
    for (const char* name : {"CUSTOMER.TPS", "INVOICE.TPS", "ITEMS.TPS", "INVOICEM.TPS",
                             "BILLEDSE.TPS", "CONFIG.TPS", "dostext.txt"}) {
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / name)) << name;
    }
    // Creating missing files is expected to show no message box at all.
    EXPECT_TRUE(boxes.Boxes().empty());
    RELATE_DOS->CLOSE();
    RELATE_CONFIG->CLOSE();
    RELATE_CUSTOMER->CLOSE();
    // BILLEDSERVICE was opened only through the customer's related open, so its being closed shows
    // that closing the customer also undoes the related opens.
    EXPECT_FALSE(CUSTOMER.IsOpen());
    EXPECT_FALSE(BILLEDSERVICE.IsOpen());
}

// The managers are per thread: another thread sees null until it calls DCTINIT, then gets a
// manager of its own, and DCTKILL nulls every pointer for the calling thread only.
TEST_F(DictionaryTest, ManagersExistPerThreadFromDctinitToDctkill) {
    ASSERT_NE(ACCESS_CONFIG, nullptr);
    ASSERT_NE(RELATE_CONFIG, nullptr);
    // HIDDEN_ACCESS_CUSTOMER holds the object that ACCESS_CUSTOMER points at, and both must be
    // null after DCTKILL.
    EXPECT_EQ(ACCESS_CUSTOMER, HIDDEN_ACCESS_CUSTOMER.get());
    EXPECT_TRUE(ACCESS_CUSTOMER->Keys().empty());  // nothing registered before the first use
    FILEMANAGER* seen_by_other = ACCESS_CONFIG;
    FILEMANAGER* other_own = nullptr;
    std::thread([&] {
        // Read before DCTINIT, so it records what a fresh thread sees: null.
        seen_by_other = ACCESS_CONFIG;
        DCTINIT();
        other_own = ACCESS_CONFIG;
        DCTKILL();
    }).join();
    EXPECT_EQ(seen_by_other, nullptr);
    EXPECT_NE(other_own, nullptr);
    EXPECT_NE(other_own, ACCESS_CONFIG);
    // Kills this thread's managers so the loops below can check that every access and relate
    // pointer is null afterwards.
    DCTKILL();
    for (FILEMANAGER* fm : {ACCESS_CUSTOMER, ACCESS_INVOICE, ACCESS_ITEMS, ACCESS_INVOICEMDL,
                            ACCESS_BILLEDSERVICE, ACCESS_CONFIG, ACCESS_DOS}) {
        EXPECT_EQ(fm, nullptr);
    }
    for (RELATIONMANAGER* rm : {RELATE_CUSTOMER, RELATE_INVOICE, RELATE_ITEMS, RELATE_INVOICEMDL,
                                RELATE_BILLEDSERVICE, RELATE_CONFIG, RELATE_DOS}) {
        EXPECT_EQ(rm, nullptr);
    }
    EXPECT_EQ(HIDDEN_ACCESS_CUSTOMER, nullptr);
    DCTINIT();  // for TearDown
}

// USEFILE is called twice, yet five keys are expected, not ten, so the key registration runs only
// on the first use.
TEST_F(DictionaryTest, TheFirstUseRegistersKeysOnceWithTheirDescriptions) {
    ACCESS_CUSTOMER->USEFILE(USE_INITIALIZE);
    ACCESS_CUSTOMER->USEFILE(USE_USE);
    const auto& keys = ACCESS_CUSTOMER->Keys();
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].description, "CUS:Keycusnum");
    // Only the customer-number key numbers records automatically; the last-name key at index 4
    // does not.
    EXPECT_TRUE(keys[0].autoinc);
    EXPECT_EQ(keys[4].description, "CUS:Keylname");
    EXPECT_FALSE(keys[4].autoinc);
    EXPECT_EQ(ACCESS_CUSTOMER->LOCKRECOVER, 10);
    EXPECT_EQ(ACCESS_CUSTOMER->CREATE, 1);
    EXPECT_EQ(ACCESS_CUSTOMER->FILENAMEVALUE, "CUSTOMER");
    ACCESS_INVOICEMDL->USEFILE(USE_USE);
    EXPECT_TRUE(ACCESS_INVOICEMDL->Keys()[0].autoinc);
    // Each manager registers its keys on its own first USEFILE, so the invoice's list stays empty
    // until it is used just below and then holds seven.
    EXPECT_EQ(ACCESS_INVOICE->Keys().size(), 0u);  // not used yet
    ACCESS_INVOICE->USEFILE(USE_USE);
    EXPECT_EQ(ACCESS_INVOICE->Keys().size(), 7u);
}

TEST_F(DictionaryTest, OpeningBindsTheMemosUnderTheirNames) {
    ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
    // BOUND finds a binding by its name; the notes memo is bound to CUS_CUSNOTES with its size of
    // 50000.
    const Binding* notes = BOUND("CUS:cusnotes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->memo, &CUS_CUSNOTES);
    EXPECT_EQ(notes->size, 50000u);
    ASSERT_NE(BOUND("CUS:COMPANY"), nullptr);
    RELATE_CUSTOMER->CLOSE();
}

// One row of the field-check table: the field number given to the check, the value to set, whether
// it should pass, and the box expected when it fails.
struct CheckCase {
    const char* name;
    // The manager is fetched through a function when the case runs, because the ACCESS_ pointers
    // belong to each thread and exist only between DCTINIT and DCTKILL.
    FILEMANAGER* (*manager)();
    uint32_t id;
    void (*set)();
    bool passes;
    const char* box_title;
    const char* box_text;
};

// These accessors return the calling thread's current manager for the rows of kChecks.
FILEMANAGER* Customer() {
    return ACCESS_CUSTOMER;
}
FILEMANAGER* Invoice() {
    return ACCESS_INVOICE;
}
FILEMANAGER* Model() {
    return ACCESS_INVOICEMDL;
}
FILEMANAGER* Service() {
    return ACCESS_BILLEDSERVICE;
}
FILEMANAGER* Items() {
    return ACCESS_ITEMS;
}

// The list checks compare whole values and letter case, so "Yes" and "No" pass while "yes", " Ye",
// an empty value and "Month" fail; field 12 has no check, so even "bad" passes there, and quantity
// 1 passes while 0 and -3 fail with the range message.
const CheckCase kChecks[] = {
    {"Yes with trailing blanks", Customer, 11, [] { CUS.ACTIVE = "Yes"; }, true, "", ""},
    {"No", Customer, 11, [] { CUS.ACTIVE = "No"; }, true, "", ""},
    {"yes in lower case", Customer, 11, [] { CUS.ACTIVE = "yes"; }, false, "Value Error",
     "The value of CUS:active must be in the list : 'Yes','No'."},
    {"leading blank", Customer, 11, [] { CUS.ACTIVE = " Ye"; }, false, "Value Error",
     "The value of CUS:active must be in the list : 'Yes','No'."},
    {"empty", Customer, 11, [] { CUS.ACTIVE = ""; }, false, "Value Error",
     "The value of CUS:active must be in the list : 'Yes','No'."},
    {"statement type", Customer, 23, [] { CUS.STATTYPE = "Both"; }, true, "", ""},
    {"statement type unknown", Customer, 23, [] { CUS.STATTYPE = "Fax"; }, false, "Value Error",
     "The value of CUS:stattype must be in the list : 'Paper','EMail','Both'."},
    {"number without a check", Customer, 12, [] { CUS.ACTIVE = "bad"; }, true, "", ""},
    {"paid Quote", Invoice, 17, [] { INV.PAID = "Quote"; }, true, "", ""},
    {"paid maybe", Invoice, 17, [] { INV.PAID = "Maybe"; }, false, "Value Error",
     "The value of INV:paid must be in the list : 'No','Yes','Quote'."},
    {"Monthly", Model, 8, [] { MDL.REOCC = "Monthly"; }, true, "", ""},
    {"Month is only a part", Model, 8, [] { MDL.REOCC = "Month"; }, false, "Value Error",
     "The value of mdl:reocc must be in the list : "
     "'Weekly','Monthly','Quarterly','Biannual','Annual'."},
    {"quantity 1", Service, 4, [] { BSE.QUANTITY = 1; }, true, "", ""},
    {"quantity 0", Service, 4, [] { BSE.QUANTITY = 0; }, false, "Range Error",
     "The value of bse:quantity must be higher than 1."},
    {"quantity -3", Service, 4, [] { BSE.QUANTITY = -3; }, false, "Range Error",
     "The value of bse:quantity must be higher than 1."},
    {"items have no checks", Items, 4, [] {}, true, "", ""},
};

TEST_F(DictionaryTest, FieldChecksWithAndWithoutMessages) {
    for (const CheckCase& c : kChecks) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that a failing case's box is always at index 0.
        boxes.Clear();
        c.set();
        // Notify is the failing result; the TRY form must return it without showing anything.
        EXPECT_EQ(c.manager()->TRYVALIDATEFIELD(c.id), c.passes ? Level::Benign : Level::Notify);
        EXPECT_TRUE(boxes.Boxes().empty());
        // The plain form returns the same result and also shows exactly one box when the value
        // fails.
        EXPECT_EQ(c.manager()->VALIDATEFIELD(c.id), c.passes ? Level::Benign : Level::Notify);
        if (c.passes) {
            EXPECT_TRUE(boxes.Boxes().empty());
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].title, c.box_title);
            EXPECT_EQ(boxes.Boxes()[0].text, c.box_text);
        }
    }
}

// An empty table numbers from 1, CANCELAUTOINC gives the held number up, and after 1, 2 and 7 are
// added directly the next number is 8, one past the highest, not the gap at 3.
TEST_F(DictionaryTest, NewRecordsArePreparedWithDefaultsAndNumbers) {
    RELATE_CUSTOMER->SETOPENRELATED();
    ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
    ASSERT_EQ(ACCESS_CUSTOMER->PRIMERECORD(), Level::Benign);
    EXPECT_EQ(+CUS.CUSNUM, 1);
    ASSERT_EQ(ACCESS_CUSTOMER->CANCELAUTOINC(), Level::Benign);
    for (int32_t n : {1, 2, 7}) {
        CUSTOMER.Clear();
        CUS.CUSNUM = n;
        ASSERT_TRUE(CUSTOMER.Add());
    }
    ASSERT_EQ(ACCESS_CUSTOMER->PRIMERECORD(), Level::Benign);
    EXPECT_EQ(+CUS.CUSNUM, 8);
    CUS.COMPANY = "Acme Tools";
    CUS.ACTIVE = "Yes";
    CUS.STATTYPE = "Both";
    CUS_CUSNOTES = "first notes";
    ASSERT_EQ(ACCESS_CUSTOMER->INSERT(), Level::Benign);
    // Four customers: the direct 1, 2 and 7 plus the inserted 8.
    EXPECT_EQ(CUSTOMER.Records(), 4);
    // The customer's statement type is checked when it is written.
    ASSERT_EQ(ACCESS_CUSTOMER->PRIMERECORD(), Level::Benign);
    CUS.ACTIVE = "Yes";
    CUS.STATTYPE = "Fax";
    // INSERT checks the statement type and refuses "Fax" with a Value Error box; the held number
    // remains and must be given up with CANCELAUTOINC so the count returns to 4.
    EXPECT_EQ(ACCESS_CUSTOMER->INSERT(), Level::Notify);
    EXPECT_EQ(boxes.Boxes().back().title, "Value Error");
    ACCESS_CUSTOMER->CANCELAUTOINC();
    EXPECT_EQ(CUSTOMER.Records(), 4);

    ASSERT_EQ(ACCESS_BILLEDSERVICE->PRIMERECORD(), Level::Benign);
    // A new service line starts with the default quantity of 1.
    EXPECT_EQ(+BSE.QUANTITY, 1);
    ASSERT_EQ(ACCESS_INVOICEMDL->PRIMERECORD(), Level::Benign);
    EXPECT_EQ(MDL.MDLNUM.Scaled(), 1);
    ASSERT_EQ(ACCESS_INVOICEMDL->PRIMERECORD(), Level::Benign);  // abandons the first
    // The first held model record was abandoned, leaving the table empty, so the new number is 1
    // again.
    EXPECT_EQ(MDL.MDLNUM.Scaled(), 1);
    RELATE_CUSTOMER->CLOSE();
    // The only box expected is the Value Error from the refused "Fax".
    EXPECT_TRUE(boxes.Boxes().size() == 1u);
}

TEST_F(DictionaryTest, DecimalFieldsHoldTheirDigitCounts) {
    // Set returns false when a value has more digits than the field holds: five for ZIP, eleven
    // for PHONE, seventeen for the scaled invoice numbers and three for QUANITY.
    EXPECT_TRUE(CUS.ZIP.Set(99999));
    EXPECT_FALSE(CUS.ZIP.Set(100000));
    EXPECT_TRUE(CON.PHONE.Set(99999999999.0));
    EXPECT_FALSE(CON.PHONE.Set(999999999999.0));
    EXPECT_TRUE(INV.INV_NUM.SetScaled(99999999999999999));
    EXPECT_FALSE(ITE.INV_NUMBER.SetScaled(100000000000000000));
    EXPECT_TRUE(ITE.QUANITY.Set(999));
    EXPECT_FALSE(ITE.QUANITY.Set(1000));
    CON.GSERVER = std::string(200, 's');
    // A text longer than the field is cut to its 127 characters.
    EXPECT_EQ(CON.GSERVER.Value().size(), 127u);
}

// The three invoices rise in number (100 to 102) and invoice day (10 to 12) and fall in due month
// (3 to 1) and resend year (2030 to 2028); each descending key's first NEXT must give the highest
// value, and for PAID that is "Yes", above "Quote" and "No".
TEST_F(DictionaryTest, DescendingInvoiceKeysStartWithTheHighestValue) {
    ASSERT_EQ(RELATE_INVOICE->OPEN(), Level::Benign);
    const char* paid[] = {"No", "Yes", "Quote"};
    for (int i = 0; i < 3; ++i) {
        INVOICE.Clear();
        INV.CUSNUM = 1;
        INV.INV_NUM.SetScaled(100 + i);
        INV.DUEDATE.Set(1, static_cast<unsigned>(3 - i), 2024);
        INV.INVDATE.Set(static_cast<unsigned>(10 + i), 1, 2024);
        INV.RESEND.Set(1, 1, static_cast<unsigned>(2030 - i));
        INV.PAID = paid[i];
        ASSERT_TRUE(INVOICE.Add());
    }
    INVOICE.Set(INV_Keyinv_num);
    ASSERT_EQ(ACCESS_INVOICE->NEXT(), Level::Benign);
    EXPECT_EQ(INV.INV_NUM.Scaled(), 102);
    INVOICE.Set(INV_Keyduedate);
    ASSERT_EQ(ACCESS_INVOICE->NEXT(), Level::Benign);
    EXPECT_EQ(INV.DUEDATE.month, 3);
    INVOICE.Set(INV_Keypaid);
    ASSERT_EQ(ACCESS_INVOICE->NEXT(), Level::Benign);
    EXPECT_EQ(INV.PAID.Value(), "Yes");
    INVOICE.Set(INV_Keyinvdate);
    ASSERT_EQ(ACCESS_INVOICE->NEXT(), Level::Benign);
    EXPECT_EQ(INV.INVDATE.day, 12);
    INVOICE.Set(INV_Keyresend);
    ASSERT_EQ(ACCESS_INVOICE->NEXT(), Level::Benign);
    EXPECT_EQ(INV.RESEND.Year(), 2030);
    RELATE_INVOICE->CLOSE();
}

// Every key component set to the same non-blank value twice: only the unique keys (customer
// number, model number, configuration name) refuse the second record, and the configuration
// name ignores letter case.
struct UniqueCase {
    const char* name;
    // Returns the table the case adds to.
    tables::File* (*file)();
    void (*fill)();
    int unique_key;  // index of the key that refuses the copy, -1 for none
    // Set only for a key that ignores letter case: changes the unique value to another case, which
    // must still be refused.
    void (*same_in_other_case)();
    // Changes only the unique key's value, so the third add differs from the first in that key
    // alone.
    void (*new_unique_value)();
};

// The customer case fills company, ZIP, phone and last name as well, so those non-unique keys see
// a repeated value and must still accept it; the invoice, item and service cases have no unique
// key and expect both copies stored.
const UniqueCase kUnique[] = {
    {"customer", []() -> tables::File* { return &CUSTOMER; },
     [] {
         CUS.CUSNUM = 5;
         CUS.COMPANY = "Acme";
         CUS.ZIP.Set(12345);
         CUS.PHONE = "555 0101";
         CUS.LNAME = "Smith";
     },
     CUS_Keycusnum.index, nullptr, [] { CUS.CUSNUM = 6; }},
    {"invoice", []() -> tables::File* { return &INVOICE; },
     [] {
         INV.CUSNUM = 5;
         INV.INVSERNUM = 3;
         INV.INV_NUM.SetScaled(100);
         INV.INVDATE.Set(1, 2, 2024);
         INV.DUEDATE.Set(1, 3, 2024);
         INV.RESEND.Set(1, 4, 2024);
         INV.PAID = "No";
     },
     -1, nullptr, nullptr},
    {"items", []() -> tables::File* { return &ITEMS; },
     [] {
         ITE.INV_NUMBER.SetScaled(100);
         ITE.INVSERNUM = 3;
     },
     -1, nullptr, nullptr},
    {"model", []() -> tables::File* { return &INVOICEMDL; },
     [] {
         MDL.MDLNUM.SetScaled(4);
         MDL.CUSNUM = 5;
     },
     mdl_Keymdlnum.index, nullptr, [] { MDL.MDLNUM.SetScaled(9); }},
    {"service line", []() -> tables::File* { return &BILLEDSERVICE; },
     [] {
         BSE.CUSNUM = 5;
         BSE.INVSERNUM = 4;
     },
     -1, nullptr, nullptr},
    {"configuration", []() -> tables::File* { return &CONFIG; }, [] { CON.NAME = "Acme"; },
     CON_Keyname.index, [] { CON.NAME = "ACME"; }, [] { CON.NAME = "Other"; }},
};

TEST_F(DictionaryTest, OnlyTheUniqueKeysRefuseASecondEqualRecord) {
    // The customer's related open covers the invoice, item, model and service tables; the
    // configuration table is opened on its own.
    RELATE_CUSTOMER->SETOPENRELATED();
    ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
    ASSERT_EQ(RELATE_CONFIG->OPEN(), Level::Benign);
    for (const UniqueCase& c : kUnique) {
        SCOPED_TRACE(c.name);
        tables::File& file = *c.file();
        // Clearing first leaves every field the case does not fill blank.
        file.Clear();
        c.fill();
        ASSERT_TRUE(file.Add());
        const bool second = file.Add();
        if (c.unique_key < 0) {
            EXPECT_TRUE(second);
            EXPECT_EQ(file.Records(), 2);
            continue;
        }
        EXPECT_FALSE(second);
        // A refused add reports a duplicate key and the index of the key that refused it, which
        // must match the case's unique key.
        EXPECT_EQ(tables::ErrorCode(), tables::DupKeyErr);
        EXPECT_EQ(tables::DuplicateKeyIndex(), c.unique_key);
        if (c.same_in_other_case) {
            c.same_in_other_case();
            EXPECT_FALSE(file.Add());
            EXPECT_EQ(tables::ErrorCode(), tables::DupKeyErr);
        }
        c.new_unique_value();  // every other key keeps the same value
        EXPECT_TRUE(file.Add());
        // Two records: the first and the one with the new value, since the refused adds wrote
        // nothing.
        EXPECT_EQ(file.Records(), 2);
    }
    RELATE_CONFIG->CLOSE();
    RELATE_CUSTOMER->CLOSE();
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
