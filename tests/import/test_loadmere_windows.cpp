// Loadmere's windows through the automation interface: the program runs as a child process with a
// user thread (loadmere_with_user) in a working folder of its own, with Qt offscreen (or on the X
// server that DISPLAY names, when the run chose QT_QPA_PLATFORM=xcb), and the tables are checked
// on disk.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "dictionary/dictionary.h"
#include "import/customer_import.h"
#include "platform/message_box.h"
#include "tests/import/small_disk.h"
#include "tests/support/accessibility_bus.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/tables_scratch.h"
#include "tests/support/temp_home.h"

namespace {

using Findings = std::map<std::string, std::string>;

// Each test gets a fresh temporary home and scratch folder. Helpers write and read the tables
// directly between DCTINIT and DCTKILL, and Run starts the program as a child in between. Every
// helper opens and closes its own session, so no table is held open by the test while the child
// runs.
class LoadmereWindows : public ::testing::Test {
protected:
    // Runs before every test, so the global error state is set before any helper below opens a
    // table.
    void SetUp() override { GLOBALERRORS.INIT(GLOBALERRORSTATUS); }

    // Runs a scenario of loadmere_with_user in the scratch folder; its findings by name.
    Findings Run(const std::vector<std::string>& scenario) {
        // The helper program comes first and the scenario words follow. For example, {"import",
        // "yes"} gives a three-word command line whose first word picks the scenario.
        std::vector<std::string> argv = {LOADMERE_WITH_USER};
        argv.insert(argv.end(), scenario.begin(), scenario.end());
        // The child's environment starts from the temporary home's own. The runtime folder is
        // added to it, and the platform is added below when needed.
        std::vector<std::string> environment = home.Environment();
        environment.push_back("XDG_RUNTIME_DIR=" + std::string(XDG_RUNTIME_FOLDER));
        // Offscreen, unless the run chose a real X server (QT_QPA_PLATFORM=xcb with a DISPLAY).
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        // A real X server is used only when all three hold: the variable is set, it equals "xcb",
        // and DISPLAY is present. In every other case offscreen is forced, so a machine without a
        // display still runs these tests.
        const bool on_x = platform && std::string(platform) == "xcb" && std::getenv("DISPLAY");
        if (!on_x) environment.push_back("QT_QPA_PLATFORM=offscreen");
        // The working folder is the scratch folder, so relative names such as import.txt,
        // CUSTOMER.TPS and cus_back.tps are the very files the tests write and check there. The
        // 90-second limit bounds a window that never closes.
        const auto run = test_support::RunChild(argv, {.environment = environment,
                                                       .working_folder = folder.Path().string(),
                                                       .timeout_ms = 90000});
        EXPECT_TRUE(run.Succeeded()) << run.err;
        // The child's standard output becomes name-to-value findings. A name the child never
        // printed reads as "" through the map's operator[], and many checks below that expect ""
        // rely on this.
        Findings findings = test_support::NamedValues(run.out);
        // These two checks run for every scenario: each must have shown the frame and ended by
        // pressing Exit. A scenario that ends any other way fails even when its own findings
        // match.
        EXPECT_EQ(findings["frame"], "1") << run.out << run.err;
        EXPECT_EQ(findings["exit_pressed"], "1");
        return findings;
    }

    // A settings record, as the invoicing application leaves one.
    void WriteSettings(const std::string& name) {
        // A fatal assertion in this void helper returns only from the helper; the calling test
        // carries on after it.
        DCTINIT();
        ASSERT_EQ(RELATE_CONFIG->OPEN(), Level::Benign);
        // Clearing first means every settings field not set below holds its cleared value rather
        // than whatever the buffer last held.
        CONFIG.Clear();
        CON.NAME = name;
        CON_INVNOTE = "note of " + name;
        // Add writes one new record. Its name is what StoredSettingsName later reads back, unless
        // the child replaced it.
        ASSERT_TRUE(CONFIG.Add());
        RELATE_CONFIG->CLOSE();
        DCTKILL();
    }
    // Reads the first settings record in the order Set gives.
    std::string StoredSettingsName() {
        DCTINIT();
        RELATE_CONFIG->OPEN();
        CONFIG.Set();
        // Gives "(none)" when the table has no record, so an emptied table is told apart from an
        // empty name.
        const std::string name = CONFIG.Next() ? std::string(CON.NAME.Value()) : "(none)";
        RELATE_CONFIG->CLOSE();
        DCTKILL();
        return name;
    }
    // Lists the customers in CUS_Keycusnum order as "number company", e.g. "1 Acme Tools". The
    // list is empty when the table holds none.
    std::vector<std::string> Companies() {
        DCTINIT();
        RELATE_CUSTOMER->OPEN();
        std::vector<std::string> companies;
        CUSTOMER.Set(CUS_Keycusnum);
        while (CUSTOMER.Next())
            companies.push_back(std::to_string(CUS.CUSNUM) + " " +
                                std::string(CUS.COMPANY.Value()));
        RELATE_CUSTOMER->CLOSE();
        DCTKILL();
        return companies;
    }

