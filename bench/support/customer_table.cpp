/*
 * Builds the benchmarks' customer table: FillCustomer writes one random customer into the thread's
 * CUSTOMER record buffer, and MakeCustomers adds such customers after the existing ones until the
 * open table holds the asked count, all inside one transaction that is rolled back when an add
 * fails.
 */
#include "bench/support/customer_table.h"

#include <array>
#include <cstdio>
#include <string>

#include "bench/support/sqlite_tool.h"
#include "dictionary/dictionary.h"
#include "tables/table_errors.h"
#include "tables/transaction.h"

namespace bench {

namespace {

const char* kLastNames[] = {"Smith", "Jones",  "Brown",  "Miller",
                            "Davis", "Garcia", "Wilson", "Moore"};

}  // namespace

void FillCustomer(std::mt19937& rng, int32_t number) {
    CUSTOMER.Clear();
    CUS.CUSNUM = number;
    CUS.COMPANY = "Company " + std::to_string(rng() % 10'000'000);
    // The 8 matches the eight names in kLastNames, so the index stays in range.
    CUS.LNAME = std::string(kLastNames[rng() % 8]) + std::to_string(rng() % 1000);
    CUS.ZIP.SetScaled(rng() % 100'000);
    CUS.PHONE = "(555) " + std::to_string(1'000'000 + rng() % 9'000'000);
    CUS.ACTIVE = "Yes";
    CUS.STATTYPE = "EMail";
    CUS.EMAIL = "c" + std::to_string(number) + "@example.com";
}

bool MakeCustomers(std::mt19937& rng, int count) {
    CUSTOMER.Set();
    // A table that already holds enough customers is used as it is, and any records beyond `count`
    // stay.
    if (CUSTOMER.Records() >= count) return true;
    std::printf("making %d customers in one transaction (once; later runs reuse them) ...\n",
                count);
    const auto start = Clock::now();
    std::array<tables::File*, 1> files = {&CUSTOMER};
    if (!tables::Logout(60, files)) return false;
    // Numbers continue from the current count, e.g. a table of 400 000 customers gets 400 001
    // onwards.
    for (int32_t n = static_cast<int32_t>(CUSTOMER.Records()) + 1; n <= count; ++n) {
        FillCustomer(rng, n);
        if (!CUSTOMER.Add()) {
            std::printf("add failed: %s\n", tables::ErrorTextForDisplay().c_str());
            // Undoes this run's adds, so the table keeps the count it had before.
            tables::Rollback();
            return false;
        }
    }
    if (!tables::Commit()) return false;
    std::printf("made in %.1f s\n", Ms(Clock::now() - start) / 1000);
    return true;
}

}  // namespace bench
