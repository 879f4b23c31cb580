// A customer import run in a process of its own, for the tests that end it midway or run two at
// once:
//   import_probe <folder> [wait]
// imports "import.txt" of the folder (comma-delimited) as the Import Tool's import does, printing
// the count of lines read after every line, then "done" and the counts of lines read, added and
// not added ("done 3 3 0"). With "wait" it stops after printing the count of the first line,
// before that line is added, until a line comes on its input.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "dictionary/dictionary.h"
#include "import/customer_import.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || chdir(argv[1]) != 0) return 2;
    const bool wait = argc == 3 && std::string(argv[2]) == "wait";
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();
    loadmere::OpenImportTables();
    const loadmere::ImportResult result = loadmere::ImportCustomers(',', [wait](int32_t count) {
        std::printf("%d\n", count);
        std::fflush(stdout);
        if (wait && count == 1) {
            std::string go;
            std::getline(std::cin, go);
        }
    });
    loadmere::CloseImportTables();
    DCTKILL();
    std::printf("done %d %d %d\n", result.count, result.added, result.not_added);
    return result.stop == loadmere::ImportStop::None ? 0 : 1;
}