    // The values that differ from one written customer to the next. WriteCustomers gives every
    // other field the same value for all customers.
    struct Customer {
        int32_t number;
        const char* company;
        const char* first;
        const char* last;
        int zip;
        const char* phone;
    };
    // Customers written through the file managers, as the invoicing application would: each with
    // its notes, added on 5 March 2024 by "System Import".
    void WriteCustomers(const std::vector<Customer>& customers) {
        // Each customer gets the values that the view and browse tests later expect, e.g. CREDIT
        // 250.75 shown as "$250.75" and the notes "notes of " plus the company.
        DCTINIT();
        RELATE_CUSTOMER->SETOPENRELATED();
        ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
        for (const Customer& c : customers) {
            // Priming before every customer means each insert starts from a primed record and not
            // from the previous customer's values.
            ASSERT_EQ(ACCESS_CUSTOMER->PRIMERECORD(), Level::Benign);
            CUS.CUSNUM = c.number;
            CUS.COMPANY = c.company;
            CUS.FNAME = c.first;
            CUS.LNAME = c.last;
            CUS.ADDEDBY = "System Import";
            CUS.ADDEDDATE.Set(5, 3, 2024);
            CUS.ZIP = c.zip;
            CUS.PHONE = c.phone;
            CUS.FAX = "3025550101";
            CUS.ACTIVE = "Yes";
            CUS.STATTYPE = "Paper";
            CUS.ADDRESS = "1 Elm";
            CUS.ADDRESS2 = "Suite 2";
            CUS.CITY = "Dover";
            CUS.STATE = "DE";
            CUS.CONTACT = "Bob";
            CUS.EMAIL = "ann@second.example";
            CUS.CREDIT = 250.75;
            CUS.WARNING = 7;
            CUS.RESEND = 14;
            CUS.NETDATE = 30;
            CUS_CUSNOTES = std::string("notes of ") + c.company;
            // A failing insert names the customer number in the message.
            ASSERT_EQ(ACCESS_CUSTOMER->INSERT(), Level::Benign) << c.number;
        }
        RELATE_CUSTOMER->CLOSE();
        DCTKILL();
    }
    // Invoices with their lines and recurring-invoice models with their service lines.
    void WriteInvoicesAndModels(int32_t customer, std::vector<int64_t> invoices,
                                std::vector<int64_t> models) {
        // For each invoice number it writes one invoice owned by the customer and two item lines
        // carrying the same number. For each model number it writes one model and one
        // billed-service line whose INVSERNUM is that model number. These links are what the
        // delete test expects to go with their customer.
        DCTINIT();
        RELATE_CUSTOMER->SETOPENRELATED();
        ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
        for (int64_t n : invoices) {
            ASSERT_EQ(ACCESS_INVOICE->PRIMERECORD(), Level::Benign);
            // The scaled integer written here is what Contents reads back through Scaled, so an
            // invoice written as 100 appears as 100.
            INV.INV_NUM.SetScaled(n);
            INV.CUSNUM = customer;
            INV.PAID = "No";
            ASSERT_EQ(ACCESS_INVOICE->INSERT(), Level::Benign);
            // Two lines per invoice, so each invoice number appears twice in the items part of
            // Contents, e.g. "100 100 101 101".
            for (int line = 0; line < 2; ++line) {
                ASSERT_EQ(ACCESS_ITEMS->PRIMERECORD(), Level::Benign);
                ITE.INV_NUMBER.SetScaled(n);
                ASSERT_EQ(ACCESS_ITEMS->INSERT(), Level::Benign);
            }
        }
        for (int64_t n : models) {
            ASSERT_EQ(ACCESS_INVOICEMDL->PRIMERECORD(), Level::Benign);
            MDL.MDLNUM.SetScaled(n);
            MDL.CUSNUM = customer;
            MDL.REOCC = "Monthly";
            ASSERT_EQ(ACCESS_INVOICEMDL->INSERT(), Level::Benign);
            ASSERT_EQ(ACCESS_BILLEDSERVICE->PRIMERECORD(), Level::Benign);
            // Narrowed to 32 bits; the model numbers these tests pass are small, 12 to 14.
            BSE.INVSERNUM = static_cast<int32_t>(n);
            ASSERT_EQ(ACCESS_BILLEDSERVICE->INSERT(), Level::Benign);
        }
        RELATE_CUSTOMER->CLOSE();
        DCTKILL();
    }
    // What the tables hold: "customers | invoices | lines' invoices | models | service lines'
    // models", each sorted.
    std::string Contents() {
        // Gives five sorted lists joined by "| ", each number followed by a blank. After the six
        // customers and the two WriteInvoicesAndModels calls it reads "1 2 3 4 7 8 | 100 101 102 |
        // 100 100 101 101 102 102 | 12 13 14 | 12 13 14 ". Sorting makes the text independent of
        // each file's read order.
        DCTINIT();
        RELATE_CUSTOMER->SETOPENRELATED();
        RELATE_CUSTOMER->OPEN();
        // Walks the file with Set and Next. After each Next the reader takes its number from the
        // record buffer that the file has just filled.
        auto all = [](tables::File& file, auto value) {
            std::vector<int64_t> v;
            file.Set();
            while (file.Next()) v.push_back(value());
            std::sort(v.begin(), v.end());
            std::string out;
            for (int64_t n : v) out += std::to_string(n) + " ";
            return out;
        };
        std::string s = all(CUSTOMER, [] { return int64_t{CUS.CUSNUM}; }) + "| " +
                        all(INVOICE, [] { return INV.INV_NUM.Scaled(); }) + "| " +
                        all(ITEMS, [] { return ITE.INV_NUMBER.Scaled(); }) + "| " +
                        all(INVOICEMDL, [] { return MDL.MDLNUM.Scaled(); }) + "| " +
                        all(BILLEDSERVICE, [] { return int64_t{BSE.INVSERNUM}; });
        RELATE_CUSTOMER->CLOSE();
        DCTKILL();
        return s;
    }
    // The customer table's bytes with every customer's notes, to tell that nothing was written.
    std::string CustomerBytes() {
        // Collects the raw record bytes of every customer plus its notes, in key order. Two equal
        // results mean no field and no note of any customer differs, which the view, change and
        // delete checks use to show the child wrote nothing.
        DCTINIT();
        RELATE_CUSTOMER->OPEN();
        std::string bytes;
        CUSTOMER.Set(CUS_Keycusnum);
        while (CUSTOMER.Next()) {
            bytes.append(reinterpret_cast<const char*>(&CUS), sizeof CUS);
            bytes += CUS_CUSNOTES.Value();
        }
        RELATE_CUSTOMER->CLOSE();
        DCTKILL();
        return bytes;
    }
    // Customers 1 to 4, 7 and 8, with companies, zips, phones and last names chosen so that each
    // browse tab gives a different order. The browse test's orders map lists those orders.
    void WriteSixCustomers() {
        WriteCustomers({{1, "Zeta Works", "Al", "Brown", 30301, "4045550101"},
                        {2, "Alpha Co", "Bea", "Young", 10001, "2125550199"},
                        {3, "Mango Ltd", "Cy", "Adams", 94105, "4155550150"},
                        {4, "Beta Inc", "Di", "Miller", 60601, "3125550120"},
                        {7, "Kappa LLC", "Ed", "Clark", 501, "6315550177"},
                        {8, "Omega", "Flo", "Zorn", 2134, "7185550111"}});
    }

