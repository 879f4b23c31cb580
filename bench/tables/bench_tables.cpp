// Speed of the customer table with 1 000 000 customers against the sqlite3 command-line tool
// doing the same work on the same file, in the same run:
//   next 50   reading the next 50 customers in each key order from a random place, through the
//             file manager (NEXT), against the tool's query for the same 50 rows;
//   add       adding one customer through its file manager (PRIMERECORD + INSERT), against the
//             tool's INSERT of one customer (each its own durable commit);
//   pass      Cyclane's whole run over the table without mail, less its run over one customer,
//             against the tool reading every customer, less the tool's empty run.
// The tool is timed as a whole process over many operations, less a run of the tool that does
// nothing, so that its start-up and its coarse timer do not count.
// The last three lines are the ratios (this layer's time over the tool's; 1.0 is as fast).
//
//   bench_tables [folder]   (default: the build's bench-data folder; the table is made there once
//                            and reused by later runs)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/support/customer_table.h"
#include "bench/support/sqlite_tool.h"
#include "dictionary/dictionary.h"
#include "tables/key_value.h"
#include "tables/table_errors.h"
#include "tables/transaction.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::FillCustomer;
using bench::kCustomers;
using bench::kProcessRuns;
using bench::Median;
using bench::Ms;
using bench::SqlLiteral;
using bench::TimeCommand;
using bench::ToolMs;
constexpr int kRounds = 200;

struct Figures {
    double mean = 0;
    double median = 0;
    double p99 = 0;
    double worst = 0;
};

Figures Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    Figures f;
    for (double x : v) f.mean += x;
    f.mean /= static_cast<double>(v.size());
    f.median = v[v.size() / 2];
    f.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    f.worst = v.back();
    return f;
}

// Random starting values of the key, as the table stores them (for the tool) and in the record.
struct Start {
    std::string literal;
    std::vector<uint8_t> record;
};

std::vector<Start> RandomStarts(std::mt19937& rng, tables::KeyRef key) {
    std::vector<Start> starts;
    for (int round = 0; round < kRounds; ++round) {
        FillCustomer(rng, static_cast<int32_t>(rng() % kCustomers) + 1);
        const auto record = CUSTOMER.Record();
        starts.push_back({SqlLiteral(tables::RecordKeyValue(CUSTOMER_DEF, key.Def(), record)),
                          std::vector<uint8_t>(record.begin(), record.end())});
    }
    return starts;
}

// Reads 50 records from each starting value of the key.
Figures ReadFifty(tables::KeyRef key, const std::vector<Start>& starts) {
    std::vector<double> times;
    for (const Start& s : starts) {
        std::copy(s.record.begin(), s.record.end(), CUSTOMER.Record().begin());
        const auto start = Clock::now();
        CUSTOMER.SetAt(key);
        for (int i = 0; i < 50; ++i) {
            if (ACCESS_CUSTOMER->NEXT() != Level::Benign) break;
        }
        times.push_back(Ms(Clock::now() - start));
    }
    return Summarise(times);
}

Figures AddThroughManager() {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        ACCESS_CUSTOMER->PRIMERECORD();
        CUS.COMPANY = "Bench Added";
        CUS.ACTIVE = "Yes";
        CUS.STATTYPE = "Paper";
        if (ACCESS_CUSTOMER->INSERT() != Level::Benign) std::printf("insert failed\n");
        times.push_back(Ms(Clock::now() - start));
    }
    return Summarise(times);
}

// Cyclane's whole run in `folder` with its own home, as one process; the median of kProcessRuns.
double CyclaneMs(const fs::path& folder, const fs::path& home) {
    std::vector<double> runs;
    for (int i = 0; i < kProcessRuns; ++i) {
        runs.push_back(
            TimeCommand("cd '" + folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" +
                        home.string() + "' XDG_CONFIG_HOME='" + (home / ".config").string() +
                        "' QT_QPA_PLATFORM=offscreen '" CYCLANE_PROGRAM "' >/dev/null 2>&1"));
    }
    return *std::min_element(runs.begin(), runs.end()) < 0 ? -1 : Median(runs);
}

