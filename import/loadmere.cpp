// Loadmere: imports customers from "import.txt" in the working folder and maintains them. Started
// without arguments in the invoicing application's working folder.
#include "import/procedures.h"
#include "startup/program_startup.h"

int main() {
    return startup::RunProgram(
        "Loadmere.INI",
        {DictionaryTable::CUSTOMER, DictionaryTable::INVOICE, DictionaryTable::ITEMS,
         DictionaryTable::CONFIG, DictionaryTable::BILLEDSERVICE, DictionaryTable::INVOICEMDL,
         DictionaryTable::DOS},
        Main);
}