    // Both live as long as the fixture, so each test's files are its own; the folder is also the
    // child's working folder.
    test_support::TempHome home;
    tables_test::ScratchFolder folder;
};

// Each frame toolbar control with its expected tooltip. The frame test requires each one to be
// shown, disabled at start and drawn as an icon without text.
constexpr const char* kNavigation[][2] = {
    {"?TOOLBAR:TOP", "Go to the First Page"},
    {"?TOOLBAR:PAGEUP", "Go to the Prior Page"},
    {"?TOOLBAR:UP", "Go to the Prior Record"},
    {"?TOOLBAR:LOCATE", "Locate record"},
    {"?TOOLBAR:DOWN", "Go to the Next Record"},
    {"?TOOLBAR:PAGEDOWN", "Go to the Next Page"},
    {"?TOOLBAR:BOTTOM", "Go to the Last Page"},
    {"?TOOLBAR:SELECT", "Select This Record"},
    {"?TOOLBAR:INSERT", "Insert a New Record"},
    {"?TOOLBAR:CHANGE", "Edit This Record"},
    {"?TOOLBAR:DELETE", "Delete This Record"},
    {"?TOOLBAR:HISTORY", "Previous value"},
    {"?TOOLBAR:HELP", "Get Help"},
};

// Runs the "frame" scenario with a settings record present and checks the frame's caption,
// toolbar, buttons, menu items, hints and Import Tool count.
TEST_F(LoadmereWindows, FrameHasItsMenusAndToolbarAndOpensAnImportToolPerChoice) {
    WriteSettings("Our Company");
    Findings f = Run({"frame"});
    EXPECT_EQ(f["frame.caption"], "Tallyvane V2.00.2 Utilities");
    for (const auto& [label, tip] : kNavigation) {
        const std::string l = label;
        EXPECT_EQ(f[l + ".visible"], "1") << l;
        EXPECT_EQ(f[l + ".enabled"], "0") << l << " starts disabled";
        EXPECT_EQ(f[l + ".icon"], "1") << l;
        EXPECT_EQ(f[l + ".text"], "") << l << " shows its icon only";
        EXPECT_EQ(f[l + ".tip"], tip) << l;
    }
    EXPECT_EQ(f["?BUTTON14.text"], "Import Tool");
    EXPECT_EQ(f["?BUTTON14.enabled"], "1");
    EXPECT_EQ(f["?BUTTON15.text"], "View Customers");
    EXPECT_EQ(f["?BUTTON15.enabled"], "1");
    const std::map<std::string, std::string> items = {{"?FILEIMPORTTOOL", "Import Tool"},
                                                      {"?FILEVIEWCLIENTS", "View Clients"},
                                                      {"?EXIT", "E&xit"},
                                                      {"?CUT", "Cu&t"},
                                                      {"?COPY", "&Copy"},
                                                      {"?PASTE", "&Paste"},
                                                      {"?HELPINDEX", "&Contents"},
                                                      {"?HELPSEARCH", "&Search for Help On..."},
                                                      {"?HELPONHELP", "&How to Use Help"}};
    for (const auto& [label, text] : items) {
        EXPECT_EQ(f[label + ".exists"], "1") << label;
        EXPECT_EQ(f[label + ".text"], text) << label;
    }
    // ?FILEIMPORTTOOL is expected to have an empty hint. ?FILEVIEWCLIENTS has no entry here, so
    // its hint is not checked.
    const std::map<std::string, std::string> hints = {
        {"?FILEIMPORTTOOL", ""},
        {"?EXIT", "Exit this application"},
        {"?CUT", "Cut Selection To Clipboard"},
        {"?COPY", "Copy Selection To Clipboard"},
        {"?PASTE", "Paste From Clipboard"},
        {"?HELPINDEX", "View the contents of the help file"},
        {"?HELPSEARCH", "Search for help on a subject"},
        {"?HELPONHELP", "Provides general instructions on using help"}};
    for (const auto& [label, hint] : hints) EXPECT_EQ(f[label + ".hint"], hint) << label;
    // Two Import Tools were open at the same time, each on a different thread, and none was left
    // open after Exit.
    EXPECT_EQ(f["tools"], "2");
    EXPECT_EQ(f["tool_threads_differ"], "1");
    EXPECT_EQ(f["tools_after_exit"], "0");
    EXPECT_EQ(f["box1.title"], "");  // a settings record was there: nothing to report on Exit
}

// Runs the "tool_defaults" scenario and checks the Import Tool's caption, defaults, hidden and
// shown buttons, empty sample panel and key handling.
TEST_F(LoadmereWindows, ImportToolOpensWithCommaAndItsDefaultsAndAnEmptyPanel) {
    WriteSettings("Our Company");
    Findings f = Run({"tool_defaults"});
    EXPECT_EQ(f["tool.caption"], "File Import for TVX Version 2.00.2");
    // "C" is the delimiter flag that ImportDelimiter turns into a comma.
    EXPECT_EQ(f["delimited"], "C");
    EXPECT_EQ(f["?RESEND.text"], "14");
    EXPECT_EQ(f["?NETDATE.text"], "30");
    EXPECT_EQ(f["?WARNING.text"], "7");
    EXPECT_EQ(f["?TAB2.text"], "Import Options");
    EXPECT_EQ(f["?STRING27.text"], "Sample Import");
    for (const char* hidden : {"?OK", "?HELP"}) {
        EXPECT_EQ(f[std::string(hidden) + ".visible"], "0") << hidden;
        EXPECT_EQ(f[std::string(hidden) + ".enabled"], "0") << hidden;
    }
    for (const char* button : {"?BUTTON5", "?BUTTON4", "?CANCEL"}) {
        EXPECT_EQ(f[std::string(button) + ".visible"], "1") << button;
    }
    for (const char* sample :
         {"?COMPANY", "?FNAME", "?LNAME", "?ADDRESS", "?CITY", "?EMAIL", "?STATTYPE"}) {
        EXPECT_EQ(f[std::string("sample") + sample], "") << sample;
    }
    // With no line read, the zip sample still shows five zero digits, while every text sample is
    // empty.
    EXPECT_EQ(f["sample?ZIP"], "00000");
    EXPECT_EQ(f["enter.next_focused"], "1");
    EXPECT_EQ(f["escape.stays_focused"], "1");
    EXPECT_EQ(f["escape.tool_open"], "1");
    // 0 typed into "Invoice Terms (days)" becomes 30 again in the next Import Tool.
    EXPECT_EQ(f["reopened.netdate"], "30");
    // Opening the tool and exiting left the name written before the run.
    EXPECT_EQ(StoredSettingsName(), "Our Company");
}

// Runs a trial of a pipe-delimited file and checks that the sample panel shows the second line's
// fields.
TEST_F(LoadmereWindows, TrialWithPipeShowsTheSecondLineWhenTheToolIsActiveAgain) {
    WriteSettings("Our Company");
    ASSERT_TRUE(test_support::WriteFile(
        folder.Path() / "import.txt",
        "First|F1|L1|A1||C1|S1|11111|1|K1|111|112|one@x|\n"
        "Second Co|Ann|Lee|1 Elm|Suite "
        "2|Dover|DE|501|250.75|Bob|3025550100|3025550101|ann@second.example|\n"
        "Third|F3|L3|A3||C3|S3|33333|3|K3|333|334|three@x|\n"));
    // "P" is the flag that ImportDelimiter turns into the pipe, matching this file. The zip 501 is
    // shown zero-padded as "00501", and the ten-digit phone as "(302) 555-0100".
    Findings f = Run({"trial", "P"});
    EXPECT_EQ(f["run_window"], "1");
    EXPECT_EQ(f["sample?COMPANY"], "Second Co");
    EXPECT_EQ(f["sample?FNAME"], "Ann");
    EXPECT_EQ(f["sample?LNAME"], "Lee");
    EXPECT_EQ(f["sample?ADDRESS"], "1 Elm");
    EXPECT_EQ(f["sample?ADDRESS2"], "Suite 2");
    EXPECT_EQ(f["sample?CITY"], "Dover");
    EXPECT_EQ(f["sample?STATE"], "DE");
    EXPECT_EQ(f["sample?ZIP"], "00501");
    EXPECT_EQ(f["sample?EMAIL"], "ann@second.example");
    EXPECT_EQ(f["sample?PHONE"], "(302) 555-0100");
    EXPECT_EQ(f["sample?FAX"], "(302) 555-0101");
    EXPECT_EQ(f["sample?STATTYPE"], "");
    // A trial writes no customer and makes no backup.
    EXPECT_TRUE(Companies().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "cus_back.tps"));
}

