// The work of the customer import and the trial import on the thread's tables, apart from their
// windows: the procedures `import` and `testimport` run these inside their window-opened event,
// and the tests run them on table files directly.
//
// ImportCustomers, after the user's confirmation:
//   1. the next customer number: the highest CUS:CUSNUM + 1 (0 for an empty table; the first
//      line then gets 1);
//   2. the working copy: "import.txt" copied over "dostext.txt" (a UTF-8 file as its text in the
//      ANSI code page, see CopyImportFile) and DOS opened on it (others denied writing);
//   3. the backup: a consistent copy of "CUSTOMER.TPS" as "cus_back.tps" (tables/backup.h), also
//      while another program writes the table. It is made only here, once the run knows it will
//      import: a run that stops before (a second import while one reads the working copy, a
//      missing "import.txt") leaves the backup of the last import as it is. When it cannot be
//      made (a full disk), the run stops and adds nothing;
//   4. every line of the working copy becomes one customer (the 13 fields of import_line.h and
//      the fixed values below), numbered in turn and added several hundred at a time (all or
//      none, tables/tps_file.h AddAll), which is what a plain add of each would give, at a
//      fraction of its cost; when such a group cannot be added, its lines are added one at a
//      time. When another program (another import, the invoicing application) took the line's
//      number after step 1, the line gets the next number no customer holds and is added with
//      that; numbers only grow, so none is handed out twice, and the run ends when no number is
//      left. A line that cannot be added for another reason (the table cannot be written, no
//      number left) is counted, and the next line gets the next number.
// At the end the result holds how many lines were read, added and not added, and why the first
// one was not (run_messages.h gives the texts of the boxes that tell the user).
// The adds are framed in short transactions (200 ms each) with a pause of a few milliseconds
// between them: a run that is killed leaves the customers of its committed transactions, each one
// whole, and none half-written; another program waiting to write the table gets its turn in such
// a pause, so it waits for the table about one transaction. When the customer table
// cannot be opened for writing or read through, "import.txt" cannot be copied, the working copy
// cannot be opened or the backup cannot be made, nothing is added and the result says why (Stop
// and Reason).
//
// Fixed values of an imported customer: CUS:ADDEDDATE today, CUS:ADDEDBY "System Import",
// CUS:ACTIVE "Yes", CUS:STATTYPE "EMail", CUS:RESEND 14.0, CUS:NETDATE 30, CUS:NOHTML "Y",
// CUS:WARNING 7, empty notes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "import/import_line.h"
#include "tables/field_types.h"

namespace loadmere {

inline constexpr char kImportFile[] = "import.txt";
inline constexpr char kWorkingCopy[] = "dostext.txt";
inline constexpr char kCustomerFile[] = "CUSTOMER.TPS";
inline constexpr char kCustomerBackup[] = "cus_back.tps";

// How long the backup waits for a moment when no other program is writing the table: the
// tables' lock-recovery time.
inline constexpr std::chrono::milliseconds kBackupWait{10000};

enum class ImportStop { None, CustomerTable, ImportFile, WorkingCopy, Backup };

struct ImportResult {
    ImportStop stop = ImportStop::None;
    std::string reason;     // why it stopped, for the user
    int32_t count = 0;      // lines read
    int32_t added = 0;      // customers added (and committed)
    int32_t not_added = 0;  // lines read that are not in the table: count - added
    std::string add_error;  // why the first line that was not added failed
};

struct TrialResult {
    ImportStop stop = ImportStop::None;
    std::string reason;
    int32_t count = 0;  // lines split into the sample fields (at most 2)
};

// The tables of an import or trial run, through their managers on the calling thread: CUSTOMER
// with its related tables, DOS, and INVOICE's file manager told to use its file. Opened when
// the run's window opens, closed when it closes. The Import Tool holds them open as well.
void OpenImportTables();
void CloseImportTables();

// Today's date from the system clock, local time.
tables::Date Today();

// Highest CUS:CUSNUM + 1 over CUSTOMER (open on this thread), read through CUS:Keycusnum; 0 for
// a table without a customer numbered above 0; nullopt when the read fails (error in
// tables::ErrorCode()).
std::optional<int32_t> NextCustomerNumber();

// Copies `source` over `target` in place (the file keeps its identity, so a table already open
// on it reads the new lines; platform/locked_copy.h). Refused when another import or trial holds
// the target open. The tables hold text in the ANSI code page: a file that is well-formed UTF-8
// and not plain ASCII (what most editors write now) is copied as its ANSI text, so that the
// fields are cut at whole characters and the browse shows what the file says; a character the
// code page lacks becomes "?". Any other file is copied byte for byte.
bool CopyImportFile(const std::filesystem::path& source, const std::filesystem::path& target,
                    std::string* why);

// Fills the thread's CUSTOMER buffer and notes with one imported customer.
void SetImportedCustomer(const ImportFields& fields, int32_t number, tables::Date today);

// The import after the confirmation (see above), in the working folder. `show_count` is called
// with the count of lines read: 0 at the start, then after every line.
ImportResult ImportCustomers(char delimiter, const std::function<void(int32_t)>& show_count);

// The trial import: copies "import.txt" over "dostext.txt", splits the first two lines into
// the sample fields (import_variables.h) and changes no table. A line that cannot be read (a
// file of fewer than two lines) leaves the sample fields as they are.
TrialResult TrialImport(char delimiter);

}  // namespace loadmere
