// The customer import and the trial import on real table files in a scratch working folder.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "import/customer_import.h"
#include "import/import_variables.h"
#include "import/run_messages.h"
#include "tables/backup.h"
#include "tables/stale_files.h"
#include "tables/transaction.h"
#include "tests/dictionary/dictionary_fixture.h"
#include "tests/import/small_disk.h"

namespace {

using loadmere::ImportResult;
using loadmere::ImportStop;

constexpr char kExampleLine[] =
    "Acme Tools,John,Smith,12 Main St,,Springfield,IL,501,100.50,Jane Doe,,,sales,";

struct Customer {
    CUSTOMER_RECORD record;
    std::string notes;
};

// Number of records in a table file, read with SQLite itself; -1 when it cannot be read.
int64_t RecordsInFile(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            count = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

// Runs SQL statements on a table file with SQLite itself; SQLite's error text, empty when they ran.
std::string ExecInFile(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
    } else {
        sqlite3_busy_timeout(db, 5000);
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            error = message ? message : "failed";
        }
        sqlite3_free(message);
    }
    sqlite3_close(db);
    return error;
}

class CustomerImport : public DictionaryTest {
protected:
    void SetUp() override {
        DictionaryTest::SetUp();
        loadmere::OpenImportTables();
        ASSERT_TRUE(CUSTOMER.IsOpen());
    }
    void TearDown() override {
        loadmere::CloseImportTables();
        DictionaryTest::TearDown();
    }

    static void WriteImport(const std::string& text) {
        ASSERT_TRUE(test_support::WriteFile("import.txt", text));
    }
    static void AddCustomer(int32_t number, const std::string& company,
                            const std::string& notes = "") {
        CUSTOMER.Clear();
        CUS.CUSNUM = number;
        CUS.COMPANY = company;
        CUS_CUSNOTES = notes;
        ASSERT_TRUE(CUSTOMER.Add());
    }
    // Every customer in file order.
    static std::vector<Customer> Customers() {
        std::vector<Customer> all;
        CUSTOMER.Set();
        while (CUSTOMER.Next()) all.push_back({CUS, CUS_CUSNOTES.Value()});
        return all;
    }
    ImportResult Import(char delimited) {
        return loadmere::ImportCustomers(loadmere::ImportDelimiter(delimited),
                                         [this](int32_t count) { counts.push_back(count); });
    }

    std::vector<int32_t> counts;
};

TEST_F(CustomerImport, ExampleLineIsReadBackFieldByField) {
    WriteImport(std::string(kExampleLine) + "\r\n");
    const ImportResult result = Import('C');
    ASSERT_EQ(result.stop, ImportStop::None) << result.reason;
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.added, 1);

    const auto all = Customers();
    ASSERT_EQ(all.size(), 1u);
    const CUSTOMER_RECORD& c = all[0].record;
    EXPECT_EQ(+c.CUSNUM, 1);
    EXPECT_EQ(c.COMPANY.Value(), "Acme Tools");
    EXPECT_EQ(c.FNAME.Value(), "John");
    EXPECT_EQ(c.LNAME.Value(), "Smith");
    EXPECT_EQ(c.ADDRESS.Value(), "12 Main St");
    EXPECT_EQ(c.ADDRESS2.Value(), "");
    EXPECT_EQ(c.CITY.Value(), "Springfield");
    EXPECT_EQ(c.STATE.Value(), "IL");
    EXPECT_EQ(c.ZIP.Scaled(), 501);
    EXPECT_EQ(c.CREDIT.Scaled(), 10050);
    EXPECT_EQ(c.CONTACT.Value(), "Jane Doe");
    EXPECT_EQ(c.PHONE.Value(), "");
    EXPECT_EQ(c.FAX.Value(), "");
    EXPECT_EQ(c.EMAIL.Value(), "sales");
    // The fixed values.
    EXPECT_EQ(c.ACTIVE.Value(), "Yes");
    EXPECT_EQ(c.STATTYPE.Value(), "EMail");
    EXPECT_EQ(c.ADDEDBY.Value(), "System Import");
    EXPECT_EQ(c.ADDEDDATE.Ordinal(), loadmere::Today().Ordinal());
    EXPECT_EQ(+c.RESEND, 14.0);
    EXPECT_EQ(+c.NETDATE, 30u);
    EXPECT_EQ(+c.WARNING, 7);
    EXPECT_EQ(c.NOHTML.Value(), "Y");
    EXPECT_EQ(all[0].notes, "");
}

struct FileCase {
    const char* name;
    std::string content;
    char delimited;
    std::vector<std::vector<std::string>> expected;  // company, city, e-mail of every customer
};

