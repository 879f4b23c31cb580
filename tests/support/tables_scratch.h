// Test helpers for the table layers: a scratch folder that is the working folder while it
// lives, a child process fed through its standard input, a SQLite command-line session that
// holds a lock on a table file, and SQLite's own check of a table file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_home.h"

namespace tables_test {

// Makes a fresh folder under the temporary folder and makes it the working folder; puts the
// previous working folder back and removes the folder when it ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path previous_;
    test_support::TempFolder folder_;
    std::filesystem::path path_;
};

// A child process with pipes to its standard input and from its standard output.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    void Write(const std::string& text);
    // One line of its output without the line end; empty on time-out or end of output.
    std::string ReadLine(int timeout_ms);
    void CloseInput();
    // Exit status, or -1 when it did not end in time.
    int Wait(int timeout_ms);
    // Ends it at once (SIGKILL), as a crash or the user's kill would, and reaps it.
    void Kill();

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};

// The sqlite3 command-line tool with `file` open, after running `begin` ("BEGIN EXCLUSIVE;",
// "BEGIN IMMEDIATE;" or a read such as "BEGIN; SELECT count(*) FROM records;"). Held() tells
// whether the statements ran; the lock goes when Release() is called or the object ends.
class SqliteLockHolder {
public:
    SqliteLockHolder(const std::filesystem::path& file, const std::string& begin);
    bool Held() const { return held_; }
    void Release();

private:
    ChildProcess child_;
    bool held_ = false;
};

// What "PRAGMA integrity_check" says of a table file opened read-only, waiting at most 5 s for a
// lock: "ok" for a sound file; "cannot open" when it cannot be opened.
std::string IntegrityCheck(const std::filesystem::path& file);

}  // namespace tables_test
