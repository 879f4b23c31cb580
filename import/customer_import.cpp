#include "import/customer_import.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

#include "dictionary/dictionary.h"
#include "import/import_variables.h"
#include "platform/file_descriptor.h"
#include "tables/connection.h"
#include "tables/table_errors.h"
#include "tables/transaction.h"

namespace loadmere {

namespace {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

std::string SystemError(int err) {
    return std::strerror(err);
}

SqliteHandle OpenDatabase(const std::filesystem::path& file, const char* mode, std::string* why) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(tables::FileUri(file, mode).c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    SqliteHandle handle(db);
    if (rc != SQLITE_OK) {
        *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return nullptr;
    }
    return handle;
}

// A name beside `target` that no other backup of this process or another uses.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    return target.parent_path() /
           ("." + target.filename().string() + "-" + std::to_string(::getpid()) + "-" +
            std::to_string(counter++) + ".new");
}

// Frames the adds of an import in short transactions: a commit makes every customer added since
// the last one durable at once, which is what makes an import of many lines fast (a commit costs
// a disk flush), while the table stays locked for other programs only for a short moment at a
// time. A killed import leaves the customers of the committed transactions, each one whole.
class AddFrame {
public:
    static constexpr int kLines = 1000;
    static constexpr auto kTime = std::chrono::milliseconds(200);

    ~AddFrame() { (void)End(); }

    void BeforeAdd() {
        if (framed_) return;
        tables::File* files[] = {&CUSTOMER};
        // When no frame can be had, the add goes on its own, as a transaction of its own.
        framed_ = tables::Logout(kLockSeconds, files);
        started_ = std::chrono::steady_clock::now();
        lines_ = 0;
    }

    // Counts an add that succeeded; returns how many adds became durable now.
    int32_t AfterAdd(bool added) {
        if (!framed_) return added ? 1 : 0;
        pending_ += added ? 1 : 0;
        if (++lines_ < kLines && std::chrono::steady_clock::now() - started_ < kTime) return 0;
        return End();
    }

    // Commits the running frame; returns how many of its adds became durable.
    int32_t End() {
        if (!framed_) return 0;
        framed_ = false;
        const int32_t done = pending_;
        pending_ = 0;
        if (tables::Commit()) return done;
        if (failure_.empty()) failure_ = tables::ErrorTextForDisplay();
        tables::Rollback();
        return 0;
    }

    // Why a commit failed, the first time one did; empty when none did.
    const std::string& Failure() const { return failure_; }

private:
    static constexpr int kLockSeconds = 10;
    bool framed_ = false;
    int lines_ = 0;
    int32_t pending_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::string failure_;
};

// The first customer number after `taken` that no customer holds, found through CUS:Keycusnum:
// numbers that follow one another are passed over in one short read rather than one failed add
// each (two imports side by side take numbers in turns of a whole transaction). Above INT32_MAX
// when none is left. The customer being added stays in the record buffer.
int64_t NextFreeNumber(int64_t taken) {
    int64_t free = taken + 1;
    if (free > INT32_MAX) return free;
    const CUSTOMER_RECORD kept = CUS;
    CUS.CUSNUM = static_cast<int32_t>(free);
    CUSTOMER.SetAt(CUS_Keycusnum);
    // A read that fails ends the walk: the add tells whether the number is free.
    while (free <= INT32_MAX && CUSTOMER.Next() && CUS.CUSNUM <= free) {
        if (CUS.CUSNUM == free) ++free;
    }
    CUS = kept;
    CUS_CUSNOTES = "";
    return free;
}

bool OpenWorkingCopy(std::string* why) {
    // DOS may be open already through its manager (sharing everything); reopen it so that no
    // other import or trial can copy over the lines while this run reads them.
    DOS.Close();
    if (!DOS.Open(tables::ReadWriteDenyWrite)) {
        *why = tables::ErrorTextForDisplay();
        return false;
    }
    DOS.Send("QUICKSCAN=on");
    DOS.Set();
    return true;
}

}  // namespace

void OpenImportTables() {
    RELATE_CUSTOMER->SETOPENRELATED();
    RELATE_CUSTOMER->OPEN();
    RELATE_DOS->OPEN();
    ACCESS_INVOICE->USEFILE();
}

void CloseImportTables() {
    RELATE_CUSTOMER->CLOSE();
    RELATE_DOS->CLOSE();
}

tables::Date Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    tables::Date date{};
    date.Set(static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_mon + 1),
             static_cast<unsigned>(local.tm_year + 1900));
    return date;
}

