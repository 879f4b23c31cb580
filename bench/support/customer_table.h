// The benchmarks' customer table: 1 000 000 customers with numbers 1 to 1 000 000 and random
// companies, last names, zip codes and phone numbers, made once in the calling thread's open
// CUSTOMER table (one transaction) and reused by later runs.
#pragma once

#include <cstdint>
#include <random>

namespace bench {

inline constexpr int kCustomers = 1'000'000;

// Fills the record buffer with customer `number` (random fields from `rng`).
void FillCustomer(std::mt19937& rng, int32_t number);

// Adds customers until the open CUSTOMER table holds `count`; false when that failed.
bool MakeCustomers(std::mt19937& rng, int count = kCustomers);

}  // namespace bench
