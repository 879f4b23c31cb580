// The calling thread's SQLite connection, to which every keyed table file the thread opens is
// attached, so that one transaction can span all of them.
//
// Atomic commits across files: SQLite commits a transaction over several attached files
// atomically (through a super-journal) only when the connection's main database is a named file
// and the files use a rollback journal. So the main database is a small private file named
// ".tables-<host>-<pid>-<n>.db" in the folder of the first table the thread opens (the temporary
// folder when that folder is not writable), deleted when the connection closes; it lies beside
// the tables so that its super-journal survives a reboot next to the journals that name it.
// Every attached file is kept in journal mode DELETE (never WAL). Before a connection makes its
// main file in a folder, it removes what killed programs of this host left there
// (tables/stale_files.h).
//
// The connection lives while a table of the thread holds it; it is used only on its thread.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tables {

class Connection {
public:
    // The thread's connection, opened when the thread has none; null (with *rc set) on failure.
    static std::shared_ptr<Connection> ForThread(const std::filesystem::path& table_folder, int* rc,
                                                 std::string* message);
    // The thread's connection if it has one.
    static std::shared_ptr<Connection> Current();

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Db() const { return db_; }
    const std::filesystem::path& MainPath() const { return main_path_; }

    // Attaches a table file under a fresh schema name. mode: "ro", "rw" or "rwc".
    int Attach(const std::filesystem::path& file, const char* mode, std::string* schema);
    // Detaches now, or when the running transaction ends.
    void Detach(const std::string& schema);

    // How long a statement waits for a lock held by another connection.
    void SetWaitMs(int ms);

    // One statement without results; returns the SQLite result code.
    int Exec(const std::string& sql);

    bool InTransaction() const { return in_transaction_; }
    // Starts a transaction whose commit waits at most commit_wait_ms for other readers.
    int Begin(int commit_wait_ms);
    int Commit();
    int Rollback();

    std::string LastMessage() const { return sqlite3_errmsg(db_); }

private:
    Connection() = default;
    void DetachPending();
    static int OnBusy(void* self, int count);

    sqlite3* db_ = nullptr;
    std::filesystem::path main_path_;
    int next_schema_ = 1;
    int wait_ms_ = -1;
    std::chrono::steady_clock::time_point busy_since_;
    bool in_transaction_ = false;
    int commit_wait_ms_ = 0;
    std::vector<std::string> pending_detach_;
};

// Percent-encodes a path into a "file:" URI with the given mode.
std::string FileUri(const std::filesystem::path& file, const char* mode);

}  // namespace tables
