// A second program on two shared table files, for the tests of programs killed at any moment:
// in the folder it is given it adds, again and again, one person to PEOPLE and the same person to
// PEOPLE2 in one transaction across the two files, and prints "running" after its first commit.
//   tables_peer <folder> <transactions>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tables/table_errors.h"
#include "tables/tps_file.h"
#include "tables/transaction.h"
#include "tests/tables/people_table.h"

int main(int argc, char** argv) {
    if (argc != 3 || chdir(argv[1]) != 0) return 2;
    const long transactions = std::atol(argv[2]);
    PEOPLE_RECORD rec{}, rec2{};
    tables::Memo notes{100}, notes2{100};
    tables::TpsFile people{PEOPLE_DEF, &rec, {&notes}};
    tables::TpsFile people2{PEOPLE2_DEF, &rec2, {&notes2}};
    people.Send("Recover=10");
    people2.Send("Recover=10");
    if (!people.Create() || !people2.Create() || !people.Open() || !people2.Open()) return 3;
    const std::array<tables::File*, 2> both = {&people, &people2};
    for (long n = 0; n < transactions; ++n) {
        if (!tables::Logout(10, both)) return 4;
        people.Set(PEO_KeyId);
        const int32_t id = people.Previous() ? rec.ID + 1 : 1;
        rec = PEOPLE_RECORD{};
        rec.ID = id;
        rec.NAME = "p" + std::to_string(id);
        notes = std::string(90, 'n');
        rec2 = rec;
        notes2 = notes.Value();
        if (!people.Add() || !people2.Add()) {
            std::fprintf(stderr, "%s\n", tables::ErrorTextForDisplay().c_str());
            tables::Rollback();
            return 5;
        }
        if (!tables::Commit()) return 6;
        if (n == 0) {
            std::printf("running\n");
            std::fflush(stdout);
        }
    }
    return 0;
}
