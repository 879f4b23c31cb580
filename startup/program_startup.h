// The start-up and shut-down that all three programs share.
//
// A program's main() is
//     int main() { return startup::RunProgram("Cyclane.INI", {tables...}, Main); }
// which runs the GUI on the main thread and the program body on thread 1:
//   1. GLOBALERRORS.INIT with the thread's GLOBALERRORSTATUS
//   2. INIMGR.INIT on the bare INI name (storage 0)
//   3. DCTINIT for the first thread (the program's tables)
//   4./5. the desktop's full-window drag: read; when on, switched off for the run
//   6. Main
//   7. full-window drag switched on again when it was on
//   8. INIMGR.KILL
// and the first thread's DICTIONARY is destroyed (DCTKILL) when the body ends. Every further
// thread (START) gets its own DICTIONARY: DCTINIT when it starts, DCTKILL when it ends. The
// command line is not read.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "dictionary/dictionary.h"
#include "framework/errors/error_class.h"
#include "framework/ini/ini_class.h"
#include "framework/window/thread/window_manager.h"

// Program-wide globals shared by all threads (not locked).
extern framework::INICLASS INIMGR;
extern int32_t LCURRENTFDSETTING;
extern int32_t LADJFDSETTING;

// Per-thread table dictionary: built on construction on every thread but the first, torn down on
// destruction on every thread.
class DICTIONARY {
public:
    DICTIONARY();
    ~DICTIONARY();
    DICTIONARY(const DICTIONARY&) = delete;
    DICTIONARY& operator=(const DICTIONARY&) = delete;

private:
    int32_t unused_ = 0;  // a 4-byte object with no virtual operations
};

namespace startup {

// The program body (steps 1 to 8) on the calling thread, which must be program thread 1.
void ProgramBody(const char* ini_name, void (*main_procedure)());

// Everything main() does: the GUI, the Qt message boxes, the per-thread dictionaries and the
// program body on thread 1. The application takes the INI file's name without its extension
// ("Cyclane.INI": Cyclane) as its name on the desktop. Returns the program's exit status (0).
int RunProgram(const char* ini_name, std::initializer_list<DictionaryTable> tables,
               void (*main_procedure)());

}  // namespace startup