// Runs an import answered Yes and checks the confirmation box, the added customers and the backup.
TEST_F(LoadmereWindows, ImportAnsweredYesAddsTheLinesAndBacksUp) {
    WriteSettings("Our Company");
    // The lines end in "\r\n". The carriage return falls after the thirteenth delimiter, in the
    // part of the line the splitter ignores, so no field carries it.
    ASSERT_TRUE(test_support::WriteFile(
        folder.Path() / "import.txt",
        "Acme Tools,John,Smith,12 Main St,,Springfield,IL,501,100.50,Jane Doe,,,sales,\r\n"
        "Bolt,Ann,Lee,1 Elm,,Dover,DE,19901,0,Ann,555,556,ann@bolt.example,\r\n"));
    Findings f = Run({"import", "yes"});
    EXPECT_EQ(f["confirm.title"], "Import Data: Are You Sure?");
    EXPECT_EQ(f["confirm.text"], "Yes to Start IMPORT or No for CANCEL");
    // The style comes back as a decimal integer of message box flags. The masks pick out the
    // button set, Yes and No, and the default button, the second one, so pressing Enter alone
    // answers No.
    const uint32_t style = static_cast<uint32_t>(std::stoul(f["confirm.style"]));
    EXPECT_EQ(style & platform::MB_TYPEMASK, platform::MB_YESNO);
    EXPECT_EQ(style & platform::MB_DEFMASK, platform::MB_DEFBUTTON2);
    EXPECT_EQ(f["box1.title"], "");
    EXPECT_EQ(f["run_closed"], "1");
    // Customers are numbered in file order from 1. The backup must open as an intact table.
    EXPECT_EQ(Companies(), (std::vector<std::string>{"1 Acme Tools", "2 Bolt"}));
    EXPECT_EQ(tables_test::IntegrityCheck(folder.Path() / "cus_back.tps"), "ok");
}

TEST_F(LoadmereWindows, ImportAnsweredNoCopiesAndAddsNothing) {
    WriteSettings("Our Company");
    ASSERT_TRUE(test_support::WriteFile(folder.Path() / "import.txt", "Acme,\n"));
    Findings f = Run({"import", "no"});
    EXPECT_EQ(f["run_closed"], "1");
    EXPECT_EQ(f["box1.title"], "");
    EXPECT_TRUE(Companies().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "cus_back.tps"));
    EXPECT_NE(test_support::ReadFile(folder.Path() / "dostext.txt"), "Acme,\n");
}

// The backup is made even for an empty file, before "No Records" shows. An empty box2 title means
// only one message box appeared.
TEST_F(LoadmereWindows, ImportOfAnEmptyFileSaysNoRecords) {
    WriteSettings("Our Company");
    ASSERT_TRUE(test_support::WriteFile(folder.Path() / "import.txt", ""));
    Findings f = Run({"import", "yes"});
    EXPECT_EQ(f["box1.title"], "No Records");
    EXPECT_EQ(f["box1.text"], "There are no records available to process.");
    EXPECT_EQ(f["box2.title"], "");
    EXPECT_TRUE(Companies().empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "cus_back.tps"));
}

TEST_F(LoadmereWindows, ImportWithoutImportFileSaysSoAndAddsNothing) {
    WriteSettings("Our Company");
    // The backup of an earlier import stays as it is.
    ASSERT_TRUE(test_support::WriteFile(folder.Path() / "cus_back.tps", "an earlier backup"));
    // The copy to dostext.txt fails first. The backup file keeping its earlier text shows the run
    // stopped before the backup step.
    Findings f = Run({"import", "yes"});
    EXPECT_EQ(test_support::ReadFile(folder.Path() / "cus_back.tps"), "an earlier backup");
    EXPECT_EQ(f["box1.title"], "Import Data");
    // The message has two parts joined by "|": the copy failure with the system's error text in
    // parentheses, then the count imported.
    EXPECT_EQ(
        f["box1.text"],
        "import.txt could not be copied to dostext.txt (import.txt: No such file or directory).|"
        "No customer was imported.");
    EXPECT_EQ(f["box2.title"], "");
    EXPECT_EQ(f["run_closed"], "1");
    EXPECT_TRUE(Companies().empty());
}

TEST_F(LoadmereWindows, ImportOfALineTheTableRefusesSaysHowManyWereNotAdded) {
    WriteSettings("Our Company");
    // A customer table whose file refuses customer 2 (a trigger stands in for a failing write).
    DCTINIT();
    ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
    RELATE_CUSTOMER->CLOSE();
    DCTKILL();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder.Path() / "CUSTOMER.TPS").c_str(), &db), SQLITE_OK);
    // The trigger aborts any insert whose k0 is 2. The three lines get numbers 1, 2 and 3, so only
    // the second fails, and the survivors keep numbers 1 and 3.
    const int rc = sqlite3_exec(db,
                                "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.k0 = 2 "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // rc is checked only after the close, so the handle is closed whatever the result.
    ASSERT_EQ(rc, SQLITE_OK);
    ASSERT_TRUE(test_support::WriteFile(folder.Path() / "import.txt", "Acme,\nBolt,\nCogs,\n"));
    Findings f = Run({"import", "yes"});
    EXPECT_EQ(f["box1.title"], "Import Data");
    // 86 is the length of this fixed prefix. The database's own message follows it, so only the
    // word "refused" and the fixed ending are checked in that part.
    EXPECT_EQ(
        f["box1.text"].substr(0, 86),
        "1 of the 3 lines of import.txt could not be added to the customer table CUSTOMER.TPS (");
    EXPECT_NE(f["box1.text"].find("refused"), std::string::npos) << f["box1.text"];
    EXPECT_TRUE(f["box1.text"].ends_with(").|2 customers were imported.")) << f["box1.text"];
    EXPECT_EQ(f["box2.title"], "");
    EXPECT_EQ(f["run_closed"], "1");
    EXPECT_EQ(Companies(), (std::vector<std::string>{"1 Acme", "3 Cogs"}));
}

