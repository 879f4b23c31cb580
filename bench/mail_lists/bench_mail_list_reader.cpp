// How fast the mail-list record reader alone gets through a large list: the file is read through
// a 16384-byte buffer, as the mail library reads it, and every record is read field by field.
// `wc -l` on the same file is timed as the reference for plain reading of the bytes.
// Usage: bench_mail_list_reader [file] [megabytes]   (the file is written when missing)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/mail_lists/list_generator.h"
#include "mail/lists/mail_list_reader.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct ReadFigures {
    std::uint64_t records = 0;
    std::uint64_t field_bytes = 0;
};

ReadFigures ReadList(const std::string& path) {
    ReadFigures figures;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return figures;
    kestrom::MailListReader reader;
    char buffer[16384];
    const char* cursor = buffer;
    const char* end = buffer;
    bool data_ended = false;
    for (;;) {
        const auto step = reader.Next(cursor, end, data_ended);
        if (step == kestrom::MailListReader::Step::Ended) break;
        if (step == kestrom::MailListReader::Step::Record) {
            ++figures.records;
            for (std::size_t f = 0; f < kestrom::kMailListFieldCount; ++f)
                figures.field_bytes += reader.Field(static_cast<kestrom::MailListField>(f)).size();
            continue;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        cursor = buffer;
        end = buffer + (got > 0 ? got : 0);
        data_ended = got <= 0;
    }
    ::close(fd);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path =
        argc > 1 ? argv[1]
                 : (std::filesystem::temp_directory_path() / "bench-mail-list.csv").string();
    const std::uint64_t megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100;
    const std::uint64_t wanted = megabytes * 1000 * 1000;
    if (!std::filesystem::exists(path) || std::filesystem::file_size(path) < wanted) {
        std::printf("writing %s (%llu MB)...\n", path.c_str(),
                    static_cast<unsigned long long>(megabytes));
        kestrom::bench::WriteMailList(path, wanted, UINT64_MAX);
    }
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;

    // wc -l first: it also brings the file into the page cache for both timings.
    const std::string wc = "wc -l < '" + path + "' > /dev/null";
    if (std::system(wc.c_str()) != 0) std::printf("wc -l failed\n");
    auto start = std::chrono::steady_clock::now();
    if (std::system(wc.c_str()) != 0) std::printf("wc -l failed\n");
    const double wc_seconds = Seconds(start);

    double best = 1e9;
    ReadFigures figures;
    for (int round = 0; round < 3; ++round) {
        start = std::chrono::steady_clock::now();
        figures = ReadList(path);
        best = std::min(best, Seconds(start));
    }
    std::printf("file: %.1f MB, %llu records, %.1f MB of field text\n", mb,
                static_cast<unsigned long long>(figures.records),
                static_cast<double>(figures.field_bytes) / 1e6);
    std::printf("record reader: %.3f s, %.0f MB/s (best of 3)\n", best, mb / best);
    std::printf("wc -l:         %.3f s, %.0f MB/s (reference)\n", wc_seconds, mb / wc_seconds);
    return 0;
}
