// Loadmere: imports customers from "import.txt" in the working folder and maintains them. Started
// without arguments in the invoicing application's working folder.
#include "import/procedures.h"

int main() {
    return RunLoadmere();
}
