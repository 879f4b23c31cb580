// Speed and memory of the send worker against a real SMTP server on loopback. Prints figures;
// asserts nothing.
//
//   1. 500 plain mails: the time each mail takes, from one mail's end to the next one's (the
//      success boxes mark the ends), against the 60 ms of pauses the worker makes per mail.
//   2. 500 mails with a 5 MB attachment each: the process's resident memory above its start,
//      sampled every 5 ms, as peaks over the first 50, the next 200 and the last 250 mails, so
//      growth with the number of mails shows.
//
// The library is loaded with dlopen after HOME and XDG_CONFIG_HOME point into a temporary
// folder, so its settings never touch the user's own. Usage: bench_mail_send [mails]
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_box.h"
#include "tests/support/smtp_server.h"
#include "tests/support/temp_home.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Library {
    int32_t (*send)(char*, const char*, const char*, const char*, const char*, const char*,
                    const char*);
    int32_t (*status)();
    int32_t (*set_server)(const char*, int32_t);
    int32_t (*set_log)(const char*);
    int32_t (*success_display)(int32_t);
};

template <typename F>
F Symbol(void* handle, const char* name) {
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        std::fprintf(stderr, "missing %s\n", name);
        std::exit(2);
    }
    return reinterpret_cast<F>(symbol);
}

// Counts the success boxes and keeps the time of each.
class Stopwatch : public platform::MessageBoxProvider {
public:
    int Show(const std::string&, const std::string&, uint32_t) override {
        const auto now = Clock::now();
        std::lock_guard<std::mutex> hold(mutex_);
        ends_.push_back(now);
        count_.store(ends_.size());
        return platform::IDOK;
    }
    size_t Count() const { return count_.load(); }
    std::vector<Clock::time_point> Ends() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return ends_;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(mutex_);
        ends_.clear();
        count_ = 0;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> ends_;
    std::atomic<size_t> count_{0};
};

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

void SendAll(const Library& lib, const Stopwatch& watch, int mails,
             const std::string& attachments) {
    for (int i = 0; i < mails; ++i) {
        char sender[128] = "bench@example.com";
        const std::string subject = "Bench " + std::to_string(i);
        lib.send(sender, "to@example.com", "", "", subject.c_str(), "A short plain body.\r\n",
                 attachments.c_str());
    }
    while (lib.status() != 0 || watch.Count() < static_cast<size_t>(mails)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void TimePlainMails(const Library& lib, Stopwatch& watch, int mails) {
    watch.Clear();
    const auto start = Clock::now();
    SendAll(lib, watch, mails, "");
    const auto total = Clock::now() - start;
    const auto ends = watch.Ends();
    std::vector<double> gaps;
    for (size_t i = 1; i < ends.size(); ++i) {
        gaps.push_back(std::chrono::duration<double, std::milli>(ends[i] - ends[i - 1]).count());
    }
    std::sort(gaps.begin(), gaps.end());
    const double median = gaps.empty() ? 0 : gaps[gaps.size() / 2];
    const double prescribed = 60.0;
    std::printf("plain mails:            %d\n", mails);
    std::printf("  prescribed pauses:    %.1f ms a mail\n", prescribed);
    std::printf("  median time a mail:   %.2f ms (%+.1f%% over the pauses; target within 10%%)\n",
                median, (median / prescribed - 1) * 100);
    std::printf("  fastest / slowest:    %.2f / %.2f ms\n", gaps.empty() ? 0 : gaps.front(),
                gaps.empty() ? 0 : gaps.back());
    std::printf("  total:                %.2f s\n", std::chrono::duration<double>(total).count());
}

void MeasureMemory(const Library& lib, Stopwatch& watch, int mails, const std::string& folder) {
    const std::string attachment = folder + "/five-megabytes.bin";
    {
        std::string bytes(5 * 1024 * 1024, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        std::ofstream(attachment, std::ios::binary) << bytes;
    }
    watch.Clear();
    const long start_kb = ResidentKb();
    // Peaks over three stretches of the run: [0, 50), [50, 250), [250, mails).
    const size_t bounds[] = {50, 250, static_cast<size_t>(mails)};
    std::atomic<long> peaks[3] = {start_kb, start_kb, start_kb};
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (!done) {
            const size_t sent = watch.Count();
            const int stretch = sent < bounds[0] ? 0 : sent < bounds[1] ? 1 : 2;
            const long now = ResidentKb();
            if (now > peaks[stretch]) peaks[stretch] = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto begin = Clock::now();
    const double cpu_before = CpuSeconds();
    SendAll(lib, watch, mails, attachment);
    const double cpu = CpuSeconds() - cpu_before;
    done = true;
    sampler.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    auto mb = [&](long kb) { return (kb - start_kb) / 1024.0; };
    std::printf(
        "mails with a 5 MB attachment: %d in %.1f s (%.0f ms a mail, %.0f ms of it CPU time"
        " in this process; the rest is the server)\n",
        mails, seconds, seconds * 1000 / mails, cpu * 1000 / mails);
    std::printf("  resident at start:    %.1f MB\n", start_kb / 1024.0);
    std::printf(
        "  peak above start:     mails 1-50 %.1f MB, 51-250 %.1f MB, 251-%d %.1f MB"
        " (target below 60 MB, no growth)\n",
        mb(peaks[0]), mb(peaks[1]), mails, mb(peaks[2]));
}

int RunBench(int argc, char** argv, const std::string& folder) {
    const int mails = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    void* handle = dlopen(KESTROM_LIBRARY, RTLD_NOW);
    if (!handle) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    Library lib{Symbol<decltype(Library::send)>(handle, "KSSENDMAIL"),
                Symbol<decltype(Library::status)>(handle, "KSMAILSTATUS"),
                Symbol<decltype(Library::set_server)>(handle, "KSSETMAILSERVER"),
                Symbol<decltype(Library::set_log)>(handle, "KSSETMAILLOG"),
                Symbol<decltype(Library::success_display)>(handle, "KSMAILSUCCESSDISPLAY")};

    test_support::SmtpServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "SMTP server: %s\n", server.Error().c_str());
        return 2;
    }
    Stopwatch watch;
    platform::SetMessageBoxProvider(&watch);
    lib.set_server("127.0.0.1", server.Port());
    lib.set_log("");
    lib.success_display(1);

    TimePlainMails(lib, watch, mails);
    MeasureMemory(lib, watch, mails, folder);

    platform::SetMessageBoxProvider(nullptr);
    server.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The library stores its settings into the home when the process ends, so the work runs in a
    // child pointed at a temporary home, which is removed once that child is gone.
    const test_support::TempHome home;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        const test_support::EnvironmentOverride in_home(home.Environment());
        std::exit(RunBench(argc, argv, home.Root()));
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0) {
    }
    return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