std::optional<int32_t> NextCustomerNumber() {
    int64_t USERCOUNT = 0;
    CUSTOMER.Send("QUICKSCAN=on");
    CUSTOMER.Set();
    while (CUSTOMER.Next()) {
        if (CUS.CUSNUM >= USERCOUNT) USERCOUNT = int64_t{CUS.CUSNUM} + 1;
    }
    const bool failed = tables::ErrorCode() != tables::RecordNotAvailErr;
    const int error = tables::ErrorCode();
    const std::string file_error = tables::FileError();
    CUSTOMER.Send("QUICKSCAN=off");
    if (failed) {
        tables::SetError(error, CUSTOMER.Name(), file_error);
        return std::nullopt;
    }
    return static_cast<int32_t>(std::min<int64_t>(USERCOUNT, INT32_MAX));
}

bool BackupTableFile(const std::filesystem::path& source, const std::filesystem::path& target,
                     std::chrono::milliseconds wait, std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec)) {
        *why = source.filename().string() + " is missing";
        return false;
    }
    const std::filesystem::path temporary = TemporaryBeside(target);
    bool copied = false;
    {
        // "rw" so that a journal left by a writer that died is rolled back before the copy.
        SqliteHandle from = OpenDatabase(source, "rw", why);
        SqliteHandle to = from ? OpenDatabase(temporary, "rwc", why) : nullptr;
        if (to) {
            sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
            if (!backup) {
                *why = sqlite3_errmsg(to.get());
            } else {
                // All pages in one step: the copy is taken inside one read transaction of the
                // source, so it is one committed state. A writer that is committing holds the
                // file for a moment; try again until the wait is over.
                const auto deadline = std::chrono::steady_clock::now() + wait;
                int rc;
                while (true) {
                    rc = sqlite3_backup_step(backup, -1);
                    if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) ||
                        std::chrono::steady_clock::now() >= deadline) {
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                sqlite3_backup_finish(backup);
                copied = rc == SQLITE_DONE;
                if (!copied) *why = sqlite3_errstr(rc);
            }
        }
    }
    if (copied) {
        std::filesystem::rename(temporary, target, ec);
        if (ec) {
            copied = false;
            *why = ec.message();
        }
    }
    if (!copied) {
        std::filesystem::remove(temporary, ec);
        std::filesystem::remove(temporary.string() + "-journal", ec);
    }
    return copied;
}

bool CopyImportFile(const std::filesystem::path& source, const std::filesystem::path& target,
                    std::string* why) {
    const platform::FileDescriptor in = platform::OpenFile(source.string(), O_RDONLY);
    if (!in.Valid()) {
        *why = source.filename().string() + ": " + SystemError(errno);
        return false;
    }
    const platform::FileDescriptor out =
        platform::OpenFile(target.string(), O_WRONLY | O_CREAT, 0666);
    if (!out.Valid()) {
        *why = target.filename().string() + ": " + SystemError(errno);
        return false;
    }
    if (::flock(out.Get(), LOCK_EX | LOCK_NB) != 0) {
        *why = target.filename().string() + " is being read by another import";
        return false;
    }
    if (::ftruncate(out.Get(), 0) != 0) {
        *why = target.filename().string() + ": " + SystemError(errno);
        return false;
    }
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            *why = source.filename().string() + ": " + SystemError(errno);
            return false;
        }
        if (!platform::WriteAll(out.Get(), std::string_view(buffer, static_cast<size_t>(got)))) {
            *why = target.filename().string() + ": " + SystemError(errno);
            return false;
        }
    }
    return true;
}

void SetImportedCustomer(const ImportFields& fields, int32_t number, tables::Date today) {
    CUSTOMER.Clear();
    CUS.CUSNUM = number;
    CUS.ADDEDDATE = today;
    CUS.ADDEDBY = "System Import";
    CUS.ACTIVE = "Yes";
    CUS.STATTYPE = "EMail";
    CUS.RESEND = 14.0;
    CUS.NETDATE = 30;
    CUS.NOHTML = "Y";
    CUS.WARNING = 7;
    CUS_CUSNOTES = "";
    CUS.COMPANY = fields[FieldCompany];
    CUS.FNAME = fields[FieldFirstName];
    CUS.LNAME = fields[FieldLastName];
    CUS.ADDRESS = fields[FieldAddress];
    CUS.ADDRESS2 = fields[FieldAddress2];
    CUS.CITY = fields[FieldCity];
    CUS.STATE = fields[FieldState];
    CUS.ZIP = ImportNumber(fields[FieldZip]);
    CUS.CREDIT = ImportNumber(fields[FieldCredit]);
    CUS.CONTACT = fields[FieldContact];
    CUS.PHONE = fields[FieldPhone];
    CUS.FAX = fields[FieldFax];
    CUS.EMAIL = fields[FieldEmail];
}

