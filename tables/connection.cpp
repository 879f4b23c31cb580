/*
 * Opens one SQLite connection per thread on a private main file and attaches table files to it
 * under generated schema names, so one transaction can span them all. ForThread registers the
 * connection in a thread-local weak pointer, so it lives only while some shared pointer holds it,
 * and its destructor removes the main file and its journal. Begin, Commit and Rollback track
 * whether a transaction is open, and Detach defers any detach asked for inside one until it ends.
 * SetWaitMs installs OnBusy, which retries a locked statement in short sleeps until the wait time
 * is over.
 */
#include "tables/connection.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "tables/stale_files.h"

namespace tables {

namespace {

// Weak, so the connection dies with the last table holding it; the next ForThread on the thread
// then opens a new one.
thread_local std::weak_ptr<Connection> t_connection;
// Numbers each main file in the process, so two threads, or a thread that reopens, never share a
// file name.
std::atomic<unsigned> g_connection_counter{0};

// Builds the name RemoveStaleFiles parses; for example pid 4211 and counter 2 give
// ".tables-<host>-4211-2.db".
std::string MainFileName() {
    return ".tables-" + HostTag() + "-" + std::to_string(getpid()) + "-" +
           std::to_string(g_connection_counter.fetch_add(1)) + ".db";
}

}  // namespace

std::string FileUri(const std::filesystem::path& file, const char* mode) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        // '%' would read as an escape and '?' or '#' would start the URI's query or fragment;
        // blanks, control bytes and bytes of 0x7F and above are escaped too, so "/a b" becomes
        // "file:/a%20b?mode=rwc".
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?mode=" + mode;
}

std::shared_ptr<Connection> Connection::Current() {
    return t_connection.lock();
}

std::shared_ptr<Connection> Connection::ForThread(const std::filesystem::path& table_folder,
                                                  int* rc, std::string* message) {
    // An existing connection is returned as it is, wherever its main file lies; table_folder is
    // then not used.
    if (auto existing = t_connection.lock()) return existing;
    std::shared_ptr<Connection> conn(new Connection());
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    std::error_code ec;
    // When the temporary folder cannot be found, ec is set and the path is empty, which the loop
    // skips.
    const std::filesystem::path folders[] = {table_folder,
                                             std::filesystem::temp_directory_path(ec)};
    *rc = SQLITE_CANTOPEN;
    for (const auto& folder : folders) {
        if (folder.empty()) continue;
        RemoveStaleFiles(folder);
        const auto path = folder / MainFileName();
        sqlite3* db = nullptr;
        *rc = sqlite3_open_v2(FileUri(path, "rwc").c_str(), &db, flags, nullptr);
        // The open can succeed while the new file cannot be written; the access check then moves
        // on to the next folder.
        if (*rc == SQLITE_OK && access(path.c_str(), W_OK) == 0) {
            conn->db_ = db;
            conn->main_path_ = path;
            break;
        }
        if (db) {
            *message = sqlite3_errmsg(db);
            sqlite3_close_v2(db);
        }
        *rc = *rc == SQLITE_OK ? SQLITE_CANTOPEN : *rc;
    }
    if (!conn->db_) return nullptr;
    sqlite3_extended_result_codes(conn->db_, 1);
    // Registered only after a successful open, so a failed call leaves the thread without a
    // connection.
    t_connection = conn;
    return conn;
}

// Errors are ignored here; the file removals go through ec so that a missing file throws nothing.
Connection::~Connection() {
    if (in_transaction_) Rollback();
    sqlite3_close_v2(db_);
    std::error_code ec;
    std::filesystem::remove(main_path_, ec);
    std::filesystem::remove(main_path_.string() + "-journal", ec);
}

// Schema names run t1, t2 and so on on this connection and are never reused; *schema is set even
// when the attach fails. The URI is bound as a parameter, so it needs no SQL quoting.
int Connection::Attach(const std::filesystem::path& file, const char* mode, std::string* schema) {
    *schema = "t" + std::to_string(next_schema_++);
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "ATTACH DATABASE ?1 AS " + *schema;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const std::string uri = FileUri(file, mode);
        sqlite3_bind_text(stmt, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

void Connection::Detach(const std::string& schema) {
    // SQLite refuses to detach a database while a transaction is open, so the name waits until
    // Commit or Rollback.
    if (in_transaction_) {
        pending_detach_.push_back(schema);
        return;
    }
    Exec("DETACH DATABASE " + schema);
}

void Connection::DetachPending() {
    // Results are not checked, and the list is emptied either way.
    for (const auto& schema : pending_detach_) Exec("DETACH DATABASE " + schema);
    pending_detach_.clear();
}

// Waits for a lock in short steps until the connection's wait time is over, so a writer takes
// the lock soon after another lets it go (SQLite's own time-out sleeps up to 100 ms a step).
int Connection::OnBusy(void* self, int count) {
    auto* conn = static_cast<Connection*>(self);
    const auto now = std::chrono::steady_clock::now();
    // The first call of each wait marks its start.
    if (count == 0) conn->busy_since_ = now;
    if (now - conn->busy_since_ >= std::chrono::milliseconds(conn->wait_ms_)) return 0;
    // Sleeps 250, 500, 1000 and then 2000 microseconds a step; returning 0 makes the statement
    // fail as busy.
    std::this_thread::sleep_for(std::chrono::microseconds(count < 4 ? 250 << count : 2000));
    return 1;
}

void Connection::SetWaitMs(int ms) {
    // wait_ms_ starts at -1, so the first call always installs or removes the handler; 0 or less
    // removes it, so a locked statement fails at once.
    if (ms == wait_ms_) return;
    wait_ms_ = ms;
    sqlite3_busy_handler(db_, ms > 0 ? &Connection::OnBusy : nullptr, this);
}

int Connection::Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

int Connection::Begin(int commit_wait_ms) {
    commit_wait_ms_ = commit_wait_ms;
    const int rc = Exec("BEGIN");
    if (rc == SQLITE_OK) in_transaction_ = true;
    return rc;
}

int Connection::Commit() {
    // The commit wait stays in force after the commit until SetWaitMs is called again.
    SetWaitMs(commit_wait_ms_);
    const int rc = Exec("COMMIT");
    if (rc != SQLITE_OK) return rc;  // still in the transaction; the caller rolls back
    in_transaction_ = false;
    DetachPending();
    return rc;
}

int Connection::Rollback() {
    // When SQLite has already ended the transaction itself, a ROLLBACK would fail, so it is
    // skipped; the flag and the pending detaches are handled whatever rc is.
    const int rc = sqlite3_get_autocommit(db_) ? SQLITE_OK : Exec("ROLLBACK");
    in_transaction_ = false;
    DetachPending();
    return rc;
}

}  // namespace tables