// On a disk too full for the backup, the import stops before it adds anything and says why; the
// backup of the last import stays as it was and nothing of the failed copy is left.
TEST_F(LoadmereWindows, ImportWhoseBackupCannotBeMadeSaysWhyAndAddsNothing) {
    // The disk's size is 8 << 20, or 8,388,608 bytes. Without root the mount fails and the test is
    // skipped, not failed.
    import_test::SmallDisk disk(folder.Path(), 8 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    WriteSettings("Our Company");
    DCTINIT();
    RELATE_CUSTOMER->SETOPENRELATED();
    ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
    // A thousand customers with 2,000-character notes give a table of at least two million bytes
    // of notes, far more than the space left for the backup.
    for (int32_t n = 1; n <= 1000; ++n) {
        CUSTOMER.Clear();
        CUS.CUSNUM = n;
        CUS.COMPANY = "Customer " + std::to_string(n);
        CUS_CUSNOTES = std::string(2000, 'n');
        ASSERT_TRUE(CUSTOMER.Add());
    }
    RELATE_CUSTOMER->CLOSE();
    DCTKILL();
    ASSERT_TRUE(test_support::WriteFile(folder.Path() / "import.txt", "Acme,\n"));
    ASSERT_TRUE(test_support::WriteFile(folder.Path() / "cus_back.tps", "an earlier backup"));
    const auto table = std::filesystem::file_size(folder.Path() / "CUSTOMER.TPS");
    // Fill is given half the table's size; the expectations below require the full backup copy to
    // fail after it.
    ASSERT_TRUE(disk.Fill(table / 2));

    Findings f = Run({"import", "yes"});
    EXPECT_EQ(f["box1.title"], "Import Data");
    EXPECT_TRUE(f["box1.text"].starts_with(
        "The backup cus_back.tps of the customer table CUSTOMER.TPS could not be made ("))
        << f["box1.text"];
    EXPECT_TRUE(f["box1.text"].ends_with(").|No customer was imported.")) << f["box1.text"];
    EXPECT_EQ(f["box2.title"], "");
    EXPECT_EQ(f["run_closed"], "1");
    // All thousand customers are still there; the import added none.
    EXPECT_EQ(Companies().size(), 1000u);
    EXPECT_EQ(test_support::ReadFile(folder.Path() / "cus_back.tps"), "an earlier backup");
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".cus_back")) << entry.path();
    }
}

// "E&xit" while an import runs: the run goes on to its end with its window on screen, and the
// program ends after it, with every line imported and nothing of the run's tables left behind.
TEST_F(LoadmereWindows, ExitDuringAnImportEndsTheProgramOnlyWhenTheImportHasFinished) {
    // A hundred thousand lines keep the import running long enough for Exit to arrive midway.
    constexpr int kLines = 100000;
    WriteSettings("Our Company");
    std::string text;
    for (int n = 1; n <= kLines; ++n)
        text += "Company " + std::to_string(n) + ",,,,,City,,,,,,,m@x,\n";
    ASSERT_TRUE(test_support::WriteFile(folder.Path() / "import.txt", text));
    Findings f = Run({"import_exit"});
    EXPECT_EQ(f["run_window"], "1");
    EXPECT_NE(f["count_before_exit"], "");
    EXPECT_EQ(f["table_held"], "1");
    EXPECT_EQ(f["run_after_exit"], "1");
    // The run was midway then, past the time the program gives its threads to end.
    std::string count = f["count_after_exit"];
    // The count may carry thousands separators, e.g. "12,345", which stoi would stop at. A missing
    // count counts as kLines, so the check below fails then.
    std::erase(count, ',');
    EXPECT_LT(count.empty() ? kLines : std::stoi(count), kLines) << f["count_after_exit"];
    EXPECT_EQ(f["box1.title"], "");
    EXPECT_EQ(f["run_closed"], "1");
    const std::vector<std::string> companies = Companies();
    // Every line was imported in spite of Exit, and the last customer is numbered kLines.
    ASSERT_EQ(companies.size(), static_cast<size_t>(kLines));
    EXPECT_EQ(companies.back(), std::to_string(kLines) + " Company " + std::to_string(kLines));
    // No file named with ".tables-" at the start or "-journal" at the end may remain, so the run's
    // tables were closed before the program ended.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with(".tables-") || name.ends_with("-journal")) << name;
    }
}

TEST_F(LoadmereWindows, ExitKeepsASettingsRecordAnotherProgramChangedMeanwhile) {
    // In the "exit_changed" scenario the child changes the settings record while the tool is open.
    // The stored name must be the child's change, not the record the tool read at its start.
    WriteSettings("Our Company");
    Findings f = Run({"exit_changed"});
    EXPECT_EQ(f["changed"], "1");
    EXPECT_EQ(f["box1.title"], "");
    EXPECT_EQ(f["tool_closed"], "1");
    EXPECT_EQ(StoredSettingsName(), "Changed Meanwhile");
}

TEST_F(LoadmereWindows, ExitWithEmptySettingsTableShowsMessage28AndCloses) {
    // No settings record is written, so the settings table is empty. Exit then shows a message box
    // and still closes the tool.
    Findings f = Run({"exit_empty"});
    EXPECT_EQ(f["box1.title"], "Record was not updated");
    EXPECT_NE(f["box1.text"].find("An error"), std::string::npos) << f["box1.text"];
    EXPECT_EQ(f["tool_closed"], "1");
}

// ---- The customer browse and the customer form ------------------------------------------------

// Customer numbers of a page, as the browse shows them.
constexpr char kByNumber[] = "1 2 3 4 7 8";

// Rows are split on ';' and each keeps the text before its first comma; the results are joined by
// blanks. For example, "1,Zeta Works,...;2,Alpha Co,..." gives "1 2". A row with no comma is kept
// whole, because find gives npos and substr then takes all of it.
std::string FirstColumn(const std::string& joined) {
    std::string out;
    std::istringstream rows(joined);
    for (std::string row; std::getline(rows, row, ';');) {
        out += (out.empty() ? "" : " ") + row.substr(0, row.find(','));
    }
    return out;
}

