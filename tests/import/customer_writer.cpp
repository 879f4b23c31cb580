// A second program that adds customers while a test runs an import beside it:
//   customer_writer <folder>
// once a line comes on its input, adds one customer to the folder's customer table every 10 ms
// (numbers from 1 000 000 up, company "writer"), waiting for the table as the programs do, and
// prints "started" after its first add. When its input ends it prints
// "done <adds> <failed> <longest wait of an add in ms>"; the reason of each add that failed goes to
// the error output.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "dictionary/dictionary.h"
#include "tables/table_errors.h"

int main(int argc, char** argv) {
    if (argc != 2 || chdir(argv[1]) != 0) return 2;
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();
    RELATE_CUSTOMER->OPEN();
    for (char byte = 0; byte != '\n';) {
        if (::read(STDIN_FILENO, &byte, 1) != 1) return 3;
    }
    int adds = 0;
    int failed = 0;
    int64_t longest_ms = 0;
    for (int32_t number = 1'000'000;; ++number) {
        CUSTOMER.Clear();
        CUS.CUSNUM = number;
        CUS.COMPANY = "writer";
        const auto asked = std::chrono::steady_clock::now();
        ++adds;
        if (!CUSTOMER.Add()) {
            ++failed;
            std::fprintf(stderr, "%s\n", tables::ErrorTextForDisplay().c_str());
        }
        longest_ms =
            std::max<int64_t>(longest_ms, std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - asked)
                                              .count());
        if (adds == 1) {
            std::printf("started\n");
            std::fflush(stdout);
        }
        // The pause between two adds, cut short when the input ends.
        pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
        if (::poll(&input, 1, 10) > 0) {
            char byte;
            if (::read(STDIN_FILENO, &byte, 1) <= 0) break;
        }
    }
    RELATE_CUSTOMER->CLOSE();
    DCTKILL();
    std::printf("done %d %d %lld\n", adds, failed, static_cast<long long>(longest_ms));
    return 0;
}
