// FILEMANAGER: the framework's manager of one table on one thread.
//
// A derived class gives the table its identity (buffer, file, display name, keys, create flag,
// lock-recovery time, checks, defaults) and the framework does the table work:
//   OPEN / CLOSE     counted: only the first OPEN opens the file and only the matching last
//                    CLOSE closes it. A missing file is created when CREATE is 1 (message 12,
//                    fatal, when that fails); an open refused with access denied is retried
//                    after sending the driver "Recover=" with LOCKRECOVER, and, when write
//                    access stays refused, the file is opened for reading (message 2).
//   FETCH, NEXT, PREVIOUS   read through the driver; the end of a sequence or a missing record
//                    returns Level::Notify silently, other errors show message 1.
//   INSERT, UPDATE   validate the record first (VALIDATERECORD), then write; a duplicate
//                    unique key shows message 5, other failures 6 (insert) or 28 (update).
//   DELETERECORD     deletes the current record (message 36 offers to try again).
//   PRIMERECORD      clears the buffer, runs PRIMEFIELDS, then PRIMEAUTOINC.
//   PRIMEAUTOINC     numbers every key registered with automatic numbering: the last value of
//                    the key plus 1 (1 for an empty table), and adds the record at once, so the
//                    number is held; INSERT then writes over the held record and CANCELAUTOINC
//                    (or the last CLOSE) removes a held record that is abandoned. Three failed
//                    adds in a row show question 35; Yes tries three more times.
//                    The number is read and held inside a transaction on the table's write lock
//                    (unless the thread runs one already), which INSERT commits: one durable
//                    commit per numbered add, no number handed out twice across threads and
//                    programs, and no blank record left by a program killed in between. While a
//                    number is held other writers of the table wait (up to their lock-recovery
//                    time) and the thread opens no further table, so a program fills in the
//                    record and inserts it directly.
// After the open, the driver is sent "Recover=" with LOCKRECOVER, so every later operation waits
// that long for another program's lock.
// Each operation starts with USEFILE, through which a derived class sets itself up on first use.
// The TRY forms do the same work without showing messages. Results are Level values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/errors/error_class.h"
#include "tables/file.h"

inline constexpr uint8_t USE_USE = 1;
inline constexpr uint8_t USE_OPEN = 2;
inline constexpr uint8_t USE_INITIALIZE = 5;

class FILEMANAGER {
public:
    struct KeyEntry {
        tables::KeyRef key;
        std::string description;
        bool autoinc;
    };

    FILEMANAGER() = default;
    virtual ~FILEMANAGER() = default;
    FILEMANAGER(const FILEMANAGER&) = delete;
    FILEMANAGER& operator=(const FILEMANAGER&) = delete;

    virtual void BINDFIELDS();
    virtual int CANCELAUTOINC();
    virtual int CLOSE();
    virtual bool EQUALBUFFER(int id);
    virtual int FETCH(tables::KeyRef key);
    virtual void INIT();
    virtual void INIT(tables::File& file, ERRORCLASS& errors);
    virtual int INSERT();
    virtual void KILL();
    virtual int NEXT();
    virtual int OPEN();
    virtual int PREVIOUS();
    virtual int PRIMEAUTOINC();
    virtual void PRIMEFIELDS();
    virtual int PRIMERECORD(bool suppress_clear = false);
    virtual void RESTOREBUFFER(int id, bool restore = true);
    virtual int SAVEBUFFER();
    virtual int THROW(int id);
    virtual int THROWMESSAGE(int id, std::string_view text);
    virtual int TRYFETCH(tables::KeyRef key);
    virtual int TRYINSERT();
    virtual int TRYNEXT();
    virtual int TRYPREVIOUS();
    virtual int TRYPRIMEAUTOINC();
    virtual int TRYUPDATE();
    virtual int UPDATE();
    virtual uint8_t USEFILE(uint8_t usetype = USE_USE);
    virtual int VALIDATEFIELD(uint32_t id);
    virtual int TRYVALIDATEFIELD(uint32_t id);
    virtual int VALIDATEFIELDSERVER(uint32_t id, uint8_t handle_errors);
    virtual int VALIDATEFIELDS(uint32_t low, uint32_t high, uint8_t handle_errors = 1);
    virtual int VALIDATERECORD();
    virtual int DELETERECORD(bool query = false);

    void SETERRORS(ERRORCLASS& errors) { ERRORS = &errors; }
    void ADDKEY(tables::KeyRef key, std::string_view description, bool autoinc = false);
    const std::vector<KeyEntry>& Keys() const { return keys_; }
    int OpenCount() const { return opened_; }
    bool Held() const { return held_ != 0; }

    // Members the derived classes set.
    void* BUFFER = nullptr;
    uint32_t BUFFERSIZE = 0;
    std::string FILENAMEVALUE;
    ERRORCLASS* ERRORS = nullptr;
    tables::File* FILE = nullptr;
    uint8_t INITIALIZED = 0;
    uint8_t INUSEFILE = 0;
    uint8_t CREATE = 0;
    int16_t LOCKRECOVER = 0;
    uint32_t OPENMODE = tables::ReadWriteDenyNone;

protected:
    // Shows message id about this table (%File is its name).
    int Report(int id);
    // The answer of FETCH, NEXT or PREVIOUS to their quiet form's result: a failure other than
    // `expected` (no such record, no more records) is shown as a retrieval error.
    int ReportRetrieval(int tried, int expected);
    bool WriteHeld();
    void ReleaseHold();
    void SendLockRecover();
    // INSERT, UPDATE and their TRY forms: checks the record (quietly without handle_errors), then
    // adds or changes it.
    int Write(bool insert, bool handle_errors);
    std::string KeyDescription(int key_index) const;

    std::vector<KeyEntry> keys_;
    int opened_ = 0;
    tables::Position held_ = 0;
    bool holds_transaction_ = false;  // the held number's transaction is this manager's own

    struct Saved {
        std::vector<uint8_t> record;
        std::vector<std::string> memos;
    };
    std::map<int, Saved> saved_;
    int next_saved_ = 1;
};
