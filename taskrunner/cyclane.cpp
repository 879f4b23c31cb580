// Cyclane: the unattended task runner. Started without arguments in the invoicing application's
// working folder, it sends the prepared mail lists, empties the Temp folder and ends.
#include "taskrunner/task_run.h"

int main() {
    return RunCyclane();
}
