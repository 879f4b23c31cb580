// A customer import run in a process of its own, for the tests that end it midway:
//   import_probe <folder>
// imports "import.txt" of the folder (comma-delimited) as the Import Tool's import does, printing
// the count of lines read after every line, then "done".
#include <unistd.h>

#include <cstdio>

#include "dictionary/dictionary.h"
#include "import/customer_import.h"

int main(int argc, char** argv) {
    if (argc != 2 || chdir(argv[1]) != 0) return 2;
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();
    loadmere::OpenImportTables();
    const loadmere::ImportResult result = loadmere::ImportCustomers(',', [](int32_t count) {
        std::printf("%d\n", count);
        std::fflush(stdout);
    });
    loadmere::CloseImportTables();
    DCTKILL();
    std::printf("done\n");
    return result.stop == loadmere::ImportStop::None ? 0 : 1;
}
