// Speed of the customer import: 100 000 lines of "import.txt" imported into a customer table
// that already holds 100 000 customers, in lines per second, beside the sqlite3 command-line
// tool adding the same rows to a copy of the same table one statement at a time.
//   bench_import [folder] [lines for the sqlite3 tool]
// (default: a new folder under the temporary folder, removed at the end; the tool adds all
// 100 000 rows, which takes minutes: a smaller number gives its rate sooner)
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dictionary/dictionary.h"
#include "import/customer_import.h"
#include "tables/table_errors.h"
#include "tables/transaction.h"

namespace {

constexpr int kCustomers = 100'000;
constexpr int kLines = 100'000;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

bool BuildTable() {
    if (RELATE_CUSTOMER->OPEN() != Level::Benign) return false;
    std::array<tables::File*, 1> files = {&CUSTOMER};
    if (!tables::Logout(60, files)) return false;
    for (int32_t n = 1; n <= kCustomers; ++n) {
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

bool WriteImportFile() {
    FILE* f = std::fopen(loadmere::kImportFile, "w");
    if (!f) return false;
    for (int n = 1; n <= kLines; ++n) {
        std::fprintf(
            f,
            "Imported Company %d,First%d,Last%d,%d Main Street,Suite %d,Springfield,IL,%05d,%d.50,"
            "Contact %d,(555) %07d,(555) %07d,customer%d@example.com,\n",
            n, n % 1000, n % 977, n, n % 50, n % 100'000, n % 10'000, n, 2'000'000 + n,
            3'000'000 + n, n);
    }
    return std::fclose(f) == 0;
}

// Runs a shell command; its exit status.
int Shell(const std::string& command) {
    return std::system(command.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const bool own_folder = argc < 2;
    const std::filesystem::path folder =
        own_folder
            ? std::filesystem::temp_directory_path() / ("bench_import_" + std::to_string(getpid()))
            : std::filesystem::path(argv[1]);
    const long tool_lines = argc > 2 ? std::stol(argv[2]) : kLines;
    std::filesystem::remove_all(folder / "reference");
    std::filesystem::create_directories(folder / "reference");
    std::filesystem::current_path(folder);
    std::filesystem::remove(loadmere::kCustomerFile);
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();

    std::printf("building a table of %d customers and an import file of %d lines in %s\n",
                kCustomers, kLines, folder.c_str());
    if (!BuildTable() || !WriteImportFile()) {
        std::printf("set-up failed: %s\n", tables::ErrorTextForDisplay().c_str());
        return 1;
    }
    std::filesystem::copy_file(loadmere::kCustomerFile, "reference/CUSTOMER.TPS");

    loadmere::OpenImportTables();
    const auto start = Clock::now();
    const loadmere::ImportResult result = loadmere::ImportCustomers(',', [](int32_t) {});
    const double import_s = Seconds(Clock::now() - start);
    const int64_t records = CUSTOMER.Records();
    loadmere::CloseImportTables();
    DCTKILL();
    if (result.stop != loadmere::ImportStop::None || result.added != kLines ||
        records != kCustomers + kLines) {
        std::printf("import failed: %s (added %d, records %lld)\n", result.reason.c_str(),
                    result.added, static_cast<long long>(records));
        return 1;
    }

    // The same rows as INSERT statements, one a line, for the sqlite3 tool.
    const std::string dump =
        "sqlite3 CUSTOMER.TPS \"SELECT 'INSERT INTO records (rec, m0, k0, k1, k2, k3, k4) VALUES "
        "(' || "
        "quote(rec) || ', ' || quote(m0) || ', ' || quote(k0) || ', ' || quote(k1) || ', ' || "
        "quote(k2) || "
        "', ' || quote(k3) || ', ' || quote(k4) || ');' FROM records WHERE id > " +
        std::to_string(kCustomers) + " ORDER BY id LIMIT " + std::to_string(tool_lines) +
        "\" > inserts.sql";
    if (Shell(dump) != 0) {
        std::printf("the sqlite3 tool could not list the rows\n");
        return 1;
    }
    const auto tool_start = Clock::now();
    const int tool_status = Shell("sqlite3 reference/CUSTOMER.TPS < inserts.sql");
    const double tool_s = Seconds(Clock::now() - tool_start);

    const double import_rate = kLines / import_s;
    const double tool_rate = static_cast<double>(tool_lines) / tool_s;
    std::printf(
        "\nimport of %d lines into %d customers (scan, backup, copy, adds): %.2f s, %.0f lines/s\n",
        kLines, kCustomers, import_s, import_rate);
    std::printf("sqlite3 tool, %ld INSERT statements one at a time%s: %.2f s, %.0f rows/s\n",
                tool_lines, tool_status == 0 ? "" : " (FAILED)", tool_s, tool_rate);
    std::printf("import / sqlite3 tool: %.1f x\n", import_rate / tool_rate);

    if (own_folder) {
        std::filesystem::current_path("/");
        std::filesystem::remove_all(folder);
    }
    return 0;
}
