#include "bench/support/sqlite_tool.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace bench {

namespace fs = std::filesystem;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A key value as an SQL literal, the way the table stores it.
std::string SqlLiteral(const tables::KeyValue& v) {
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* t = std::get_if<std::string>(&v)) {
        std::string s = "'";
        for (char c : *t) s += c == '\'' ? std::string("''") : std::string(1, c);
        return s + "'";
    }
    return "NULL";
}

// Runs a shell command and returns its wall time in ms (-1 when it failed).
double TimeCommand(const std::string& command) {
    const auto start = Clock::now();
    const int rc = std::system(command.c_str());
    const double ms = Ms(Clock::now() - start);
    return rc == 0 ? ms : -1;
}

// The sqlite3 tool over `file` running the statements, output thrown away, as one process:
// the median over kProcessRuns runs, less the median of the tool's run with no statements.
double ToolMs(const std::filesystem::path& file,
              const std::function<std::vector<std::string>(int run)>& statements) {
    const fs::path script =
        fs::temp_directory_path() / ("bench_tables_" + std::to_string(getpid()) + ".sql");
    const fs::path empty =
        fs::temp_directory_path() / ("bench_tables_empty_" + std::to_string(getpid()) + ".sql");
    std::ofstream(empty) << ".output /dev/null\n";
    std::vector<double> runs, idle;
    for (int i = 0; i < kProcessRuns; ++i) {
        {
            std::ofstream out(script);
            out << ".output /dev/null\n";
            for (const auto& s : statements(i)) out << s << "\n";
        }
        runs.push_back(
            TimeCommand("sqlite3 -bail '" + file.string() + "' < '" + script.string() + "'"));
        idle.push_back(
            TimeCommand("sqlite3 -bail '" + file.string() + "' < '" + empty.string() + "'"));
    }
    fs::remove(script);
    fs::remove(empty);
    if (*std::min_element(runs.begin(), runs.end()) < 0) return -1;
    return std::max(0.001, Median(runs) - Median(idle));
}

}  // namespace bench
