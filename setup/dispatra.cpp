// Dispatra: the mail setup and test program. One window in which the user reviews and edits the
// mail library's settings and sends a test mail.
#include "setup/setup_window.h"

int main() {
    return RunDispatra();
}