// A folder with one customer, for Cyclane's run without a pass worth the name.
bool MakeOneCustomerFolder(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    bool ok = RELATE_CUSTOMER->OPEN() == Level::Benign;
    CUSTOMER.Set();
    if (ok && CUSTOMER.Records() == 0) {
        ok = ACCESS_CUSTOMER->PRIMERECORD() == Level::Benign;
        CUS.COMPANY = "One";
        CUS.ACTIVE = "Yes";
        CUS.STATTYPE = "Paper";
        ok = ok && ACCESS_CUSTOMER->INSERT() == Level::Benign;
    }
    RELATE_CUSTOMER->CLOSE();
    fs::current_path(previous);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(BENCH_DATA_DIR) / "tables";
    fs::create_directories(folder);
    fs::current_path(folder);
    const fs::path table = fs::absolute("CUSTOMER.TPS");
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();
    if (RELATE_CUSTOMER->OPEN() != Level::Benign) return 1;
    std::mt19937 rng(12345);
    if (!bench::MakeCustomers(rng)) return 1;
    std::printf("customers: %lld in %s\n\n", static_cast<long long>(CUSTOMER.Records()),
                table.c_str());

    struct KeyCase {
        const char* name;
        tables::KeyRef key;
        const char* column;
    };
    const KeyCase keys[] = {
        {"CUS:Keycusnum", CUS_Keycusnum, "k0"}, {"CUS:keycompany", CUS_keycompany, "k1"},
        {"CUS:KeyZIP", CUS_KeyZIP, "k2"},       {"CUS:keyphone", CUS_keyphone, "k3"},
        {"CUS:Keylname", CUS_Keylname, "k4"},
    };
    std::printf("next 50 records from %d random places (ms for 50; the middle one of %d runs)\n",
                kRounds, kProcessRuns);
    std::printf("%-16s %8s %8s %8s %10s %7s\n", "key", "median", "mean", "worst", "sqlite3",
                "ratio");
    double next50_ratio = 0;
    for (const KeyCase& k : keys) {
        const std::vector<Start> starts = RandomStarts(rng, k.key);
        RELATE_CUSTOMER->SETQUICKSCAN(false);
        ReadFifty(k.key, starts);  // the same pages in memory as for the tool's runs
        // Like the tool's figure: the middle one of kProcessRuns runs.
        std::vector<Figures> runs;
        for (int run = 0; run < kProcessRuns; ++run) runs.push_back(ReadFifty(k.key, starts));
        std::sort(runs.begin(), runs.end(),
                  [](const Figures& a, const Figures& b) { return a.mean < b.mean; });
        const Figures plain = runs[runs.size() / 2];
        std::vector<std::string> queries;
        for (const Start& start : starts) {
            queries.push_back(std::string("SELECT id, rec, m0, ") + k.column +
                              " FROM records WHERE " + k.column + " >= " + start.literal +
                              " ORDER BY " + k.column + ", id LIMIT 50;");
        }
        const double tool = ToolMs(table, [&](int) { return queries; }) / kRounds;
        const double ratio = plain.mean / tool;
        next50_ratio = std::max(next50_ratio, ratio);
        std::printf("%-16s %8.3f %8.3f %8.3f %10.3f %7.2f\n", k.name, plain.median, plain.mean,
                    plain.worst, tool, ratio);
    }

    const Figures add = AddThroughManager();
    // The tool adds a copy of the first customer under a new number (little-endian in the
    // first 4 bytes), each run its own numbers.
    auto inserts = [](int run) {
        std::vector<std::string> statements;
        for (int i = 0; i < kRounds; ++i) {
            const uint32_t n = 2'000'000 + static_cast<uint32_t>(run * kRounds + i);
            char le[9];
            std::snprintf(le, sizeof le, "%02X%02X%02X%02X", n & 0xFF, n >> 8 & 0xFF,
                          n >> 16 & 0xFF, n >> 24);
            statements.push_back(
                std::string("INSERT INTO records (rec, m0, k0, k1, k2, k3, k4) SELECT x'") + le +
                "' || substr(rec, 5), m0, " + std::to_string(n) +
                ", k1, k2, k3, k4 FROM records WHERE id = 1;");
        }
        return statements;
    };
    RELATE_CUSTOMER->CLOSE();
    const double tool_add = ToolMs(table, inserts) / kRounds;
    // Leave the table as it was made, for the next run.
    std::system(("sqlite3 '" + table.string() + "' 'DELETE FROM records WHERE k0 > " +
                 std::to_string(kCustomers) + "'")
                    .c_str());
    std::printf(
        "\nadding a customer (ms): file manager median %.3f mean %.3f 99th %.3f worst %.3f; "
        "sqlite3 INSERT mean %.3f\n",
        add.median, add.mean, add.p99, add.worst, tool_add);

    // Cyclane's pass: its whole run here, less its run over one customer.
    const fs::path home = fs::absolute("home");
    fs::create_directories(home / ".config");
    const fs::path one = fs::absolute("one-customer");
    double pass = -1, tool_scan = -1;
    if (MakeOneCustomerFolder(one)) {
        const double full = CyclaneMs(folder, home);
        const double small = CyclaneMs(one, home);
        pass = full < 0 || small < 0 ? -1 : full - small;
        tool_scan = ToolMs(table, [](int) {
            return std::vector<std::string>{"SELECT id, rec, m0 FROM records;"};
        });
        std::printf(
            "\nCyclane's run (ms): %d customers %.0f, one customer %.0f, pass %.0f; "
            "sqlite3 reading every customer %.0f\n",
            kCustomers, full, small, pass, tool_scan);
    }
    DCTKILL();

    std::printf(
        "\nratio next50 %.2f    (goal <= 1.5; the slowest key, mean against the tool's mean)\n",
        next50_ratio);
    std::printf("ratio add %.2f       (goal <= 1.3, median; 99th percentile %.2f ms, goal <= 10)\n",
                add.median / tool_add, add.p99);
    std::printf("ratio pass %.2f      (goal <= 3.0: Cyclane's whole pass against a full scan)\n",
                pass > 0 && tool_scan > 0 ? pass / tool_scan : -1.0);
    return 0;
}
