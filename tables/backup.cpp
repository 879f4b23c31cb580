#include "tables/backup.h"

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <thread>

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

}  // namespace tables
