/*
 * Frames transactions over keyed tables on the thread's connection. Logout checks that every file
 * is an open TpsFile, begins a transaction on the connection and then takes each file's write
 * lock; Commit and Rollback end it, and both fail with NoLogoutActiveErr when none runs. Every
 * outcome is reported through the thread's error state.
 */
#include "tables/transaction.h"

#include <algorithm>
#include <vector>

#include "tables/connection.h"
#include "tables/table_errors.h"
#include "tables/tps_file.h"

namespace tables {

bool Logout(int seconds, std::span<File* const> files) {
    ClearError();
    std::vector<TpsFile*> tps;
    for (File* f : files) {
        auto* t = dynamic_cast<TpsFile*>(f);
        if (!t) {
            SetError(NotSupportedErr, f->Name(), "only keyed tables take part in transactions");
            return false;
        }
        if (!t->IsOpen()) {
            SetError(FileNotOpenErr, f->Name());
            return false;
        }
        tps.push_back(t);
    }
    auto conn = Connection::Current();
    if (!conn) {
        SetError(FileNotOpenErr, files.empty() ? "" : files.front()->Name());
        return false;
    }
    if (conn->InTransaction()) {
        SetError(LogoutActiveErr, "");
        return false;
    }
    // Sorting by full path makes every transaction take the file locks in the same order.
    std::sort(tps.begin(), tps.end(),
              [](const TpsFile* a, const TpsFile* b) { return a->FullPath() < b->FullPath(); });
    tps.erase(std::unique(tps.begin(), tps.end()), tps.end());
    // The same seconds value, in milliseconds, bounds both the begin and each file lock; 5 gives
    // 5000 ms for each.
    if (const int rc = conn->Begin(seconds * 1000); rc != 0) {
        SetError(LogoutFailedErr, "", conn->LastMessage());
        return false;
    }
    for (TpsFile* t : tps) {
        if (!t->LockForTransaction(seconds * 1000)) {
            // The lock failure's code and detail are kept before the rollback, so they and this
            // file's name are what gets reported.
            const int code = ErrorCode();
            const std::string detail = FileError();
            conn->Rollback();
            SetError(code, t->Name(), detail);
            return false;
        }
    }
    return true;
}

namespace {

// The thread's connection when a transaction runs on it; else null, with NoLogoutActiveErr set.
std::shared_ptr<Connection> RunningTransaction() {
    ClearError();
    auto conn = Connection::Current();
    if (conn && conn->InTransaction()) return conn;
    SetError(NoLogoutActiveErr, "");
    return nullptr;
}

}  // namespace

bool Commit() {
    auto conn = RunningTransaction();
    if (!conn) return false;
    if (const int rc = conn->Commit(); rc != 0) {
        const std::string detail = conn->LastMessage();
        conn->Rollback();
        // Masking with 0xFF keeps SQLite's primary result code, so an extended busy code such as
        // SQLITE_BUSY_SNAPSHOT also maps to AccessDeniedErr.
        SetError((rc & 0xFF) == SQLITE_BUSY ? AccessDeniedErr : FileSystemErr, "", detail);
        return false;
    }
    return true;
}

bool Rollback() {
    // A rollback follows a failure as a rule: that failure stays the thread's error, the one to
    // report, unless the rollback fails itself.
    const int code = ErrorCode();
    const std::string file = ErrorFile();
    const std::string detail = FileError();
    const int duplicate = DuplicateKeyIndex();
    // RunningTransaction clears the thread's error, which is why it was saved above.
    auto conn = RunningTransaction();
    if (!conn) return false;
    if (conn->Rollback() != 0) {
        SetError(FileSystemErr, "", conn->LastMessage());
        return false;
    }
    SetError(code, file, detail, duplicate);
    return true;
}

bool InTransaction() {
    auto conn = Connection::Current();
    return conn && conn->InTransaction();
}

}  // namespace tables
