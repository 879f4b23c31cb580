// Loadmere's start: its INI file and the tables of its dictionary, shared by the program and the
// test and picture programs that run it with a user at the window.
#include "import/procedures.h"
#include "startup/program_startup.h"

int RunLoadmere() {
    return startup::RunProgram(
        "Loadmere.INI",
        {DictionaryTable::CUSTOMER, DictionaryTable::INVOICE, DictionaryTable::ITEMS,
         DictionaryTable::CONFIG, DictionaryTable::BILLEDSERVICE, DictionaryTable::INVOICEMDL,
         DictionaryTable::DOS},
        Main);
}