// Runs the "browse_orders" scenario over WriteSixCustomers and checks the browse's headings, tab
// orders, buttons, locating and the frame's navigation buttons.
TEST_F(LoadmereWindows, BrowseListsTheCustomersInTheFiveOrdersOfItsTabs) {
    WriteSettings("Our Company");
    WriteSixCustomers();
    Findings f = Run({"browse_orders"});
    ASSERT_EQ(f["browse"], "1");
    EXPECT_EQ(f["headings"], "Customer #|Company|First|Last|Added By|Date Added");
    EXPECT_EQ(f["?TAB1.text"], "Cutomer #");
    EXPECT_EQ(f["?TAB2.text"], "Company");
    EXPECT_EQ(f["?TAB3.text"], "Zip Code");
    EXPECT_EQ(f["?TAB4.text"], "Phone");
    EXPECT_EQ(f["?TAB5.text"], "Last Name");
    EXPECT_EQ(f["opened.tab"], "1");
    EXPECT_EQ(f["opened.selected"], "1");
    // Each row through the format's pictures: the number, texts without their blanks, the date.
    EXPECT_EQ(f["tab1.rows"].substr(0, f["tab1.rows"].find(';')),
              "1,Zeta Works,Al,Brown,System Import,3/5/2024");
    // The orders follow from WriteSixCustomers. By company name alphabetically: 2 4 7 3 8 1. By
    // zip (501, 2134, 10001, 30301, 60601, 94105): 7 8 2 1 4 3. By phone, which starts with 212,
    // 312, 404, 415, 631 and 718: 2 4 1 3 7 8. By last name alphabetically: 3 1 7 4 2 8.
    const std::map<std::string, std::string> orders = {{"tab1.rows", kByNumber},
                                                       {"tab2.rows", "2 4 7 3 8 1"},
                                                       {"tab3.rows", "7 8 2 1 4 3"},
                                                       {"tab4.rows", "2 4 1 3 7 8"},
                                                       {"tab5.rows", "3 1 7 4 2 8"}};
    for (const auto& [tab, numbers] : orders) EXPECT_EQ(FirstColumn(f[tab]), numbers) << tab;
    for (const auto& [label, text, tip] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"?VIEW:3", "&View", "View Record"},
             {"?DELETE:4", "&Delete", "Delete the Record"},
             {"?CLOSE", "&Close", "Close Window"}}) {
        EXPECT_EQ(f[label + ".visible"], "1") << label;
        EXPECT_EQ(f[label + ".enabled"], "1") << label;
        EXPECT_EQ(f[label + ".text"], text) << label;
        EXPECT_EQ(f[label + ".tip"], tip) << label;
        EXPECT_EQ(f[label + ".icon"], "1") << label;
    }
    for (const char* hidden : {"?SELECT:2", "?CHANGE:4", "?HELP"})
        EXPECT_EQ(f[std::string(hidden) + ".visible"], "0") << hidden;
    EXPECT_EQ(f["?SELECT:2.enabled"], "0");  // never selecting
    EXPECT_EQ(f["?CHANGE:4.enabled"], "1");  // the list holds rows
    EXPECT_EQ(f["?HELP.enabled"], "0");
    // A typed M on "Company" finds Mango Ltd (customer 3); a typed 4 on "Cutomer #" customer 4.
    EXPECT_EQ(f["locate.company"], "3");
    EXPECT_EQ(f["locate.number"], "4");
    // The frame's navigation buttons act on the browse while it is the active child window.
    EXPECT_EQ(f["frame?TOOLBAR:TOP.enabled"], "1");
    EXPECT_EQ(f["frame?TOOLBAR:DOWN.enabled"], "1");
    EXPECT_EQ(f["frame?TOOLBAR:DELETE.enabled"], "1");
    EXPECT_EQ(f["frame?TOOLBAR:CHANGE.enabled"], "1");
    EXPECT_EQ(f["frame?TOOLBAR:INSERT.enabled"], "0");
    EXPECT_EQ(f["frame?TOOLBAR:SELECT.enabled"], "0");
    EXPECT_EQ(f["frame?TOOLBAR:HELP.enabled"], "0");
    // The selected customer after each frame button: Top gives 1, Down from there gives 2, and
    // Bottom gives 8, the largest number.
    EXPECT_EQ(f["frame.top"], "1");
    EXPECT_EQ(f["frame.down"], "2");
    EXPECT_EQ(f["frame.bottom"], "8");
    // Two browses were opened in the scenario. Once the browse closed, the frame's Down button was
    // disabled again.
    EXPECT_EQ(f["browses"], "2");
    EXPECT_EQ(f["browse_closed"], "1");
    EXPECT_EQ(f["frame.after_close.down"], "0");
}

TEST_F(LoadmereWindows, BrowsePagesThroughTheTableToBothEndsAndNoFurther) {
    // Sixty customers with numbers 1 to 60 and companies numbered in the same order.
    WriteSettings("Our Company");
    std::vector<Customer> customers;
    std::vector<std::string> names;
    for (int32_t n = 1; n <= 60; ++n) names.push_back("Company " + std::to_string(1000 + n));
    for (int32_t n = 1; n <= 60; ++n)
        customers.push_back(
            {n, names[static_cast<size_t>(n - 1)].c_str(), "F", "L", 10000 + n, "3025550100"});
    WriteCustomers(customers);
    Findings f = Run({"browse_paging"});
    // The page size comes from the child because it depends on the window's height. Between 3 and
    // 59 rows there are always at least two pages.
    const int page = std::stoi(f["page_rows"]);
    ASSERT_GE(page, 3);
    ASSERT_LT(page, 60);
    auto range = [](int from, int to) {
        std::string s;
        for (int n = from; n <= to; ++n) s += (s.empty() ? "" : " ") + std::to_string(n);
        return s;
    };
    EXPECT_EQ(f["top.rows"], range(1, page));
    EXPECT_EQ(f["top.thumb"], "0");
    // The last page holds the last page-full of numbers; e.g. with 20 rows it shows 41 to 60.
    EXPECT_EQ(f["end.rows"], range(61 - page, 60));
    EXPECT_EQ(f["end.selected"], "60");
    EXPECT_EQ(f["end.thumb"], "100");
    EXPECT_EQ(f["past_end.rows"], range(61 - page, 60));
    // Three numbers joined by ">". With 20 rows the expected text is "41>40>40", so the second and
    // third numbers are equal.
    EXPECT_EQ(f["up_from_first"], std::to_string(61 - page) + ">" + std::to_string(60 - page) +
                                      ">" + std::to_string(60 - page));
    EXPECT_EQ(f["start.rows"], range(1, page));
    EXPECT_EQ(f["start.selected"], "1");
    EXPECT_EQ(f["before_start.rows"], range(1, page));
    // Half-way along the thumb: half-way between the first and the last customer number.
    EXPECT_EQ(f["drag50.selected"], "30");
    EXPECT_EQ(f["end_key.selected"], "60");
    EXPECT_EQ(f["home_key.selected"], "1");
}

