// Speed of the customer table with 1 000 000 customers: reading the next 50 records in each key
// order and adding a customer through its file manager, beside the same operations done by the
// sqlite3 command-line tool on the same file.
//   bench_tables [folder]   (default: a folder under the temporary folder; the table is kept
//                            there and reused by the next run)
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "tables/table_errors.h"
#include "tables/transaction.h"

namespace {

constexpr int kCustomers = 1'000'000;
constexpr int kRounds = 200;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const char* kLastNames[] = {"Smith", "Jones", "Brown", "Miller", "Davis", "Garcia", "Wilson", "Moore"};

void FillCustomer(std::mt19937& rng, int32_t number) {
    CUSTOMER.Clear();
    CUS.CUSNUM = number;
    CUS.COMPANY = "Company " + std::to_string(rng() % 10'000'000);
    CUS.LNAME = std::string(kLastNames[rng() % 8]) + std::to_string(rng() % 1000);
    CUS.ZIP.SetScaled(rng() % 100'000);
    CUS.PHONE = "(555) " + std::to_string(1'000'000 + rng() % 9'000'000);
    CUS.ACTIVE = "Yes";
    CUS.STATTYPE = "EMail";
    CUS.EMAIL = "c" + std::to_string(number) + "@example.com";
}

bool Build(std::mt19937& rng) {
    CUSTOMER.Set();
    if (CUSTOMER.Records() >= kCustomers) return true;
    std::printf("building %d customers in one transaction ...\n", kCustomers);
    const auto start = Clock::now();
    std::array<tables::File*, 1> files = {&CUSTOMER};
    if (!tables::Logout(60, files)) return false;
    for (int32_t n = static_cast<int32_t>(CUSTOMER.Records()) + 1; n <= kCustomers; ++n) {
        FillCustomer(rng, n);
        if (!CUSTOMER.Add()) {
            std::printf("add failed: %s\n", tables::ErrorTextForDisplay().c_str());
            tables::Rollback();
            return false;
        }
    }
    if (!tables::Commit()) return false;
    std::printf("built in %.1f s\n", Ms(Clock::now() - start) / 1000);
    return true;
}

struct Figures {
    double mean = 0;
    double median = 0;
    double worst = 0;
};

Figures Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    Figures f;
    for (double x : v) f.mean += x;
    f.mean /= static_cast<double>(v.size());
    f.median = v[v.size() / 2];
    f.worst = v.back();
    return f;
}

// Reads 50 records from a random starting value of the key, kRounds times.
Figures ReadFifty(std::mt19937& rng, tables::KeyRef key) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        FillCustomer(rng, static_cast<int32_t>(rng() % kCustomers) + 1);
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

// Runs statements in the sqlite3 tool with its timer on; returns the mean "real" time in ms
// of the statements whose output lines follow the marker.
double SqliteCli(const std::string& file, const std::vector<std::string>& statements) {
    const std::string script = "/tmp/bench_tables_" + std::to_string(getpid()) + ".sql";
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f) return -1;
    std::fprintf(f, ".output /dev/null\n.timer on\n");
    for (const auto& s : statements) std::fprintf(f, "%s\n", s.c_str());
    std::fclose(f);
    const std::string command = "sqlite3 " + file + " < " + script + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char line[512];
    double total = 0;
    int count = 0;
    while (std::fgets(line, sizeof line, p)) {
        double real = 0;
        if (std::sscanf(line, "Run Time: real %lf", &real) == 1) {
            total += real * 1000;
            ++count;
        }
    }
    pclose(p);
    std::filesystem::remove(script);
    return count ? total / count : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "bench_tables";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();
    if (RELATE_CUSTOMER->OPEN() != Level::Benign) return 1;
    std::mt19937 rng(12345);
    if (!Build(rng)) return 1;
    std::printf("customers: %lld in %s\n\n", static_cast<long long>(CUSTOMER.Records()),
                (folder / "CUSTOMER.TPS").c_str());

    struct KeyCase {
        const char* name;
        tables::KeyRef key;
        const char* column;
        const char* order;
        std::string start;
    };
    const KeyCase keys[] = {
        {"CUS:Keycusnum", CUS_Keycusnum, "k0", "k0, id", "500000"},
        {"CUS:keycompany", CUS_keycompany, "k1", "k1, id", "'COMPANY 5000000'"},
        {"CUS:KeyZIP", CUS_KeyZIP, "k2", "k2, id", "50000"},
        {"CUS:keyphone", CUS_keyphone, "k3", "k3, id", "'(555) 5000000'"},
        {"CUS:Keylname", CUS_Keylname, "k4", "k4, id", "'MILLER500'"},
    };
    std::printf("next 50 records from a random place (ms over %d rounds; the sqlite3 tool runs the\n"
                "query for 50 rows from a fixed place, the mean of %d runs)\n", kRounds, 20);
    std::printf("%-16s %-22s %-22s %s\n", "key", "file manager", "with QUICKSCAN=on", "sqlite3 tool");
    for (const KeyCase& k : keys) {
        RELATE_CUSTOMER->SETQUICKSCAN(false);
        const Figures plain = ReadFifty(rng, k.key);
        RELATE_CUSTOMER->SETQUICKSCAN(true);
        const Figures quick = ReadFifty(rng, k.key);
        RELATE_CUSTOMER->SETQUICKSCAN(false);
        std::vector<std::string> q(20, std::string("SELECT id, rec, m0 FROM records WHERE ") + k.column +
                                           " >= " + k.start + " ORDER BY " + k.order + " LIMIT 50;");
        const double cli = SqliteCli("CUSTOMER.TPS", q);
        std::printf("%-16s mean %5.3f worst %5.3f  mean %5.3f worst %5.3f  %5.3f\n", k.name, plain.mean,
                    plain.worst, quick.mean, quick.worst, cli);
    }
    const Figures add = AddThroughManager();
    std::vector<std::string> inserts;
    for (int i = 0; i < 20; ++i) {
        // A copy of the first customer under a new number (little-endian in the first 4 bytes).
        const uint32_t n = 2'000'000 + i;
        char le[9];
        std::snprintf(le, sizeof le, "%02X%02X%02X%02X", n & 0xFF, n >> 8 & 0xFF, n >> 16 & 0xFF, n >> 24);
        inserts.push_back(std::string("INSERT INTO records (rec, m0, k0, k1, k2, k3, k4) SELECT x'") + le +
                          "' || substr(rec, 5), m0, " + std::to_string(n) +
                          ", k1, k2, k3, k4 FROM records WHERE id = 1;");
    }
    RELATE_CUSTOMER->CLOSE();
    const double cli_add = SqliteCli("CUSTOMER.TPS", inserts);
    RELATE_CUSTOMER->OPEN();
    std::printf("\nadding a customer: file manager (PRIMERECORD + INSERT) mean %.3f worst %.3f ms; "
                "sqlite3 tool INSERT mean %.3f ms\n", add.mean, add.worst, cli_add);
    // Leave the table as built for the next run.
    CUSTOMER.Set(CUS_Keycusnum);
    std::vector<tables::Position> extra;
    while (CUSTOMER.Previous() && CUS.CUSNUM > kCustomers) extra.push_back(CUSTOMER.Pointer());
    for (tables::Position p : extra) {
        if (CUSTOMER.Get(p)) CUSTOMER.Delete();
    }
    RELATE_CUSTOMER->CLOSE();
    DCTKILL();
    return 0;
}