std::ostream& operator<<(std::ostream& out, const FileCase& c) {
    return out << c.name;
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class ImportFiles : public CustomerImport, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ImportFiles, EveryLineBecomesOneCustomer) {
    const FileCase& c = GetParam();
    WriteImport(c.content);
    const ImportResult result = Import(c.delimited);
    ASSERT_EQ(result.stop, ImportStop::None) << result.reason;
    const auto all = Customers();
    ASSERT_EQ(all.size(), c.expected.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(+all[i].record.CUSNUM, static_cast<int32_t>(i + 1));
        EXPECT_EQ(all[i].record.COMPANY.Value(), c.expected[i][0]) << "customer " << i + 1;
        EXPECT_EQ(all[i].record.CITY.Value(), c.expected[i][1]) << "customer " << i + 1;
        EXPECT_EQ(all[i].record.EMAIL.Value(), c.expected[i][2]) << "customer " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFiles,
    ::testing::Values(
        FileCase{"pipe",
                 "Acme Tools|John|Smith|12 Main St||Springfield|IL|501|100.50|Jane Doe|||sales|\n"
                 "Bolt, Nut & Co|Ann|Lee|1 Elm||Dover|DE|19901|0|Ann|555|556|ann@bolt.example|\n",
                 'P',
                 {{"Acme Tools", "Springfield", "sales"},
                  {"Bolt, Nut & Co", "Dover", "ann@bolt.example"}}},
        FileCase{"comma",
                 "Acme Tools,John,Smith,12 Main St,,Springfield,IL,501,100.50,Jane Doe,,,sales,\n"
                 "Bolt,Ann,Lee,1 Elm,,Dover,DE,19901,0,Ann,555,556,ann@bolt.example,\n",
                 'C',
                 {{"Acme Tools", "Springfield", "sales"}, {"Bolt", "Dover", "ann@bolt.example"}}},
        // Read with the pipe, the comma line has no delimiter: all of it goes to the company,
        // cut to its 65 characters.
        FileCase{"comma_file_read_with_pipe",
                 "Acme Tools,John,Smith,12 Main St,,Springfield,IL,501,100.50,Jane Doe,,,sales,\n",
                 'P',
                 {{"Acme Tools,John,Smith,12 Main St,,Springfield,IL,501,100.50,Jane", "", ""}}},
        FileCase{"leading_delimiter_empty_company",
                 ",John,Smith,12 Main St,,Springfield,IL,501,1,Jane,,,sales,\n",
                 'C',
                 {{"", "Springfield", "sales"}}},
        FileCase{"comma_in_company_moves_later_fields",
                 "Acme, Inc.,John,Smith,12 Main St,,Springfield,IL,501,1,Jane,,,sales,\n",
                 'C',
                 {{"Acme", "", ""}}},
        FileCase{"short_line", "Acme,Springfield\n", 'C', {{"Acme", "", ""}}},
        FileCase{"last_line_without_line_end",
                 "A,,,,,Town,,,,,,,a@x\nB,,,,,City,,,,,,,b@x",
                 'C',
                 {{"A", "Town", "a@x"}, {"B", "City", "b@x"}}},
        FileCase{"empty_line_adds_blank_customer", "\n", 'C', {{"", "", ""}}},
        // A UTF-8 file reaches the table as text in the ANSI code page (Windows-1252 here);
        // what the code page lacks becomes "?".
        FileCase{"utf8_in_the_code_page",
                 "Caf\xC3\xA9 L\xC3\xA4nder,,,,,K\xC3\xB6ln,,,,,,,\xE2\x82\xAC@x,\n"
                 "\xC5\x81\xC3\xB3w \xC5\xBA \xE6\x9D\xB1,,,,,\xD0\x9C\xD0\xBE,,,,,,,a@x,\n",
                 'C',
                 {{"Caf\xE9 L\xE4nder", "K\xF6ln", "\x80@x"}, {"?\xF3w ? ?", "??", "a@x"}}},
        FileCase{"utf8_mark_dropped",
                 "\xEF\xBB\xBF" + std::string("Caf\xC3\xA9,,,,,Town,,,,,,,a@x,\n"),
                 'C',
                 {{"Caf\xE9", "Town", "a@x"}}},
        // Converted before the line is cut at 1000 characters: 600 two-byte letters are 600
        // characters, and the fields after them are read.
        FileCase{"utf8_long_line_cut_after_conversion",
                 Repeated("\xC3\xA9", 600) + ",,,,,Town,,,,,,,a@x,\n",
                 'C',
                 {{std::string(65, '\xE9'), "Town", "a@x"}}},
        // A file that is not well-formed UTF-8 (Windows-1252 text, a stray byte) or plain ASCII
        // is taken byte for byte.
        FileCase{"code_page_text_as_it_is",
                 "Caf\xE9,,,,,K\xF6ln,,,,,,,a@x,\n",
                 'C',
                 {{"Caf\xE9", "K\xF6ln", "a@x"}}},
        FileCase{"utf8_with_a_stray_byte_as_it_is",
                 "Caf\xC3\xA9,,,,,Town,,,,,,,a@x,\nB\xE9,,,,,City,,,,,,,b@x,\n",
                 'C',
                 {{"Caf\xC3\xA9", "Town", "a@x"}, {"B\xE9", "City", "b@x"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The file is converted piece by piece: a letter whose two bytes fall on both sides of a piece's
// end (64 KiB into the file) is converted whole.
TEST_F(CustomerImport, Utf8LetterAcrossTheCopysPiecesIsConvertedWhole) {
    constexpr size_t kPiece = 65536;
    const std::string company = std::string(30, 'x') + "\xC3\xA9";
    std::string text;
    while (text.size() + 200 < kPiece) text += std::string(97, 'F') + ",\n";
    text += std::string(kPiece - 1 - 30 - text.size() - 2, 'P') + ",\n";
    text += company + ",,,,,Town,,,,,,,a@x,\n" + "\xC3\xA9t\xC3\xA9,\n";
    ASSERT_EQ(text.substr(kPiece - 1, 2), "\xC3\xA9");
    WriteImport(text);
    ASSERT_EQ(Import('C').stop, ImportStop::None);
    const auto all = Customers();
    ASSERT_GE(all.size(), 2u);
    const std::string converted = company.substr(0, company.size() - 2) + "\xE9";
    EXPECT_EQ(all[all.size() - 2].record.COMPANY.Value(), converted);
    EXPECT_EQ(all[all.size() - 2].record.CITY.Value(), "Town");
    EXPECT_EQ(all.back().record.COMPANY.Value(), "\xE9t\xE9");
}

// The credit and the ZIP code are rounded on the digits the file holds, half away from zero, as
// the user reads them.
TEST_F(CustomerImport, NumbersAreRoundedOnTheirDecimalDigits) {
    const struct {
        const char* zip;
        const char* credit;
        int64_t zip_scaled;
        int64_t credit_scaled;
    } cases[] = {
        {"501", "1.005", 501, 101},
        {"501.5", "-12.345", 502, -1235},
        {"2.5", "8.675", 3, 868},
        {"-0.5", "1.00499", -1, 100},
        {"99999", "9999999.994", 99999, 999999999},
        {"100000", "10000000", 99999, 999999999},
    };
    std::string text;
    for (const auto& c : cases)
        text += std::string("x,,,,,,,") + c.zip + "," + c.credit + ",,,,,\n";
    WriteImport(text);
    ASSERT_EQ(Import('C').stop, ImportStop::None);
    const auto all = Customers();
    ASSERT_EQ(all.size(), std::size(cases));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].record.ZIP.Scaled(), cases[i].zip_scaled) << cases[i].zip;
        EXPECT_EQ(all[i].record.CREDIT.Scaled(), cases[i].credit_scaled) << cases[i].credit;
    }
}

TEST_F(CustomerImport, ShortLineLeavesLaterFieldsEmpty) {
    WriteImport("Acme,John,Smith,1 Main\n");
    ASSERT_EQ(Import('C').stop, ImportStop::None);
    const auto all = Customers();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].record.ADDRESS.Value(), "1 Main");
    EXPECT_EQ(all[0].record.ZIP.Scaled(), 0);
    EXPECT_EQ(all[0].record.CREDIT.Scaled(), 0);
    EXPECT_EQ(all[0].record.EMAIL.Value(), "");
}

struct NumberingCase {
    const char* name;
    std::vector<int32_t> existing;  // in file order
    std::vector<int32_t> imported;
};

std::ostream& operator<<(std::ostream& out, const NumberingCase& c) {
    return out << c.name;
}

class ImportNumbering : public CustomerImport,
                        public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(ImportNumbering, NumbersFollowTheHighestInTheTable) {
    const NumberingCase& c = GetParam();
    for (const int32_t n : c.existing) AddCustomer(n, "old " + std::to_string(n));
    WriteImport("a,\nb,\nc,\n");
    ASSERT_EQ(Import('C').stop, ImportStop::None);
    std::vector<int32_t> numbers;
    for (const auto& customer : Customers()) {
        if (customer.record.COMPANY.Value().size() == 1) numbers.push_back(+customer.record.CUSNUM);
    }
    EXPECT_EQ(numbers, c.imported);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportNumbering,
    ::testing::Values(NumberingCase{"empty_table", {}, {1, 2, 3}},
                      NumberingCase{"after_57", {57}, {58, 59, 60}},
                      NumberingCase{"highest_not_last_in_file", {12, 57, 3}, {58, 59, 60}},
                      NumberingCase{"only_zero", {0}, {1, 2, 3}},
                      NumberingCase{"negative_only", {-5}, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomerImport, ImportedCustomersHaveEmptyNotesWhateverTheOthersHave) {
    AddCustomer(1, "old", "notes of an old customer");
    WriteImport("new,\n");
    ASSERT_EQ(Import('C').stop, ImportStop::None);
    const auto all = Customers();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].notes, "notes of an old customer");
    EXPECT_EQ(all[1].notes, "");
}

// Another program adds customers 12, 13 and 15 after the import's scan: the lines that would
// have had those numbers get the next ones no customer holds.
TEST_F(CustomerImport, NumberTakenByAnotherProgramGivesTheLineTheNextFreeNumber) {
    AddCustomer(10, "old");
    WriteImport("first,\nsecond,\nthird,\n");
    const ImportResult result = loadmere::ImportCustomers(',', [](int32_t count) {
        if (count != 1) return;
        // After the scan, before the first add.
        std::thread other([] {
            DCTINIT();
            RELATE_CUSTOMER->OPEN();
            for (const int32_t number : {12, 13, 15}) {
                CUSTOMER.Clear();
                CUS.CUSNUM = number;
                CUS.COMPANY = "other";
                EXPECT_TRUE(CUSTOMER.Add());
            }
            RELATE_CUSTOMER->CLOSE();
            DCTKILL();
        });
        other.join();
    });
    ASSERT_EQ(result.stop, ImportStop::None);
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(result.not_added, 0);
    EXPECT_EQ(loadmere::NotAddedMessage(result), "");
    std::vector<std::pair<int32_t, std::string>> numbers;
    for (const auto& c : Customers())
        numbers.emplace_back(+c.record.CUSNUM, std::string(c.record.COMPANY.Value()));
    EXPECT_EQ(numbers, (std::vector<std::pair<int32_t, std::string>>{{10, "old"},
                                                                     {12, "other"},
                                                                     {13, "other"},
                                                                     {15, "other"},
                                                                     {11, "first"},
                                                                     {14, "second"},
                                                                     {16, "third"}}));
}

// The table refuses one line (a trigger on the file stands in for a write that fails): that line
// is counted and reported, the lines after it are added, and no number is used twice.
TEST_F(CustomerImport, LineTheTableRefusesIsCountedAndTheOthersAreAdded) {
    ASSERT_EQ(ExecInFile("CUSTOMER.TPS",
                         "CREATE TRIGGER refuse BEFORE INSERT ON records "
                         "WHEN NEW.k0 = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
              "");
    WriteImport("a,\nb,\nc,\nd,\ne,\n");
    const ImportResult result = Import('C');
    ASSERT_EQ(result.stop, ImportStop::None) << result.reason;
    EXPECT_EQ(result.count, 5);
    EXPECT_EQ(result.added, 4);
    EXPECT_EQ(result.not_added, 1);
    EXPECT_NE(result.add_error.find("refused"), std::string::npos) << result.add_error;
    EXPECT_EQ(loadmere::NotAddedMessage(result),
              "1 of the 5 lines of import.txt could not be added to the customer table "
              "CUSTOMER.TPS (" +
                  result.add_error + ").|4 customers were imported.");
    std::vector<std::pair<int32_t, std::string>> numbers;
    for (const auto& c : Customers())
        numbers.emplace_back(+c.record.CUSNUM, std::string(c.record.COMPANY.Value()));
    EXPECT_EQ(numbers, (std::vector<std::pair<int32_t, std::string>>{
                           {1, "a"}, {2, "b"}, {4, "d"}, {5, "e"}}));
}

// Many lines are added together; a refused one among them, wherever it falls, costs only itself:
// every other line is added once, in file order, with the numbers in turn.
class RefusedAmongMany : public CustomerImport, public ::testing::WithParamInterface<int> {};

TEST_P(RefusedAmongMany, CostsOnlyThatLine) {
    constexpr int kLines = 700;
    const int refused = GetParam();
    const std::string trigger =
        "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.k0 = " + std::to_string(refused) +
        " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    ASSERT_EQ(ExecInFile("CUSTOMER.TPS", trigger.c_str()), "");
    std::string lines;
    for (int n = 1; n <= kLines; ++n) lines += "line " + std::to_string(n) + ",\n";
    WriteImport(lines);
    const ImportResult result = Import('C');
    ASSERT_EQ(result.stop, ImportStop::None) << result.reason;
    EXPECT_EQ(result.count, kLines);
    EXPECT_EQ(result.added, kLines - 1);
    EXPECT_NE(result.add_error.find("refused"), std::string::npos) << result.add_error;
    std::vector<std::pair<int32_t, std::string>> expected, numbers;
    for (int n = 1; n <= kLines; ++n) {
        if (n != refused) expected.emplace_back(n, "line " + std::to_string(n));
    }
    for (const auto& c : Customers())
        numbers.emplace_back(+c.record.CUSNUM, std::string(c.record.COMPANY.Value()));
    EXPECT_EQ(numbers, expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, RefusedAmongMany, ::testing::Values(1, 64, 65, 300, 513, 700));

// The highest number is taken: no line can have a number, and the run still ends and says so.
TEST_F(CustomerImport, NoNumberLeftEndsTheRunAndEveryLineIsReported) {
    AddCustomer(INT32_MAX, "last");
    WriteImport("a,\nb,\n");
    const ImportResult result = Import('C');
    ASSERT_EQ(result.stop, ImportStop::None);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(result.not_added, 2);
    EXPECT_EQ(loadmere::NotAddedMessage(result),
              "2 of the 2 lines of import.txt could not be added to the customer table "
              "CUSTOMER.TPS (no customer number is left).|No customer was imported.");
    EXPECT_EQ(Customers().size(), 1u);
}

// Two imports in processes of their own add to one table at once, both from the same scan (each
// in a working folder of its own, since the working copy belongs to one run; the second reaches
// the table through a symbolic link): every line of both files is added once, each customer with
// a number of its own.
TEST_F(CustomerImport, TwoImportsAtOnceInOtherProcessesAddEveryLineOfBoth) {
    constexpr int kLines = 5000;
    AddCustomer(1, "old");
    const std::filesystem::path second = folder.Path() / "second";
    std::filesystem::create_directory(second);
    std::filesystem::create_symlink(folder.Path() / "CUSTOMER.TPS", second / "CUSTOMER.TPS");
    for (const auto& [where, tag] : {std::pair{folder.Path(), "a"}, std::pair{second, "b"}}) {
        std::string text;
        for (int n = 1; n <= kLines; ++n) {
            text += std::string(tag) + " " + std::to_string(n) + ",,,,,City,,,,,,," + tag + "@x,\n";
        }
        ASSERT_TRUE(test_support::WriteFile(where / "import.txt", text));
    }
    loadmere::CloseImportTables();

    tables_test::ChildProcess a({IMPORT_PROBE, folder.Path().string(), "wait"});
    tables_test::ChildProcess b({IMPORT_PROBE, second.string(), "wait"});
    ASSERT_TRUE(a.Started());
    ASSERT_TRUE(b.Started());
    // Both have scanned the table and read their first line before either adds.
    for (tables_test::ChildProcess* probe : {&a, &b}) {
        EXPECT_EQ(probe->ReadLine(30000), "0");
        EXPECT_EQ(probe->ReadLine(30000), "1");
    }
    a.Write("go\n");
    b.Write("go\n");
    for (tables_test::ChildProcess* probe : {&a, &b}) {
        std::string last;
        for (std::string line = probe->ReadLine(60000); !line.empty();
             line = probe->ReadLine(60000)) {
            last = line;
        }
        EXPECT_EQ(last, "done " + std::to_string(kLines) + " " + std::to_string(kLines) + " 0");
        EXPECT_EQ(probe->Wait(30000), 0);
    }

    loadmere::OpenImportTables();
    std::set<int32_t> numbers;
    std::multiset<std::string> companies;
    for (const auto& c : Customers()) {
        numbers.insert(+c.record.CUSNUM);
        companies.insert(std::string(c.record.COMPANY.Value()));
    }
    EXPECT_EQ(numbers.size(), static_cast<size_t>(2 * kLines + 1));
    EXPECT_EQ(companies.size(), static_cast<size_t>(2 * kLines + 1));
    for (const char* tag : {"a", "b"}) {
        for (int n = 1; n <= kLines; ++n) {
            ASSERT_EQ(companies.count(std::string(tag) + " " + std::to_string(n)), 1u)
                << tag << " " << n;
        }
    }
    loadmere::CloseImportTables();
    EXPECT_EQ(tables_test::IntegrityCheck(folder.Path() / "CUSTOMER.TPS"), "ok");
    loadmere::OpenImportTables();
}

TEST_F(CustomerImport, CountGrowsLineByLine) {
    WriteImport("a,\nb,\nc,\n");
    ASSERT_EQ(Import('C').stop, ImportStop::None);
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(CustomerImport, BackupHoldsTheTableAsItWasBeforeTheImport) {
    AddCustomer(1, "one");
    AddCustomer(2, "two");
    ASSERT_TRUE(test_support::WriteFile("cus_back.tps", "an old backup that is no table at all"));
    WriteImport("three,\nfour,\n");
    const ImportResult result = Import('C');
    ASSERT_EQ(result.stop, ImportStop::None);
    EXPECT_EQ(tables_test::IntegrityCheck("cus_back.tps"), "ok");
    EXPECT_EQ(RecordsInFile("cus_back.tps"), 2);
    EXPECT_EQ(RecordsInFile("CUSTOMER.TPS"), 4);
    // Nothing of the copy is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        EXPECT_EQ(entry.path().filename().string().find(".cus_back"), std::string::npos);
    }
}

TEST_F(CustomerImport, BackupIsOneCommittedStateWhileAnotherConnectionWrites) {
    constexpr int kBatch = 25;
    std::atomic<bool> stop{false};
    std::atomic<int> batches{0};
    std::atomic<bool> writer_failed{false};
    std::thread writer([&] {
        DCTINIT();
        if (RELATE_CUSTOMER->OPEN() != Level::Benign) writer_failed = true;
        tables::File* files[] = {&CUSTOMER};
        for (int32_t n = 1000; !stop && !writer_failed;) {
            if (!tables::Logout(10, files)) {
                writer_failed = true;
                break;
            }
            for (int i = 0; i < kBatch; ++i) {
                CUSTOMER.Clear();
                CUS.CUSNUM = n++;
                CUS_CUSNOTES = std::string(500, 'n');
                if (!CUSTOMER.Add()) writer_failed = true;
            }
            if (!tables::Commit()) writer_failed = true;
            ++batches;
        }
        RELATE_CUSTOMER->CLOSE();
        DCTKILL();
    });
    while (batches < 3 && !writer_failed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 5; ++i) {
        const std::string target = "backup" + std::to_string(i) + ".tps";
        std::string why;
        ASSERT_TRUE(tables::BackupTableFile("CUSTOMER.TPS", target, loadmere::kBackupWait, &why))
            << why;
        EXPECT_EQ(tables_test::IntegrityCheck(target), "ok");
        const int64_t records = RecordsInFile(target);
        EXPECT_GT(records, 0);
        EXPECT_EQ(records % kBatch, 0) << "a copy holds part of a transaction";
    }
    stop = true;
    writer.join();
    EXPECT_FALSE(writer_failed);
}

// A table file that another program turned to WAL mode has committed customers in its WAL that
// the file itself does not hold yet: the backup holds them all the same.
TEST_F(CustomerImport, BackupOfATableInWalModeHoldsWhatTheWalHolds) {
    AddCustomer(1, "one");
    loadmere::CloseImportTables();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("CUSTOMER.TPS", &other), SQLITE_OK);
    // No checkpoint: the rows stay in the WAL while this connection is open.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "INSERT INTO records (rec, k0) SELECT rec, 2 FROM records;"
                           "INSERT INTO records (rec, k0) SELECT rec, 3 FROM records WHERE k0 = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    std::string why;
    EXPECT_TRUE(
        tables::BackupTableFile("CUSTOMER.TPS", "cus_back.tps", loadmere::kBackupWait, &why))
        << why;
    sqlite3_close(other);
    EXPECT_EQ(tables_test::IntegrityCheck("cus_back.tps"), "ok");
    EXPECT_EQ(RecordsInFile("cus_back.tps"), 3);
    loadmere::OpenImportTables();
}

TEST_F(CustomerImport, EmptyFileAddsNothingButIsBackedUp) {
    AddCustomer(1, "one");
    WriteImport("");
    const ImportResult result = Import('C');
    EXPECT_EQ(result.stop, ImportStop::None);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(counts, std::vector<int32_t>{0});
    EXPECT_EQ(RecordsInFile("cus_back.tps"), 1);
    EXPECT_EQ(Customers().size(), 1u);
}

TEST_F(CustomerImport, MissingImportFileAddsNothingAndDoesNotImportTheOldWorkingCopy) {
    loadmere::CloseImportTables();
    ASSERT_TRUE(test_support::WriteFile("dostext.txt", "left from an earlier import,\n"));
    loadmere::OpenImportTables();
    const ImportResult result = Import('C');
    EXPECT_EQ(result.stop, ImportStop::ImportFile);
    EXPECT_NE(result.reason.find("import.txt"), std::string::npos) << result.reason;
    EXPECT_TRUE(Customers().empty());
    EXPECT_EQ(test_support::ReadFile("dostext.txt"), "left from an earlier import,\n");
    EXPECT_EQ(loadmere::StopMessage(result.stop, result.reason, false),
              "import.txt could not be copied to dostext.txt (" + result.reason +
                  ").|No customer was imported.");
}

TEST_F(CustomerImport, WorkingCopyReadByAnotherRunIsNotOverwritten) {
    WriteImport("new,\n");
    ASSERT_TRUE(test_support::WriteFile("dostext.txt", "being read,\n"));
    // Another import reading the working copy holds it denying writes.
    const int other = ::open("dostext.txt", O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    const ImportResult result = Import('C');
    ::close(other);
    EXPECT_EQ(result.stop, ImportStop::ImportFile);
    EXPECT_TRUE(Customers().empty());
    EXPECT_EQ(test_support::ReadFile("dostext.txt"), "being read,\n");
}

// A run that stops before it adds (a second import while the first reads the working copy, no
// import.txt) leaves the backup of the last import byte for byte, although the table has grown
// since: that backup is still the table before the last import.
struct StoppedRunCase {
    const char* name;
    bool import_file;        // import.txt is there
    bool working_copy_held;  // another run reads dostext.txt
};

std::ostream& operator<<(std::ostream& out, const StoppedRunCase& c) {
    return out << c.name;
}

class StoppedRun : public CustomerImport, public ::testing::WithParamInterface<StoppedRunCase> {};

TEST_P(StoppedRun, LeavesTheBackupOfTheLastImportAsItWas) {
    const StoppedRunCase& c = GetParam();
    AddCustomer(1, "one");
    WriteImport("two,\n");
    ASSERT_EQ(Import('C').stop, ImportStop::None);
    const std::optional<std::string> backup = test_support::ReadFile("cus_back.tps");
    ASSERT_TRUE(backup);
    ASSERT_EQ(RecordsInFile("cus_back.tps"), 1);
    AddCustomer(3, "added since");

    std::filesystem::remove("import.txt");
    if (c.import_file) WriteImport("four,\n");
    loadmere::CloseImportTables();
    const int other = c.working_copy_held ? ::open("dostext.txt", O_RDONLY) : -1;
    if (c.working_copy_held) {
        ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    }
    loadmere::OpenImportTables();
    const ImportResult result = Import('C');
    if (other >= 0) ::close(other);

    EXPECT_EQ(result.stop, ImportStop::ImportFile) << result.reason;
    EXPECT_EQ(Customers().size(), 3u);
    EXPECT_EQ(test_support::ReadFile("cus_back.tps"), backup);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppedRun,
                         ::testing::Values(StoppedRunCase{"import_file_missing", false, false},
                                           StoppedRunCase{"working_copy_read_by_another_run", true,
                                                          true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A backup killed midway leaves its hidden copy and that copy's journal beside the backup: the
// next import removes those of ended programs (also in the form of earlier versions, without the
// host) and keeps those of programs that still run.
TEST_F(CustomerImport, NextImportRemovesWhatKilledBackupsLeft) {
    const std::string host = tables::HostTag();
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    const std::vector<std::string> left = {
        ".cus_back.tps-" + host + "-" + ended + "-0.new",
        ".cus_back.tps-" + host + "-" + ended + "-0.new-journal",
        ".cus_back.tps-" + ended + "-3.new",
        ".cus_back.tps-" + ended + "-3.new-journal",
    };
    const std::vector<std::string> kept = {
        ".cus_back.tps-" + host + "-" + running + "-0.new",
        ".cus_back.tps-" + running + "-1.new-journal",
        ".cus_back.tps-" + host + "-" + ended + "-0.old",
        ".other.tps-" + host + "-" + ended + "-0.new",
    };
    for (const auto& name : left) ASSERT_TRUE(test_support::WriteFile(name, "a killed copy"));
    for (const auto& name : kept) ASSERT_TRUE(test_support::WriteFile(name, "in use"));
    WriteImport("one,\n");
    ASSERT_EQ(Import('C').stop, ImportStop::None);
    for (const auto& name : left) EXPECT_FALSE(std::filesystem::exists(name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
    EXPECT_EQ(RecordsInFile("cus_back.tps"), 0);
}

// "import.txt" does not fit on the disk beside the rest: the run stops, and the part of it that
// was copied does not stay as the working copy.
TEST_F(CustomerImport, CopyCutShortByAFullDiskLeavesNoWorkingCopy) {
    loadmere::CloseImportTables();
    {
        import_test::SmallDisk disk(folder.Path(), 4 << 20);
        if (!disk.Mounted()) {
            loadmere::OpenImportTables();
            GTEST_SKIP() << "mounting a small disk needs root";
        }
        loadmere::OpenImportTables();
        std::string text;
        while (text.size() < (1 << 20)) text += "Company,First,Last,Street,,City,ST,1,2,,,,m@x,\n";
        WriteImport(text);
        ASSERT_TRUE(test_support::WriteFile("dostext.txt", "an earlier working copy,\n"));
        ASSERT_TRUE(disk.Fill(256 << 10));
        const ImportResult result = Import('C');
        EXPECT_EQ(result.stop, ImportStop::ImportFile);
        EXPECT_EQ(result.reason, "dostext.txt: No space left on device");
        EXPECT_FALSE(std::filesystem::exists("dostext.txt"));
        EXPECT_TRUE(Customers().empty());
        loadmere::CloseImportTables();
    }
    loadmere::OpenImportTables();
}

TEST_F(CustomerImport, CustomerTableLockedByAnotherProgramAddsNothing) {
    AddCustomer(1, "one");
    WriteImport("new,\n");
    tables_test::SqliteLockHolder holder(folder.Path() / "CUSTOMER.TPS", "BEGIN EXCLUSIVE;");
    ASSERT_TRUE(holder.Held());
    const ImportResult result = Import('C');
    holder.Release();
    EXPECT_EQ(result.stop, ImportStop::CustomerTable);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_FALSE(std::filesystem::exists("cus_back.tps"));
    EXPECT_EQ(RecordsInFile("CUSTOMER.TPS"), 1);
}

// Another program adding customers while a long import runs gets its turn between the import's
// transactions, not only once the import ends; the import adds every line all the same.
TEST_F(CustomerImport, AnotherWriterGetsItsTurnBetweenTheImportsTransactions) {
    constexpr int kLines = 20000;
    std::string text;
    for (int n = 1; n <= kLines; ++n) text += "line " + std::to_string(n) + ",\n";
    WriteImport(text);
    tables_test::ChildProcess writer({CUSTOMER_WRITER, folder.Path().string()});
    ASSERT_TRUE(writer.Started());
    std::string started;
    const auto start = std::chrono::steady_clock::now();
    const ImportResult result = loadmere::ImportCustomers(',', [&](int32_t count) {
        // After the import's scan of the numbers, before its first transaction: the writer adds
        // once at once.
        if (count == 1) {
            writer.Write("go\n");
            started = writer.ReadLine(30000);
        }
        // A slow import: about two seconds, ten transactions.
        if (count % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    const auto took = std::chrono::steady_clock::now() - start;
    writer.CloseInput();
    const std::string done = writer.ReadLine(30000);
    EXPECT_EQ(writer.Wait(30000), 0);
    ASSERT_EQ(started, "started");
    ASSERT_EQ(result.stop, ImportStop::None) << result.reason;
    EXPECT_EQ(result.added, kLines);
    EXPECT_GE(took, std::chrono::seconds(2));
    int adds = 0;
    int failed = -1;
    long long longest_ms = -1;
    ASSERT_EQ(std::sscanf(done.c_str(), "done %d %d %lld", &adds, &failed, &longest_ms), 3) << done;
    EXPECT_GE(adds, 10) << done;
    EXPECT_EQ(failed, 0) << done;
    // A transaction of the import and its commit, with room for a slow disk.
    EXPECT_LT(longest_ms, 1000) << done;
}

TEST_F(CustomerImport, KilledImportLeavesASoundTableOfWholeCustomers) {
    constexpr int kLines = 100000;
    std::string text;
    for (int n = 1; n <= kLines; ++n) {
        const std::string s = std::to_string(n);
        text += "Company " + s + ",First " + s + ",Last,Street " + s + ",,City " + s + ",ST," + s +
                "," + s + ".25,Contact " + s + ",555,556,mail" + s + "@example.com,\n";
    }
    WriteImport(text);
    loadmere::CloseImportTables();

    tables_test::ChildProcess probe({IMPORT_PROBE, folder.Path().string()});
    ASSERT_TRUE(probe.Started());
    // Beyond the first transaction of adds: customers are in the table. The table is looked at
    // beside the reading of the probe's counts, which must go on meanwhile: a probe that cannot
    // write its count waits, with the table in its hands.
    std::atomic<bool> committed{false};
    std::atomic<bool> reading{true};
    std::thread watcher([&] {
        while (reading && !committed) {
            committed = RecordsInFile(folder.Path() / "CUSTOMER.TPS") > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (std::string line = probe.ReadLine(60000); !line.empty(); line = probe.ReadLine(60000)) {
        if (committed || line.rfind("done", 0) == 0) break;
    }
    probe.Kill();
    reading = false;
    watcher.join();

    loadmere::OpenImportTables();
    const auto all = Customers();
    ASSERT_GT(all.size(), 0u);
    ASSERT_LT(all.size(), static_cast<size_t>(kLines)) << "the import ended before it was killed";
    for (size_t i = 0; i < all.size(); ++i) {
        const CUSTOMER_RECORD& c = all[i].record;
        const std::string s = std::to_string(i + 1);
        ASSERT_EQ(+c.CUSNUM, static_cast<int32_t>(i + 1));
        ASSERT_EQ(c.COMPANY.Value(), "Company " + s);
        ASSERT_EQ(c.CITY.Value(), "City " + s);
        ASSERT_EQ(c.CREDIT.Scaled(), static_cast<int64_t>(i + 1) * 100 + 25);
        ASSERT_EQ(c.EMAIL.Value(), "mail" + s + "@example.com");
        ASSERT_EQ(c.STATTYPE.Value(), "EMail");
    }
    loadmere::CloseImportTables();
    EXPECT_EQ(tables_test::IntegrityCheck(folder.Path() / "CUSTOMER.TPS"), "ok");
    loadmere::OpenImportTables();
}

// An "import.txt" that is no regular file is not read: a FIFO would hold the run in its open for
// ever, a link to a device would be read as it is (/dev/zero until the disk is full). The import
// and the trial both say at once that it cannot be read, and nothing is added or backed up.
struct SpecialFileCase {
    const char* name;
    bool trial;
    bool fifo;  // else a link to /dev/null
};

std::ostream& operator<<(std::ostream& out, const SpecialFileCase& c) {
    return out << c.name;
}

class SpecialImportFile : public CustomerImport,
                          public ::testing::WithParamInterface<SpecialFileCase> {};

TEST_P(SpecialImportFile, IsRefusedAtOnceAsOneThatCannotBeRead) {
    const SpecialFileCase& c = GetParam();
    if (c.fifo) {
        ASSERT_EQ(::mkfifo("import.txt", 0644), 0);
    } else {
        std::filesystem::create_symlink("/dev/null", "import.txt");
    }
    // A run that waits in the FIFO's open is let go after a while, and the test fails.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool held = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (ended.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) return;
        held = true;
        const int writer = ::open("import.txt", O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    });
    ImportStop stop;
    std::string reason;
    if (c.trial) {
        const loadmere::TrialResult result = loadmere::TrialImport(',');
        stop = result.stop;
        reason = result.reason;
    } else {
        const ImportResult result = Import('C');
        stop = result.stop;
        reason = result.reason;
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    EXPECT_FALSE(held) << "the run waited in the open of import.txt";
    EXPECT_EQ(stop, ImportStop::ImportFile);
    EXPECT_EQ(reason, "import.txt cannot be read: it is not a regular file");
    EXPECT_EQ(loadmere::StopMessage(stop, reason, c.trial),
              std::string("import.txt could not be copied to dostext.txt (import.txt cannot be "
                          "read: it is not a regular file).|") +
                  (c.trial ? "The sample was not changed." : "No customer was imported."));
    EXPECT_TRUE(Customers().empty());
    EXPECT_FALSE(std::filesystem::exists("cus_back.tps"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialImportFile,
                         ::testing::Values(SpecialFileCase{"import_fifo", false, true},
                                           SpecialFileCase{"import_device_link", false, false},
                                           SpecialFileCase{"trial_fifo", true, true},
                                           SpecialFileCase{"trial_device_link", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- trial import ----------------------------------------------------------------------------

class TrialImport : public CustomerImport {
protected:
    void SetUp() override {
        CustomerImport::SetUp();
        loadmere::ClearSampleFields();
    }
};

TEST_F(TrialImport, PanelGetsTheSecondLineAndNoTableChanges) {
    AddCustomer(5, "five");
    WriteImport(
        "First|F1|L1|A1||C1|S1|11111|1|K1|111|112|one@x|\n"
        "Second Co|Ann|Lee|1 Elm|Suite 2|Dover|DE|19901|250.75|Bob|(302) 555-0100|(302) "
        "555-0101|ann@second.example|\n"
        "Third|F3|L3|A3||C3|S3|33333|3|K3|333|334|three@x|\n");
    const loadmere::TrialResult result = loadmere::TrialImport('|');
    ASSERT_EQ(result.stop, ImportStop::None) << result.reason;
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(COMPANY.Value(), "Second Co");
    EXPECT_EQ(FNAME.Value(), "Ann");
    EXPECT_EQ(LNAME.Value(), "Lee");
    EXPECT_EQ(ADDRESS.Value(), "1 Elm");
    EXPECT_EQ(ADDRESS2.Value(), "Suite 2");
    EXPECT_EQ(CITY.Value(), "Dover");
    EXPECT_EQ(STATE.Value(), "DE");
    EXPECT_EQ(ZIP.Scaled(), 19901);
    EXPECT_EQ(CREDIT.Scaled(), 25075);
    EXPECT_EQ(CONTACT.Value(), "Bob");
    EXPECT_EQ(PHONE.Value(), "(302) 555-0100");
    EXPECT_EQ(FAX.Value(), "(302) 555-0101");
    EXPECT_EQ(EMAIL.Value(), "ann@second.example");

    const auto all = Customers();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(+all[0].record.CUSNUM, 5);
    EXPECT_FALSE(std::filesystem::exists("cus_back.tps"));
}

TEST_F(TrialImport, FirstFieldEmptyLeavesCompanyBlank) {
    WriteImport("x,,\n,John,Smith,\n");
    ASSERT_EQ(loadmere::TrialImport(',').stop, ImportStop::None);
    EXPECT_EQ(COMPANY.Value(), "");
    EXPECT_EQ(FNAME.Value(), "John");
}

TEST_F(TrialImport, Utf8FileShowsItsTextInTheCodePage) {
    WriteImport("x,\nCaf\xC3\xA9 L\xC3\xA4nder,J\xC3\xBCrgen,\n");
    ASSERT_EQ(loadmere::TrialImport(',').stop, ImportStop::None);
    EXPECT_EQ(COMPANY.Value(), "Caf\xE9 L\xE4nder");
    EXPECT_EQ(FNAME.Value(), "J\xFCrgen");
}

TEST_F(TrialImport, OneLineFileShowsThatLine) {
    WriteImport("Only,One,\n");
    const loadmere::TrialResult result = loadmere::TrialImport(',');
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(COMPANY.Value(), "Only");
    EXPECT_EQ(FNAME.Value(), "One");
}

TEST_F(TrialImport, EmptyFileLeavesThePanelEmpty) {
    WriteImport("");
    const loadmere::TrialResult result = loadmere::TrialImport(',');
    EXPECT_EQ(result.stop, ImportStop::None);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(COMPANY.Value(), "");
}

TEST_F(TrialImport, MissingImportFileIsReportedAndLeavesThePanel) {
    const loadmere::TrialResult result = loadmere::TrialImport(',');
    EXPECT_EQ(result.stop, ImportStop::ImportFile);
    EXPECT_EQ(loadmere::StopMessage(result.stop, result.reason, true).substr(0, 10), "import.txt");
    EXPECT_EQ(COMPANY.Value(), "");
}

}  // namespace
