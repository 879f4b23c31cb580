// The task run of Cyclane: its procedure Main and the program's globals.
//
// Main opens the small progress window and, while it opens (THISWINDOW.INIT):
//   1. opens CONFIG and CUSTOMER with its related tables and reads the first CONFIG record;
//   2. hands "<working folder>/Sendinv.csv", then "<working folder>/Sendrem.csv" to the mail
//      library (KSSENDMAILFROMFILE, no default attachments), whatever became of the first;
//   3. waits until the library reports that nothing is queued or being sent (KSMAILSTATUS 0),
//      with no time limit: a mail held in an error box holds the run;
//   4. has every file of "<working folder>/Temp" deleted (KSDELETE of "<folder>/Temp/*.*");
//   5. places the window where "Cyclane.INI" section "Main" says and sets up a pass over the
//      customers that changes nothing.
// The report manager then runs the pass on the window's timer and closes the window at the end
// of the table (or on Cancel); KILL closes the tables and stores the window's place in
// "Cyclane.INI" section "Main". Mails that fail are the library's to report (status text, sent
// log, error boxes).
//
// A mail list that exists but cannot be read (held open by the program still writing it, not a
// plain file) costs its mails this run, so nothing they need may go: the library names the list
// in the sent log, Main says so in one line on standard error, leaves Temp as it is and still
// makes its pass, and the program ends with kExitListUnreadable. A missing list is no fault.
//
// RunCyclane is the whole program. It runs once per working folder at a time: it holds an
// advisory lock on "Cyclane.lock" in the folder for the length of the run (the system drops it
// when the process ends, however it ends), and a second run that finds it held ends at once with
// one line on standard error and kExitFolderBusy, before it opens a table or hands over a list.
// Started without a display (a scheduler, a service), it draws its window offscreen.
#pragma once

#include <climits>

// The mail list being handed over and the default attachments handed with it (always empty).
// Sized for any path: the working folder is not shortened here, so its full form must fit.
extern char XFILENAME[PATH_MAX];
extern char XATTACHMENT[20];

// Globals the program declares for the invoicing application's conventions; nothing uses them.
extern char SENDADMINMAIL[1];
extern char INVNUM[20];
extern char TASKPRINT[1];
extern char SCREENNAME[45];
extern char COUNT[1];

// The task run: runs on program thread 1 inside the program start-up.
void Main();

// Exit statuses of the program besides 0 (everything was handed over and Temp emptied).
inline constexpr int kExitListUnreadable = 1;
inline constexpr int kExitFolderBusy = 2;

// The lock file of the working folder.
inline constexpr const char* kRunLockName = "Cyclane.lock";

// The start-up with "Cyclane.INI", the program's tables and Main, without the lock: the
// start-up's exit status.
int StartCyclane();

// The program: lock, start-up with Main, exit status.
int RunCyclane();
