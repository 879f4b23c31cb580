// The sqlite3 command-line tool as a benchmark's reference: statements run by the tool on the
// same file in the same run, timed as a whole process, less a run of the tool that does nothing,
// so that its start-up and its coarse timer do not count.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tables/key_value.h"

namespace bench {

using Clock = std::chrono::steady_clock;
inline constexpr int kProcessRuns = 3;

double Ms(Clock::duration d);
double Median(std::vector<double> v);
// A key value as an SQL literal, the way the table stores it.
std::string SqlLiteral(const tables::KeyValue& v);
// Runs a shell command and returns its wall time in ms (-1 when it failed).
double TimeCommand(const std::string& command);
// The tool over `file` running the statements of each run, output thrown away: the median over
// kProcessRuns runs, less the median of the tool's run with no statements.
double ToolMs(const std::filesystem::path& file,
              const std::function<std::vector<std::string>(int run)>& statements);

}  // namespace bench
