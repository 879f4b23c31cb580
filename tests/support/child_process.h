// Running a program as a child process with a bounded time, for tests that need a fresh process:
// loading a shared library anew (its constructor and destructor run at the child's start and
// exit), a separate registry home, a process that another one must not see into.
//
// RunChild starts argv[0] (a path) with argv, the test's own environment changed by
// `options.environment` ("NAME=value" replaces or adds, "NAME" alone removes), feeds
// `options.input` to its standard input, collects its standard output and error, and waits at
// most `options.timeout_ms`; a child still running then is killed (SIGKILL) and reported with
// timed_out. It never throws for a program that cannot be started: started is false then.
//
// StartChild starts a program that runs beside the test, a loopback server for instance, and
// returns at once with its process id (-1 when it could not be started). The child has the test's
// own environment changed by `environment` (as for RunChild) and its standard input; its standard
// output and error go to the file `log_path`, made anew. The caller ends it (kill) and reaps it
// (waitpid).
//
// Example:
//   auto run = test_support::RunChild({"/usr/bin/python3", "-c", "print(1)"});
//   EXPECT_EQ(run.exit_code, 0) << run.err;
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace test_support {

struct ChildOptions {
    std::vector<std::string> environment{};
    std::string input{};
    std::string working_folder{};  // empty: the test's own
    int timeout_ms = 60000;
};

struct ChildResult {
    bool started = false;
    bool timed_out = false;
    int exit_code = -1;  // the exit status; -1 when the child ended by a signal
    int signal = 0;      // the signal that ended it, or 0
    std::string out;
    std::string err;

    bool Succeeded() const { return started && !timed_out && exit_code == 0; }
    // How it ended and what it wrote, for a failed check's message:
    // "exit <code> signal <signal>[ (timed out, killed)]" and a line break, then out and err.
    std::string Report() const;
};

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

pid_t StartChild(const std::vector<std::string>& argv, const std::string& log_path,
                 const std::vector<std::string>& environment = {});

// The "name=value" lines of a child's output, by name (value: the rest of the line after the
// first "="); lines without "=" are left out, and a later line of a name replaces an earlier one.
std::map<std::string, std::string> NamedValues(const std::string& out);

}  // namespace test_support
