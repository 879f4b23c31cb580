// KSSENDMAILFROMFILE on a list of 30 000 mails: how fast it reads and queues them (MB of file per
// second, until it returns with all of them queued) and the process's peak memory. It runs twice,
// each time in a fresh process with its own temporary home: once on the plain list, and once on a
// list many times larger because rejected records stand between the mails, so the second peak
// shows that memory follows the queued mails, not the size of the file.
// The library is loaded with dlopen in the child only, after its home is set, so the benchmark
// never reads or writes the settings of the user who runs it.
// Usage: bench_mail_list_send [records]
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/mail_lists/list_generator.h"

namespace {

namespace fs = std::filesystem;

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

template <typename Function>
Function Find(void* library, const char* name) {
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr) {
        std::printf("  %s missing\n", name);
        ::_exit(1);
    }
    return reinterpret_cast<Function>(symbol);
}

// In the child, with the temporary home set: load the library, queue the list, print, and leave
// without unloading (the worker would go on failing 30 000 mails on a closed port).
[[noreturn]] void MeasureInChild(const std::string& list, std::uint64_t records) {
    void* library = ::dlopen(KESTROM_LIBRARY, RTLD_NOW);
    if (library == nullptr) {
        std::printf("  cannot load %s: %s\n", KESTROM_LIBRARY, ::dlerror());
        ::_exit(1);
    }
    const auto set_server = Find<int32_t (*)(const char*, int32_t)>(library, "KSSETMAILSERVER");
    const auto send_from_file =
        Find<int32_t (*)(const char*, const char*)>(library, "KSSENDMAILFROMFILE");
    const auto status = Find<int32_t (*)()>(library, "KSMAILSTATUS");

    set_server("127.0.0.1", 1);
    const double mb = static_cast<double>(fs::file_size(list)) / 1e6;
    const long rss_before = PeakRssKb();
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = send_from_file(list.c_str(), "");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int32_t queued = status();
    std::printf("  file %.1f MB, %llu mails: returned %d in %.3f s = %.0f MB/s; queued then: %d\n",
                mb, static_cast<unsigned long long>(records), result, seconds, mb / seconds,
                queued);
    std::printf("  peak RSS: %.1f MB before the call, %.1f MB after it\n", rss_before / 1024.0,
                PeakRssKb() / 1024.0);
    std::fflush(stdout);
    ::_exit(0);
}

void RunChild(const std::string& list, std::uint64_t records) {
    const fs::path home =
        fs::temp_directory_path() / ("bench-mail-list-home-" + std::to_string(::getpid()));
    fs::create_directories(home / ".config");
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        MeasureInChild(list, records);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    fs::remove_all(home);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t records = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 30000;
    const fs::path folder = fs::temp_directory_path();
    const std::string plain = (folder / "bench-mail-list-send.csv").string();
    const std::string padded = (folder / "bench-mail-list-send-rejected.csv").string();
    kestrom::bench::WriteMailList(plain, UINT64_MAX, records);
    kestrom::bench::WriteMailList(padded, UINT64_MAX, records, 3);

    std::printf("KSSENDMAILFROMFILE, %llu mails:\n", static_cast<unsigned long long>(records));
    RunChild(plain, records);
    std::printf("the same mails with 3 rejected records after each:\n");
    RunChild(padded, records);
    fs::remove(plain);
    fs::remove(padded);
    return 0;
}
