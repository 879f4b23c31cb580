// Cyclane: the unattended task runner. Started without arguments in the invoicing application's
// working folder, it sends the prepared mail lists, empties the Temp folder and ends.
#include "startup/program_startup.h"
#include "taskrunner/task_run.h"

int main() {
    return startup::RunProgram("Cyclane.INI",
                               {DictionaryTable::CUSTOMER, DictionaryTable::INVOICE, DictionaryTable::ITEMS,
                                DictionaryTable::CONFIG, DictionaryTable::BILLEDSERVICE,
                                DictionaryTable::INVOICEMDL},
                               Main);
}