// Another program deletes the customer on a page's last (or first) row: paging goes on past its
// place to the customers after (before) it, instead of stopping there as at the table's end.
TEST_F(LoadmereWindows, BrowsePagesOnPastACustomerDeletedElsewhere) {
    // 150 customers with numbers 1 to 150.
    WriteSettings("Our Company");
    constexpr int kCustomers = 150;
    std::vector<Customer> customers;
    std::vector<std::string> names;
    for (int32_t n = 1; n <= kCustomers; ++n)
        names.push_back("Company " + std::to_string(1000 + n));
    for (int32_t n = 1; n <= kCustomers; ++n)
        customers.push_back(
            {n, names[static_cast<size_t>(n - 1)].c_str(), "F", "L", 10000 + n, "3025550100"});
    WriteCustomers(customers);
    Findings f = Run({"browse_deleted_elsewhere"});
    const int page = std::stoi(f["page_rows"]);
    ASSERT_GE(page, 3);
    // 5 * page + 2 below 150 keeps every page visited below inside the table. With 20 rows: Page
    // Down shows 21 to 40, the button 41 to 60, Down 42 to 61 with 61 selected, Page Up 111 to
    // 130, and Up selects 110.
    ASSERT_LT(5 * page + 2, kCustomers);
    auto range = [](int from, int to) {
        std::string s;
        for (int n = from; n <= to; ++n) s += (s.empty() ? "" : " ") + std::to_string(n);
        return s;
    };
    const int p = page;
    // Page Down after customer p went: the next page starts with the customer after it.
    EXPECT_EQ(f["deleted." + std::to_string(p)], "1");
    EXPECT_EQ(f["pagedown.rows"], range(p + 1, 2 * p));
    // The frame's next-page button after customer 2p went.
    EXPECT_EQ(f["deleted." + std::to_string(2 * p)], "1");
    EXPECT_EQ(f["button.rows"], range(2 * p + 1, 3 * p));
    // Down on the last row, customer 3p, gone: the list moves on by one to 3p + 1. The row of
    // the customer that went stays on screen until the page is read again.
    EXPECT_EQ(f["deleted." + std::to_string(3 * p)], "1");
    EXPECT_EQ(f["down.rows"], range(2 * p + 2, 3 * p + 1));
    EXPECT_EQ(f["down.selected"], std::to_string(3 * p + 1));
    // Page Up from the last page after its first customer went.
    const int last_first = kCustomers - p + 1;
    EXPECT_EQ(f["deleted." + std::to_string(last_first)], "1");
    EXPECT_EQ(f["pageup.rows"], range(last_first - p, last_first - 1));
    // Up on the first row, gone: the customer before it comes in above it.
    const int up_first = last_first - p;
    EXPECT_EQ(f["deleted." + std::to_string(up_first)], "1");
    EXPECT_EQ(f["up.selected"], std::to_string(up_first - 1));
    EXPECT_EQ(f["up.rows"].substr(0, f["up.rows"].find(' ')), std::to_string(up_first - 1));
}

// Runs the "browse_view" scenario on the second row and checks that the form shows that customer
// read-only and that OK writes nothing.
TEST_F(LoadmereWindows, ViewShowsTheCustomerReadOnlyAndOkWritesNothing) {
    WriteSettings("Our Company");
    WriteSixCustomers();
    const std::string before = CustomerBytes();
    Findings f = Run({"browse_view"});
    ASSERT_EQ(f["form"], "1");
    // Row 2 of "Cutomer #": customer 2.
    const std::map<std::string, std::string> shown = {{"?CUS:ADDEDBY", "System Import"},
                                                      {"?CUS:ADDEDDATE", "3/5/2024"},
                                                      {"?CUS:CREDIT", "$250.75"},
                                                      {"?CUS:WARNING", "7"},
                                                      {"?CUS:RESEND", "14"},
                                                      {"?CUS:NETDATE", "30"},
                                                      {"?CUS:COMPANY", "Alpha Co"},
                                                      {"?CUS:FNAME", "Bea"},
                                                      {"?CUS:LNAME", "Young"},
                                                      {"?CUS:ADDRESS", "1 Elm"},
                                                      {"?CUS:ADDRESS2", "Suite 2"},
                                                      {"?CUS:CITY", "Dover"},
                                                      {"?CUS:STATE", "DE"},
                                                      {"?CUS:ZIP", "10001"},
                                                      {"?CUS:CONTACT", "Bob"},
                                                      {"?CUS:EMAIL", "ann@second.example"},
                                                      {"?CUS:PHONE", "(212) 555-0199"},
                                                      {"?CUS:FAX", "(302) 555-0101"}};
    for (const auto& [label, text] : shown) {
        EXPECT_EQ(f[label + ".text"], text) << label;
        EXPECT_EQ(f[label + ".read_only"], "1") << label;
    }
    EXPECT_EQ(f["?CUS:CUSNUM:2.text"], "2");
    EXPECT_EQ(f["?CUS:ACTIVE.text"], "Yes");
    EXPECT_EQ(f["?CUS:ACTIVE.enabled"], "0");
    EXPECT_EQ(f["?CUS:STATTYPE.text"], "Paper");
    EXPECT_EQ(f["?CUS:CUSNOTES.text"], "notes of Alpha Co");
    EXPECT_EQ(f["?TAB:1.text"], "Client Information");
    EXPECT_EQ(f["?TAB:4.text"], "Notes");
    EXPECT_EQ(f["?HELP.visible"], "0");
    // The browse is disabled while the form is open over it.
    EXPECT_EQ(f["browse_enabled_under_form"], "0");
    // The entries take no typing; the radios and the notes do, but OK writes none of it.
    EXPECT_EQ(f["typed_company"], "0");
    EXPECT_EQ(f["chose_both"], "1");
    EXPECT_EQ(f["typed_notes"], "1");
    EXPECT_EQ(f["form_closed"], "1");
    EXPECT_EQ(f["rows_unchanged"], "1");
    // Whatever was typed or chosen in the form, the customer table's bytes are unchanged.
    EXPECT_EQ(CustomerBytes(), before);
}

// Runs the "browse_change" scenario and checks that a double click is refused with a message box
// while the customer table stays unchanged.
TEST_F(LoadmereWindows, DoubleClickOnACustomerIsRefusedWithMessage41) {
    WriteSettings("Our Company");
    WriteSixCustomers();
    const std::string before = CustomerBytes();
    Findings f = Run({"browse_change"});
    EXPECT_EQ(f["first_click"], "1");
    EXPECT_EQ(f["second_click"], "1");
    EXPECT_EQ(f["box.title"], "Invalid Request");
    EXPECT_EQ(f["box.text"], "This form cannot be used to update a record");
    EXPECT_EQ(f["form_gone"], "1");
    // The third row stays selected after the refusal.
    EXPECT_EQ(f["selected"], "3");
    EXPECT_EQ(CustomerBytes(), before);
}

// Runs the "browse_delete" scenario answered No: customer 7 is located and asked about, and
// nothing is removed.
TEST_F(LoadmereWindows, DeleteAnsweredNoKeepsTheCustomer) {
    WriteSettings("Our Company");
    WriteSixCustomers();
    WriteInvoicesAndModels(7, {100, 101}, {12, 14});
    WriteInvoicesAndModels(8, {102}, {13});
    const std::string before = Contents();
    Findings f = Run({"browse_delete", "no"});
    // Customer 7 is the one located and asked about.
    EXPECT_EQ(f["located"], "7");
    EXPECT_EQ(f["box.title"], "Confirm Delete");
    EXPECT_EQ(f["box.text"], "Are you sure you want to delete the highlighted record?");
    EXPECT_EQ(f["after1.title"], "");
    EXPECT_EQ(f["rows"], kByNumber);
    EXPECT_EQ(Contents(), before);
}

