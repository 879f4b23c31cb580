#include "tables/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/file_descriptor.h"
#include "tables/connection.h"
#include "tables/stale_files.h"

namespace tables {

namespace {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

SqliteHandle OpenDatabase(const std::filesystem::path& file, const char* mode, std::string* why) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(FileUri(file, mode).c_str(), &db,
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
    return CopyBeside(target, counter++);
}

bool Exec(sqlite3* db, const char* sql, std::string* why) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    *why = sqlite3_errmsg(db);
    return false;
}

// Whether the database file is in WAL mode: its header's read and write versions (bytes 18 and
// 19) are 2 then, 1 for a rollback journal.
bool InWalMode(sqlite3_file* file) {
    unsigned char versions[2] = {1, 1};
    file->pMethods->xRead(file, versions, sizeof versions, 18);
    return versions[0] == 2 || versions[1] == 2;
}

// Copies the file under the open read transaction as it lies on disk into `temporary`, left open
// in `*out` for the flush. It is read through SQLite's own handle of it: a second descriptor of
// the file, once closed, would take this process's locks on it away, those of its other
// connections too.
bool CopyFileBytes(sqlite3_file* file, const std::filesystem::path& temporary,
                   platform::FileDescriptor* out, std::string* why) {
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        *why = "the size of the table file cannot be read";
        return false;
    }
    *out = platform::OpenFile(temporary.string(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!out->Valid()) {
        *why = std::strerror(errno);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    for (sqlite3_int64 at = 0; at < size;) {
        const int piece = static_cast<int>(std::min<sqlite3_int64>(size - at, buffer.size()));
        if (file->pMethods->xRead(file, buffer.data(), piece, at) != SQLITE_OK) {
            *why = "the table file cannot be read";
            return false;
        }
        if (!platform::WriteAll(out->Get(), std::string_view(buffer.data(), piece))) {
            *why = std::strerror(errno);
            return false;
        }
        // The disk starts writing each piece while the next is copied, so that the flush at the
        // end finds little left to write (it alone makes the copy durable; this only starts the
        // writing early and may fail without harm).
        (void)::sync_file_range(out->Get(), at, piece, SYNC_FILE_RANGE_WRITE);
        at += piece;
    }
    return true;
}

// Flushes the copy to the disk and closes it, so that the disk holds it before it takes the
// target's name.
bool Flush(platform::FileDescriptor& copy, std::string* why) {
    if (::fdatasync(copy.Get()) != 0 || !copy.Close()) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

// Copies all pages in one step through SQLite's backup interface.
bool CopyThroughBackupInterface(sqlite3* from, const std::filesystem::path& temporary,
                                std::string* why) {
    SqliteHandle to = OpenDatabase(temporary, "rwc", why);
    if (!to) return false;
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from, "main");
    if (!backup) {
        *why = sqlite3_errmsg(to.get());
        return false;
    }
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) *why = sqlite3_errstr(rc);
    return rc == SQLITE_DONE;
}

bool CopyCommittedState(const std::filesystem::path& source, const std::filesystem::path& temporary,
                        std::chrono::milliseconds wait, std::string* why) {
    // "rw" so that a journal left by a writer that died is rolled back before the copy.
    SqliteHandle from = OpenDatabase(source, "rw", why);
    if (!from) return false;
    // A writer that commits again and again leaves the file free for short moments only: look
    // for one often (SQLite's own time-out sleeps up to 100 ms a step).
    auto deadline = std::chrono::steady_clock::now() + wait;
    sqlite3_busy_handler(
        from.get(),
        [](void* until, int) {
            if (std::chrono::steady_clock::now() >= *static_cast<decltype(deadline)*>(until)) {
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            return 1;
        },
        &deadline);
    // The read transaction: the first read takes the shared lock, held until the end.
    if (!Exec(from.get(), "BEGIN", why)) return false;
    bool copied = Exec(from.get(), "SELECT count(*) FROM sqlite_master", why);
    sqlite3_file* file = nullptr;
    if (copied &&
        (sqlite3_file_control(from.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
         !file || !file->pMethods)) {
        *why = "the table file cannot be read";
        copied = false;
    }
    bool flush = false;
    platform::FileDescriptor copy;
    if (copied) {
        flush = !InWalMode(file);
        copied = flush ? CopyFileBytes(file, temporary, &copy, why)
                       : CopyThroughBackupInterface(from.get(), temporary, why);
    }
    // Writers go on once the bytes are copied; the flush to the disk needs no lock.
    sqlite3_exec(from.get(), "COMMIT", nullptr, nullptr, nullptr);
    return copied && (!flush || Flush(copy, why));
}

}  // namespace

bool BackupTableFile(const std::filesystem::path& source, const std::filesystem::path& target,
                     std::chrono::milliseconds wait, std::string* why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec)) {
        *why = source.filename().string() + " is missing";
        return false;
    }
    // What a backup of a program that was killed left beside the target goes first.
    RemoveStaleCopies(target);
    const std::filesystem::path temporary = TemporaryBeside(target);
    bool copied = CopyCommittedState(source, temporary, wait, why);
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

}  // namespace tables