namespace {

// Copies the import file over the working copy and opens that for reading: where that stopped and
// why, or ImportStop::None.
ImportStop PrepareWorkingCopy(std::string* why) {
    if (!CopyImportFile(kImportFile, kWorkingCopy, why)) return ImportStop::ImportFile;
    if (!OpenWorkingCopy(why)) return ImportStop::WorkingCopy;
    return ImportStop::None;
}

}  // namespace

ImportResult ImportCustomers(char delimiter, const std::function<void(int32_t)>& show_count) {
    ImportResult result;
    show_count(0);

    // The table may be open through its manager already; it must be open for writing.
    if ((!CUSTOMER.IsOpen() && !CUSTOMER.Open(tables::ReadWriteDenyNone)) ||
        CUSTOMER.IsReadOnly()) {
        result.stop = ImportStop::CustomerTable;
        result.reason =
            CUSTOMER.IsOpen() ? "it is open for reading only" : tables::ErrorTextForDisplay();
        return result;
    }
    const std::optional<int32_t> next = NextCustomerNumber();
    if (!next) {
        result.stop = ImportStop::CustomerTable;
        result.reason = tables::ErrorTextForDisplay();
        return result;
    }
    int64_t USERCOUNT = *next;

    std::string why;
    result.backed_up = BackupTableFile(CUSTOMER.FullPath(), kCustomerBackup, kBackupWait, &why);

    result.stop = PrepareWorkingCopy(&why);
    if (result.stop != ImportStop::None) {
        result.reason = why;
        return result;
    }

    const tables::Date today = Today();
    AddFrame frame;
    while (DOS.Next()) {
        show_count(++result.count);
        if (USERCOUNT == 0) USERCOUNT = 1;
        SetImportedCustomer(SplitImportLine(DO2.STRING1.Value(), delimiter), 0, today);
        frame.BeforeAdd();
        bool added = false;
        while (USERCOUNT <= INT32_MAX) {
            CUS.CUSNUM = static_cast<int32_t>(USERCOUNT);
            if (CUSTOMER.Add()) {
                added = true;
                ++USERCOUNT;
                break;
            }
            // CUS:Keycusnum is the table's one unique key: any other failure is no taken number.
            if (tables::ErrorCode() != tables::DupKeyErr) {
                ++USERCOUNT;
                break;
            }
            USERCOUNT = NextFreeNumber(USERCOUNT);
        }
        if (added) {
            result.added += frame.AfterAdd(true);
            continue;
        }
        if (result.add_error.empty()) {
            result.add_error = USERCOUNT > INT32_MAX ? "no customer number is left"
                                                     : tables::ErrorTextForDisplay();
        }
        // Whatever the failure did to the running transaction, the next line starts a new one.
        result.added += frame.AfterAdd(false);
        result.added += frame.End();
    }
    result.added += frame.End();
    result.not_added = result.count - result.added;
    if (result.not_added > 0 && result.add_error.empty()) result.add_error = frame.Failure();
    return result;
}

TrialResult TrialImport(char delimiter) {
    TrialResult result;
    std::string why;
    result.stop = PrepareWorkingCopy(&why);
    if (result.stop != ImportStop::None) {
        result.reason = why;
        return result;
    }
    while (result.count < 2 && DOS.Next()) {
        ++result.count;
        SetSampleFields(SplitImportLine(DO2.STRING1.Value(), delimiter));
    }
    return result;
}

std::string StopMessage(ImportStop stop, const std::string& reason, bool trial) {
    std::string text;
    switch (stop) {
    case ImportStop::None:
        return {};
    case ImportStop::CustomerTable:
        text = "The customer table " + std::string(kCustomerFile) +
               " could not be opened for adding customers";
        break;
    case ImportStop::ImportFile:
        text = std::string(kImportFile) + " could not be copied to " + kWorkingCopy;
        break;
    case ImportStop::WorkingCopy:
        text = "The working copy " + std::string(kWorkingCopy) + " could not be opened";
        break;
    }
    if (!reason.empty()) text += " (" + reason + ")";
    text += trial ? ".|The sample was not changed." : ".|No customer was imported.";
    return text;
}

std::string NotAddedMessage(const ImportResult& result) {
    if (result.stop != ImportStop::None || result.not_added <= 0) return {};
    std::string text = std::to_string(result.not_added) + " of the " +
                       std::to_string(result.count) + (result.count == 1 ? " line" : " lines") +
                       " of " + kImportFile + " could not be added to the customer table " +
                       kCustomerFile;
    if (!result.add_error.empty()) text += " (" + result.add_error + ")";
    text += ".|";
    if (result.added == 0) {
        text += "No customer was imported.";
    } else if (result.added == 1) {
        text += "1 customer was imported.";
    } else {
        text += std::to_string(result.added) + " customers were imported.";
    }
    return text;
}

}  // namespace loadmere
