#include "tests/support/peak_memory.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace test_support {
namespace {

// A "VmRSS:"-style field of /proc/self/status in KiB, or -1.
long StatusKib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

}  // namespace

std::optional<size_t> PeakMemoryOf(const std::function<bool()>& work) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        // Free memory the allocator still holds goes back to the system first: the work would
        // otherwise reuse it without its peak showing.
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak is set back to what is held
        const long before = StatusKib("VmRSS");
        const bool worked = work();
        const long peak = StatusKib("VmHWM");
        const long risen = worked && before >= 0 && peak >= 0 ? peak - before : -1;
        const std::string text = std::to_string(risen);
        (void)!::write(pipe_ends[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char buffer[64];
    for (ssize_t got; child > 0 && (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || text.empty() || text[0] == '-')
        return std::nullopt;
    return static_cast<size_t>(std::stol(text)) * 1024;
}

}  // namespace test_support
