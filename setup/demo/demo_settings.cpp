// Points the mail library at a mail server for a demonstration of Dispatra:
//
//   dispatra_demo_settings <SMTP port on 127.0.0.1> <sent log>
//
// Server 127.0.0.1 and the port, no account, a default sender, the sent log, the error boxes
// off (Dispatra switches them on when its window opens). The settings go through the library's
// own setters; the library stores them in the registry store when this program ends, so
// Dispatra finds them when it starts.
#include <cstdio>
#include <cstdlib>

#include "mail/kestrom.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <SMTP port on 127.0.0.1> <sent log>\n", argv[0]);
        return 2;
    }
    const bool ok =
        KSSETMAILSERVER("127.0.0.1", std::atoi(argv[1])) == 1 &&
        KSSETMAILSECURITY("", "", 0, 0) == 1 && KSSETMAILPROXY("", 0) == 1 &&
        KSSETFROMREPLYTO("Tallyvane Billing <billing@tallyvane-demo.example>", "") == 1 &&
        KSSETMAILLOG(argv[2]) == 1 && KSSETSAVEFOLDER("") == 1 && KSMAILERRORDISPLAY(0) == 1;
    std::printf(
        ok ? "Mail settings: server 127.0.0.1:%s, sent log %s\n" : "the settings were refused\n",
        argv[1], argv[2]);
    return ok ? 0 : 1;
}
