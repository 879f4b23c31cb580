// Speed of the customer import beside the sqlite3 tool's ".import" of the same rows.
//
// For each size N: a customer table of N customers and an "import.txt" of N lines; the import
// (next number, working copy, backup, adds: ImportCustomers as the program runs it) is timed
// against `sqlite3 reference.db ".import --csv import.txt customers"`, which reads the same file
// into a table of the same columns (the 13 fields and the empty one after the last delimiter)
// holding N rows already, with an index for each of the customer table's four keys beside the
// number (the row id stands for that one), in one transaction. Both start from a fresh copy of
// their table each round, in turns, so both see the same machine; the best round of each counts.
//
//   bench_import [lines ...]
// Sizes: the arguments, else BENCH_IMPORT_LINES (numbers separated by blanks or commas), else
// 100000 and 1000000 (about three minutes with the set-up). BENCH_IMPORT_ROUNDS sets the rounds
// (default 3); BENCH_IMPORT_FOLDER a folder to work in (default: a new one under the temporary
// folder, removed at the end). The last line gives the ratio of the import's time to the tool's
// for every size.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "import/customer_import.h"
#include "tables/table_errors.h"
#include "tables/transaction.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

int Shell(const std::string& command) {
    return std::system(command.c_str());
}

std::vector<long> Sizes(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::stol(argv[i]));
    if (sizes.empty()) {
        if (const char* env = std::getenv("BENCH_IMPORT_LINES")) {
            std::string text(env);
            std::replace(text.begin(), text.end(), ',', ' ');
            std::istringstream in(text);
            for (long n; in >> n;) sizes.push_back(n);
        }
    }
    if (sizes.empty()) sizes = {100'000, 1'000'000};
    return sizes;
}

