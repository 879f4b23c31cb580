// Loadmere's procedures. Each one runs a window on the thread it is started on and returns when
// the window has closed.
//   Main        the application frame, on the program's first thread
//   configform  the Import Tool, started by the frame on a thread of its own
//   import      the customer import, started by the Import Tool on a thread of its own
//   testimport  the trial import, started by the Import Tool on a thread of its own
//   browsecust  the customer browse, started by the frame on a thread of its own
//   updcus      the customer form, run by the browse on the browse's thread for a request
#pragma once

#include <cstddef>

void Main();
void configform();
void import();
void testimport();
void browsecust();
void updcus();

// The whole program: the start-up with "Loadmere.INI" and the program's tables, then Main on its
// first thread. The program's exit status.
int RunLoadmere();

namespace loadmere {

// Stack size of every thread the program starts.
inline constexpr size_t kThreadStack = 50000;

// For the program's end: waits until every import that runs has finished (its progress window
// stays until then, and its last box is answered) and lets no further import start. An import
// cut short by the program's end would leave the table part-imported without a word, and an
// import of the same file again would add its first customers twice.
void EndImports();

}  // namespace loadmere
