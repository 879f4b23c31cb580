// Loadmere's windows through the automation interface: the program runs as a child process with a
// user thread (loadmere_with_user) in a working folder of its own, with Qt offscreen (or on the X
// server that DISPLAY names, when the run chose QT_QPA_PLATFORM=xcb), and the tables are checked
// on disk.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "import/customer_import.h"
#include "platform/message_box.h"
#include "tests/support/child_process.h"
#include "tests/support/tables_scratch.h"
#include "tests/support/temp_home.h"

namespace {

using Findings = std::map<std::string, std::string>;

class LoadmereWindows : public ::testing::Test {
protected:
    void SetUp() override { GLOBALERRORS.INIT(GLOBALERRORSTATUS); }

    // Runs a scenario of loadmere_with_user in the scratch folder; its findings by name.
    Findings Run(const std::vector<std::string>& scenario) {
        std::vector<std::string> argv = {LOADMERE_WITH_USER};
        argv.insert(argv.end(), scenario.begin(), scenario.end());
        std::vector<std::string> environment = home.Environment();
        environment.push_back("XDG_RUNTIME_DIR=" + std::string(XDG_RUNTIME_FOLDER));
        // Offscreen, unless the run chose a real X server (QT_QPA_PLATFORM=xcb with a DISPLAY).
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const bool on_x = platform && std::string(platform) == "xcb" && std::getenv("DISPLAY");
        if (!on_x) environment.push_back("QT_QPA_PLATFORM=offscreen");
        const auto run = test_support::RunChild(argv, {.environment = environment,
                                                       .working_folder = folder.Path().string(),
                                                       .timeout_ms = 90000});
        EXPECT_TRUE(run.Succeeded()) << run.err;
        Findings findings;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos) findings[line.substr(0, eq)] = line.substr(eq + 1);
        }
        EXPECT_EQ(findings["frame"], "1") << run.out << run.err;
        EXPECT_EQ(findings["exit_pressed"], "1");
        return findings;
    }

    // A settings record, as the invoicing application leaves one.
    void WriteSettings(const std::string& name) {
        DCTINIT();
        ASSERT_EQ(RELATE_CONFIG->OPEN(), Level::Benign);
        CONFIG.Clear();
        CON.NAME = name;
        CON_INVNOTE = "note of " + name;
        ASSERT_TRUE(CONFIG.Add());
        RELATE_CONFIG->CLOSE();
        DCTKILL();
    }
    std::string StoredSettingsName() {
        DCTINIT();
        RELATE_CONFIG->OPEN();
        CONFIG.Set();
        const std::string name = CONFIG.Next() ? std::string(CON.NAME.Value()) : "(none)";
        RELATE_CONFIG->CLOSE();
        DCTKILL();
        return name;
    }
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

    test_support::TempHome home;
    tables_test::ScratchFolder folder;
};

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
    // Until the customer browse is built, its button and item open nothing.
    EXPECT_EQ(f["windows_after_browse"], "1");
    EXPECT_EQ(f["tools"], "2");
    EXPECT_EQ(f["tool_threads_differ"], "1");
    EXPECT_EQ(f["tools_after_exit"], "0");
    EXPECT_EQ(f["box1.title"], "");  // a settings record was there: nothing to report on Exit
}

TEST_F(LoadmereWindows, ImportToolOpensWithCommaAndItsDefaultsAndAnEmptyPanel) {
    WriteSettings("Our Company");
    Findings f = Run({"tool_defaults"});
    EXPECT_EQ(f["tool.caption"], "File Import for TVX Version 2.00.2");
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
    EXPECT_EQ(f["sample?ZIP"], "00000");
    EXPECT_EQ(f["enter.next_focused"], "1");
    EXPECT_EQ(f["escape.stays_focused"], "1");
    EXPECT_EQ(f["escape.tool_open"], "1");
    // 0 typed into "Invoice Terms (days)" becomes 30 again in the next Import Tool.
    EXPECT_EQ(f["reopened.netdate"], "30");
    EXPECT_EQ(StoredSettingsName(), "Our Company");
}

