#include "import/customer_import.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <span>
#include <thread>
#include <vector>

#include "dictionary/dictionary.h"
#include "import/import_variables.h"
#include "platform/locked_copy.h"
#include "tables/backup.h"
#include "tables/table_errors.h"
#include "tables/transaction.h"

namespace loadmere {

namespace {

// The customer table's page cache while the lines are added, in KiB.
constexpr int kImportCacheKiB = 64 * 1024;

// Lines whose customers are added in one go: adding many at once costs less a customer than
// adding each on its own.
constexpr int32_t kAddedTogether = 256;

// Frames the adds of an import in short transactions: a commit makes every customer added since
// the last one durable at once, which is what makes an import of many lines fast (a commit costs
// a disk flush, and writes again every page the transaction changed, the hot index pages above
// all), while the table stays locked for other programs only for a short moment at a time. The
// frame is bounded by time alone: a bound in lines would commit many times a moment on a fast
// machine and rewrite the same pages each time. A killed import leaves the customers of the
// committed transactions, each one whole.
class AddFrame {
public:
    static constexpr auto kTime = std::chrono::milliseconds(200);

    ~AddFrame() { (void)End(); }

    void BeforeAdd() {
        if (framed_) return;
        // Another program waiting to write the table tries again every few milliseconds; without
        // a pause between two transactions of the import it would seldom find the table free
        // before the import ends, and could give up.
        if (ended_) std::this_thread::sleep_for(kTurn);
        tables::File* files[] = {&CUSTOMER};
        // When no frame can be had, the add goes on its own, as a transaction of its own.
        framed_ = tables::Logout(kLockSeconds, files);
        started_ = std::chrono::steady_clock::now();
    }

    bool Framed() const { return framed_; }

    // Counts customers just added; returns how many adds became durable now.
    int32_t AfterAdd(int32_t added) {
        if (!framed_) return added;
        pending_ += added;
        if (std::chrono::steady_clock::now() - started_ < kTime) return 0;
        return End();
    }

    // Commits the running frame; returns how many of its adds became durable.
    int32_t End() {
        if (!framed_) return 0;
        framed_ = false;
        ended_ = true;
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
    static constexpr auto kTurn = std::chrono::milliseconds(5);
    bool framed_ = false;
    bool ended_ = false;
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
    // The last customer by CUS:Keycusnum holds the highest number: one read, whatever the size
    // of the table. The key leaves out customers numbered 0, which count as none here too.
    CUSTOMER.Set(CUS_Keycusnum);
    if (!CUSTOMER.Previous()) {
        if (tables::ErrorCode() != tables::RecordNotAvailErr) return std::nullopt;
        return 0;
    }
    const int64_t USERCOUNT = std::max<int64_t>(0, int64_t{CUS.CUSNUM} + 1);
    return static_cast<int32_t>(std::min<int64_t>(USERCOUNT, INT32_MAX));
}

bool CopyImportFile(const std::filesystem::path& source, const std::filesystem::path& target,
                    std::string* why) {
    switch (platform::CopyFileLocked(source, target, why, platform::CopyText::AnsiFromUtf8)) {
    case platform::LockedCopy::Copied:
        return true;
    case platform::LockedCopy::TargetInUse:
        *why = target.filename().string() + " is being read by another import";
        return false;
    case platform::LockedCopy::Failed:
        return false;
    }
    return false;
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
    CUS.ZIP.SetScaled(ImportScaled(fields[FieldZip], CUS.ZIP.kPlaces));
    CUS.CREDIT.SetScaled(ImportScaled(fields[FieldCredit], CUS.CREDIT.kPlaces));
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
    result.stop = PrepareWorkingCopy(&why);
    if (result.stop != ImportStop::None) {
        result.reason = why;
        return result;
    }
    // Only a run that will import replaces the backup; one that cannot be made stops the run,
    // since the old backup would no longer be the table before this import.
    if (!tables::BackupTableFile(CUSTOMER.FullPath(), kCustomerBackup, kBackupWait, &why)) {
        DOS.Close();
        result.stop = ImportStop::Backup;
        result.reason = why;
        return result;
    }

    // The pages the adds go through (the last pages of the records and of the number key, the
    // pages of each other key where its new values fall) stay in memory for the whole run
    // rather than being written out and read again in every transaction: with a small cache the
    // cost of a line grows with the size of the table.
    CUSTOMER.Send("CACHE=" + std::to_string(kImportCacheKiB));
    const tables::Date today = Today();
    AddFrame frame;
    // Adds the customer in the record buffer under the next free number, on its own.
    auto add_one = [&] {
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
            result.added += frame.AfterAdd(1);
            return;
        }
        if (result.add_error.empty()) {
            result.add_error = USERCOUNT > INT32_MAX ? "no customer number is left"
                                                     : tables::ErrorTextForDisplay();
        }
        // Whatever the failure did to the running transaction, the next line starts a new one.
        result.added += frame.End();
    };
    // Customers numbered in turn from USERCOUNT, waiting to be added together.
    std::vector<uint8_t> queued;
    int32_t queued_count = 0;
    auto add_queued = [&] {
        if (queued_count == 0) return;
        if (CUSTOMER.AddAll(queued)) {
            USERCOUNT += queued_count;
            result.added += frame.AfterAdd(queued_count);
        } else {
            // A number taken by another program (or any other failure): each customer goes on
            // its own, which finds the next free number or tells why it cannot be added. A
            // failure other than a taken number may have cost the transaction.
            if (tables::ErrorCode() != tables::DupKeyErr) result.added += frame.End();
            const std::span<uint8_t> record = CUSTOMER.Record();
            for (auto from = queued.begin(); from != queued.end(); from += record.size()) {
                std::copy(from, from + record.size(), record.begin());
                CUS_CUSNOTES = "";
                add_one();
            }
        }
        queued.clear();
        queued_count = 0;
    };
    while (DOS.Next()) {
        show_count(++result.count);
        if (USERCOUNT == 0) USERCOUNT = 1;
        SetImportedCustomer(SplitImportLine(DO2.STRING1.Value(), delimiter), 0, today);
        frame.BeforeAdd();
        if (!frame.Framed() || USERCOUNT + queued_count > INT32_MAX) {
            add_queued();
            add_one();
            continue;
        }
        CUS.CUSNUM = static_cast<int32_t>(USERCOUNT + queued_count);
        queued.insert(queued.end(), CUSTOMER.Record().begin(), CUSTOMER.Record().end());
        if (++queued_count == kAddedTogether) add_queued();
    }
    add_queued();
    result.added += frame.End();
    CUSTOMER.Send("CACHE=0");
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

}  // namespace loadmere
