// A second program on the shared tables: adds customers through the dictionary's managers in
// the folder it is given, then prints "done" (or "failed"); with "announce" it prints "running"
// after its first customer too.
//   dictionary_peer <folder> <count> [announce]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dictionary/dictionary.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || chdir(argv[1]) != 0) return 2;
    const bool announce = argc == 4 && std::string(argv[3]) == "announce";
    const int count = std::atoi(argv[2]);
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();
    bool ok = RELATE_CUSTOMER->OPEN() == Level::Benign;
    for (int i = 0; ok && i < count; ++i) {
        ok = ACCESS_CUSTOMER->PRIMERECORD() == Level::Benign;
        CUS.COMPANY = "peer " + std::to_string(getpid());
        CUS.ACTIVE = "Yes";
        CUS.STATTYPE = "EMail";
        CUS_CUSNOTES = "peer " + std::string(300, 'p');
        ok = ok && ACCESS_CUSTOMER->INSERT() == Level::Benign;
        if (ok && announce && i == 0) {
            std::printf("running\n");
            std::fflush(stdout);
        }
    }
    RELATE_CUSTOMER->CLOSE();
    DCTKILL();
    std::printf(ok ? "done\n" : "failed\n");
    return ok ? 0 : 1;
}