// Runs the "browse_delete" scenario answered Yes and checks that customer 7 goes with everything
// it owns.
TEST_F(LoadmereWindows, DeleteAnsweredYesRemovesTheCustomerWithEverythingItOwnsAndNoFormShows) {
    WriteSettings("Our Company");
    WriteSixCustomers();
    WriteInvoicesAndModels(7, {100, 101}, {12, 14});
    WriteInvoicesAndModels(8, {102}, {13});
    // Customer 7 owns invoices 100 and 101 with four lines, and models 12 and 14 with their
    // service lines. Customer 8 owns invoice 102 and model 13.
    ASSERT_EQ(Contents(),
              "1 2 3 4 7 8 | 100 101 102 | 100 100 101 101 102 102 | 12 13 14 | 12 13 14 ");
    Findings f = Run({"browse_delete", "yes"});
    EXPECT_EQ(f["box.title"], "Confirm Delete");
    // Only the frame and the browse were open while the question was asked.
    EXPECT_EQ(f["windows_at_question"], "Tallyvane V2.00.2 Utilities;Browse the customer File;");
    EXPECT_EQ(f["after1.title"], "");
    EXPECT_EQ(f["rows"], "1 2 3 4 8");
    // Everything of customer 7 is gone; customer 8's invoice, lines and model stay.
    EXPECT_EQ(Contents(), "1 2 3 4 8 | 102 | 102 102 | 13 | 13 ");
    EXPECT_EQ(tables_test::IntegrityCheck(folder.Path() / "CUSTOMER.TPS"), "ok");
}

TEST_F(LoadmereWindows, BrowseOfAnEmptyTableHasNothingToViewOrDelete) {
    // With no customer written, the browse lists no rows.
    WriteSettings("Our Company");
    Findings f = Run({"browse_empty"});
    ASSERT_EQ(f["browse"], "1");
    EXPECT_EQ(f["rows"], "");
    // Delete on an empty list shows no box at all.
    EXPECT_EQ(f["box_on_delete"], "0");
    EXPECT_EQ(f["?VIEW:3.enabled"], "0");
    EXPECT_EQ(f["?DELETE:4.enabled"], "0");
    EXPECT_EQ(f["?CHANGE:4.enabled"], "0");
    EXPECT_EQ(f["frame?TOOLBAR:DOWN.enabled"], "0");
    EXPECT_EQ(f["browse_closed"], "1");
}

// ---- What a screen reader hears ---------------------------------------------------------------

constexpr char kFrameCaption[] = "Tallyvane V2.00.2 Utilities";
constexpr char kToolCaption[] = "File Import for TVX Version 2.00.2";
constexpr char kBrowseCaption[] = "Browse the customer File";

// Over a private accessibility bus (AT-SPI), with the frame, the Import Tool showing its sample,
// the browse and the form open: each window is a frame or a dialog, each control is heard by a
// name that says what it is, no hidden control is offered as focusable and one object of the
// program is focused. Qt puts windows on the bus only on a real X server (the "gui" run on Xvfb).
TEST_F(LoadmereWindows, AScreenReaderHearsEachWindowAndControlForWhatItIs) {
    // Offscreen runs are skipped, not failed, because the accessibility bus would hold no window
    // to read.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) != "xcb" || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "Qt's offscreen platform puts no window on the accessibility bus; this "
                        "test runs on a real X server (scripts/on-xvfb.sh)";
    test_support::AccessibilityBus bus;
    if (!bus.Started()) GTEST_SKIP() << "no accessibility bus: " << bus.Error();
    WriteSettings("Our Company");
    WriteSixCustomers();
    ASSERT_TRUE(test_support::WriteFile(
        folder.Path() / "import.txt",
        "First|F1|L1|A1||C1|S1|11111|1|K1|111|112|one@x|\n"
        "Second Co|Ann|Lee|1 Elm|Suite "
        "2|Dover|DE|501|250.75|Bob|3025550100|3025550101|ann@second.example|\n"));
    Findings f;
    // Run goes on a separate thread because the child waits for the test. Once its windows are
    // open it writes windows_ready with its process id, and it waits for the "heard" file before
    // it ends.
    std::thread program([&] { f = Run({"screen_reader"}); });
    const auto ready = folder.Path() / "windows_ready";
    test_support::AccessibleTree tree;
    // Preset so that, if the ready file never appears, the assertion after the join reports this
    // error.
    tree.error = "the windows did not open";
    if (test_support::Eventually([&] { return std::filesystem::exists(ready); },
                                 std::chrono::seconds(60))) {
        // A ready file that cannot be read gives process id 0.
        const pid_t pid = std::stoi(test_support::ReadFile(ready).value_or("0"));
        tree = test_support::ReadAccessibleTree(
            pid, {kFrameCaption, kToolCaption, kBrowseCaption, "View Record"});
    }
    // Written even when the windows never appeared, so the child can end and the join below
    // returns.
    test_support::WriteFile(folder.Path() / "heard", "");
    program.join();
    EXPECT_EQ(f["windows"], "1");
    EXPECT_EQ(f["heard"], "1");
    // The assertion comes after the join, so the thread is joined on every path.
    ASSERT_TRUE(tree.error.empty()) << tree.error;
    SCOPED_TRACE(tree.Describe());

    const std::pair<const char*, const char*> roles[] = {{kFrameCaption, "frame"},
                                                         {kToolCaption, "frame"},
                                                         {kBrowseCaption, "dialog"},
                                                         {"View Record", "dialog"}};
    for (const auto& [caption, role] : roles) {
        const auto window = tree.Window(caption);
        ASSERT_FALSE(window.objects.empty()) << caption;
        // The first object of each window's tree carries the window's role.
        EXPECT_EQ(window.objects[0].role, role) << caption;
    }
    const std::tuple<const char*, const char*, const char*> heard[] = {
        {kBrowseCaption, "tree", "Browsing the customer file"},
        {"View Record", "combo box", "Active"},
        {"View Record", "label", "Customer # 2"},
        {"View Record", "text", "Company:"},
        {"View Record", "text", "Notes"},
        {"View Record", "radio button", "Paper"},
        {kToolCaption, "label", "Company: Second Co"},
        {kToolCaption, "label", "First Name: Ann"},
        {kToolCaption, "label", "Zip: 00501"},
        {kToolCaption, "label", "Phone: (302) 555-0100"},
        {kToolCaption, "text", "Invoice Terms (days)"},
    };
    for (const auto& [caption, role, name] : heard) {
        const auto window = tree.Window(caption);
        const auto* object = window.Find(role, name);
        if (!object) {
            ADD_FAILURE() << caption << ": no " << role << " '" << name << "'";
            continue;
        }
        // Every label pointing at the control must carry the control's own name.
        for (const std::string& label : object->labelled_by)
            EXPECT_EQ(label, name) << caption << ": " << name << " is labelled by another";
    }
    // The browse's Select, Change and Help, the form's Help, the Import Tool's Save and Help.
    EXPECT_EQ(tree.HiddenButFocusable(), std::vector<std::string>{})
        << "not shown but offered as focusable";
    // Exactly one object of the program may be focused.
    EXPECT_EQ(tree.Focused().size(), 1u)
        << "heard as focused: " << testing::PrintToString(tree.Focused());
}

}  // namespace