// The customers already in the table, in one transaction.
bool BuildTable(long customers) {
    fs::remove(loadmere::kCustomerFile);
    if (RELATE_CUSTOMER->OPEN() != Level::Benign) return false;
    std::array<tables::File*, 1> files = {&CUSTOMER};
    if (!tables::Logout(60, files)) return false;
    for (int32_t n = 1; n <= customers; ++n) {
        CUSTOMER.Clear();
        CUS.CUSNUM = n;
        CUS.COMPANY = "Existing Company " + std::to_string(n);
        CUS.LNAME = "Name" + std::to_string(n % 997);
        CUS.ZIP.SetScaled(n % 100'000);
        CUS.PHONE = "(555) " + std::to_string(1'000'000 + n);
        CUS.ACTIVE = "Yes";
        CUS.STATTYPE = "EMail";
        CUS_CUSNOTES = "notes of customer " + std::to_string(n);
        if (!CUSTOMER.Add()) {
            tables::Rollback();
            return false;
        }
    }
    const bool ok = tables::Commit();
    RELATE_CUSTOMER->CLOSE();
    return ok;
}

bool WriteImportFile(long lines) {
    FILE* f = std::fopen(loadmere::kImportFile, "w");
    if (!f) return false;
    for (long n = 1; n <= lines; ++n) {
        std::fprintf(
            f,
            "Imported Company %ld,First%ld,Last%ld,%ld Main Street,Suite %ld,Springfield,IL,%05ld,"
            "%ld.50,Contact %ld,(555) %07ld,(555) %07ld,customer%ld@example.com,\n",
            n, n % 1000, n % 977, n, n % 50, n % 100'000, n % 10'000, n, 2'000'000 + n,
            3'000'000 + n, n);
    }
    return std::fclose(f) == 0;
}

// The reference table: the columns of a line, the same rows already in it as the customer table
// holds, and an index for each key of the customer table but the number.
bool BuildReference(long rows) {
    fs::remove("reference.db");
    const std::string sql =
        "PRAGMA journal_mode=DELETE;"
        "CREATE TABLE customers (company TEXT, fname TEXT, lname TEXT, address TEXT, "
        "address2 TEXT, city TEXT, state TEXT, zip TEXT, credit TEXT, contact TEXT, phone TEXT, "
        "fax TEXT, email TEXT, rest TEXT);"
        "CREATE INDEX customers_company ON customers (company);"
        "CREATE INDEX customers_zip ON customers (zip);"
        "CREATE INDEX customers_phone ON customers (phone);"
        "CREATE INDEX customers_lname ON customers (lname);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(rows) +
        ") INSERT INTO customers SELECT 'Existing Company ' || i, '', 'Name' || (i % 997), '', "
        "'', '', '', printf('%05d', i % 100000), '', '', '(555) ' || (1000000 + i), '', '', '' "
        "FROM n;";
    return Shell("sqlite3 reference.db \"" + sql + "\" > /dev/null") == 0;
}

struct Round {
    double import_s = 0;
    double tool_s = 0;
};

// One round of both, each from a fresh copy of its table; a negative time for a side that failed.
Round RunRound(long lines) {
    Round round;
    fs::copy_file("customers.tps", loadmere::kCustomerFile, fs::copy_options::overwrite_existing);
    fs::remove(loadmere::kCustomerBackup);
    // The fresh copy goes to the disk before the clock starts: its writing is no part of the run.
    ::sync();
    loadmere::OpenImportTables();
    const auto start = Clock::now();
    const loadmere::ImportResult result = loadmere::ImportCustomers(',', [](int32_t) {});
    round.import_s = Seconds(Clock::now() - start);
    const int64_t records = CUSTOMER.Records();
    loadmere::CloseImportTables();
    if (result.stop != loadmere::ImportStop::None || result.added != lines ||
        records != 2 * lines) {
        std::printf("import failed: %s (added %d, records %lld)\n", result.reason.c_str(),
                    result.added, static_cast<long long>(records));
        round.import_s = -1;
    }

    fs::copy_file("reference.tps", "reference.db", fs::copy_options::overwrite_existing);
    ::sync();
    const auto tool_start = Clock::now();
    const int status = Shell("sqlite3 reference.db \".import --csv import.txt customers\"");
    round.tool_s = Seconds(Clock::now() - tool_start);
    if (status != 0) {
        std::printf("the sqlite3 tool failed\n");
        round.tool_s = -1;
    }
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<long> sizes = Sizes(argc, argv);
    const char* rounds_env = std::getenv("BENCH_IMPORT_ROUNDS");
    const int rounds = rounds_env ? std::max(1, std::atoi(rounds_env)) : 3;
    const char* folder_env = std::getenv("BENCH_IMPORT_FOLDER");
    const fs::path folder =
        folder_env ? fs::path(folder_env)
                   : fs::temp_directory_path() / ("bench_import_" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();

    std::string summary;
    bool failed = false;
    for (const long lines : sizes) {
        std::printf("%ld lines into %ld customers, in %s:\n", lines, lines, folder.c_str());
        std::fflush(stdout);
        if (!BuildTable(lines) || !WriteImportFile(lines) || !BuildReference(lines)) {
            std::printf("set-up failed: %s\n", tables::ErrorTextForDisplay().c_str());
            return 1;
        }
        fs::rename(loadmere::kCustomerFile, "customers.tps");
        fs::rename("reference.db", "reference.tps");
        double best_import = 0, best_tool = 0;
        for (int r = 1; r <= rounds; ++r) {
            const Round round = RunRound(lines);
            if (round.import_s < 0 || round.tool_s < 0) {
                failed = true;
                break;
            }
            std::printf("  round %d: import %.3f s, sqlite3 .import %.3f s\n", r, round.import_s,
                        round.tool_s);
            std::fflush(stdout);
            best_import = r == 1 ? round.import_s : std::min(best_import, round.import_s);
            best_tool = r == 1 ? round.tool_s : std::min(best_tool, round.tool_s);
        }
        if (failed) break;
        std::printf(
            "  best: import %.3f s (%.2f us a line), sqlite3 .import %.3f s (%.2f us a "
            "row): %.2f x\n",
            best_import, best_import * 1e6 / static_cast<double>(lines), best_tool,
            best_tool * 1e6 / static_cast<double>(lines), best_import / best_tool);
        char part[96];
        std::snprintf(part, sizeof part, "%s%.2f x at %ld lines", summary.empty() ? "" : ", ",
                      best_import / best_tool, lines);
        summary += part;
    }
    DCTKILL();
    if (!folder_env) {
        fs::current_path("/");
        fs::remove_all(folder);
    }
    if (failed) return 1;
    std::printf("import / sqlite3 .import (time): %s\n", summary.c_str());
    return 0;
}
