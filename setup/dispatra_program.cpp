// Dispatra's start: its INI file and the one table of its dictionary, shared by the program and
// the test and picture programs that run it with a user at the window.
#include "setup/setup_window.h"
#include "startup/program_startup.h"

int RunDispatra() {
    return startup::RunProgram("Dispatra.INI", {DictionaryTable::CONFIG}, Main);
}
