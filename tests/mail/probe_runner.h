// Runs kestrom_probe (see probe_protocol.h) as a child process with a temporary home, so each run
// is one process that loads the real library at its start and unloads it at its exit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mail/probe_protocol.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

namespace probe {

using Lines = std::vector<std::vector<std::string>>;

struct ProbeRun {
    test_support::ChildResult child;
    Lines lines;
};

// Runs the commands; the ANSI code page is the default one unless `environment` sets it.
inline ProbeRun RunProbe(const test_support::TempHome& home,
                         const std::vector<std::string>& commands,
                         std::vector<std::string> environment = {}) {
    std::vector<std::string> argv = {KESTROM_PROBE};
    argv.insert(argv.end(), commands.begin(), commands.end());
    std::vector<std::string> env = home.Environment();
    env.push_back("ANSI_CODEPAGE");
    env.insert(env.end(), environment.begin(), environment.end());
    ProbeRun run;
    test_support::ChildOptions options;
    options.environment = env;
    run.child = test_support::RunChild(argv, options);
    run.lines = SplitOutput(run.child.out);
    return run;
}

// Runs the commands and expects a clean exit; returns the output lines.
inline Lines RunProbeOk(const test_support::TempHome& home,
                        const std::vector<std::string>& commands,
                        std::vector<std::string> environment = {}) {
    ProbeRun run = RunProbe(home, commands, std::move(environment));
    EXPECT_TRUE(run.child.Succeeded()) << run.child.Report();
    return run.lines;
}

}  // namespace probe