TEST_F(LoadmereWindows, TrialWithPipeShowsTheSecondLineWhenTheToolIsActiveAgain) {
    WriteSettings("Our Company");
    ASSERT_TRUE(test_support::WriteFile(
        folder.Path() / "import.txt",
        "First|F1|L1|A1||C1|S1|11111|1|K1|111|112|one@x|\n"
        "Second Co|Ann|Lee|1 Elm|Suite "
        "2|Dover|DE|501|250.75|Bob|3025550100|3025550101|ann@second.example|\n"
        "Third|F3|L3|A3||C3|S3|33333|3|K3|333|334|three@x|\n"));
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
    EXPECT_TRUE(Companies().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "cus_back.tps"));
}

TEST_F(LoadmereWindows, ImportAnsweredYesAddsTheLinesAndBacksUp) {
    WriteSettings("Our Company");
    ASSERT_TRUE(test_support::WriteFile(
        folder.Path() / "import.txt",
        "Acme Tools,John,Smith,12 Main St,,Springfield,IL,501,100.50,Jane Doe,,,sales,\r\n"
        "Bolt,Ann,Lee,1 Elm,,Dover,DE,19901,0,Ann,555,556,ann@bolt.example,\r\n"));
    Findings f = Run({"import", "yes"});
    EXPECT_EQ(f["confirm.title"], "Import Data: Are You Sure?");
    EXPECT_EQ(f["confirm.text"], "Yes to Start IMPORT or No for CANCEL");
    const uint32_t style = static_cast<uint32_t>(std::stoul(f["confirm.style"]));
    EXPECT_EQ(style & platform::MB_TYPEMASK, platform::MB_YESNO);
    EXPECT_EQ(style & platform::MB_DEFMASK, platform::MB_DEFBUTTON2);
    EXPECT_EQ(f["box1.title"], "");
    EXPECT_EQ(f["run_closed"], "1");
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
    Findings f = Run({"import", "yes"});
    EXPECT_EQ(f["box1.title"], "Import Data");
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
    const int rc = sqlite3_exec(db,
                                "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.k0 = 2 "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    ASSERT_TRUE(test_support::WriteFile(folder.Path() / "import.txt", "Acme,\nBolt,\nCogs,\n"));
    Findings f = Run({"import", "yes"});
    EXPECT_EQ(f["box1.title"], "Import Data");
    EXPECT_EQ(
        f["box1.text"].substr(0, 86),
        "1 of the 3 lines of import.txt could not be added to the customer table CUSTOMER.TPS (");
    EXPECT_NE(f["box1.text"].find("refused"), std::string::npos) << f["box1.text"];
    EXPECT_TRUE(f["box1.text"].ends_with(").|2 customers were imported.")) << f["box1.text"];
    EXPECT_EQ(f["box2.title"], "");
    EXPECT_EQ(f["run_closed"], "1");
    EXPECT_EQ(Companies(), (std::vector<std::string>{"1 Acme", "3 Cogs"}));
}

TEST_F(LoadmereWindows, ExitKeepsASettingsRecordAnotherProgramChangedMeanwhile) {
    WriteSettings("Our Company");
    Findings f = Run({"exit_changed"});
    EXPECT_EQ(f["changed"], "1");
    EXPECT_EQ(f["box1.title"], "");
    EXPECT_EQ(f["tool_closed"], "1");
    EXPECT_EQ(StoredSettingsName(), "Changed Meanwhile");
}

TEST_F(LoadmereWindows, ExitWithEmptySettingsTableShowsMessage28AndCloses) {
    Findings f = Run({"exit_empty"});
    EXPECT_EQ(f["box1.title"], "Record was not updated");
    EXPECT_NE(f["box1.text"].find("An error"), std::string::npos) << f["box1.text"];
    EXPECT_EQ(f["tool_closed"], "1");
}

}  // namespace
