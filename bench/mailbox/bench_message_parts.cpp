// Speed and memory of reading a big message's parts, beside a small program on GMime 3
// (gmime_message_parts, built with the benchmarks) doing the same with the same file in the same
// run. The message: a 20 MB message file with a short plain-text part, a short HTML part and ten
// attachments of 2 MB each (base64 lines of 76 characters). Each side reads the file, takes the
// plain text and the HTML, lists the ten names and saves the ten attachments, each file written
// whole to a temporary file, flushed and renamed into place (as the mail library writes it).
// Rounds alternate between the two sides; the best round of each counts.
//
// The saves go to a folder on the disk and, where there is one, to a folder in memory (/dev/shm):
// on the disk the flushes take much of both sides' time; in memory the time is the reading and
// decoding alone, and that ratio is the one that counts.
//
// Also printed: the peak memory of one reading over the message's size (each side's peak resident
// memory above what it held before, ours in a process of its own), and the time of each getter on
// two crafted 20 MB messages of many parts opening inside one header block (the shapes that once
// took minutes), and the peak memory of an import (in a process of its own) over the file's size
// for files of 20 MB made of long lines, empty lines and lines ended by a CR alone: the memory
// follows the size, not the number of lines.
//   bench_message_parts [rounds, default 5]
// The last line is the time ratio against GMime (goal: at most 1.2).
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mail/mailbox/attachments.h"
#include "mail/mailbox/body_text.h"
#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/message_file.h"
#include "tests/support/child_process.h"
#include "tests/support/message_shapes.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_home.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAttachments = 10;
constexpr size_t kAttachmentLines = 2 * 1000 * 1000 / 78;  // 2 MB of base64 lines with CR LF
constexpr size_t kCraftedSize = 20 * 1000 * 1000;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string MakeMessage() {
    std::string message =
        "From: bench@example.org\r\nSubject: bench\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"bench-parts\"\r\n\r\n"
        "--bench-parts\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    for (int i = 0; i < 40; ++i)
        message +=
            "Line " + std::to_string(i) + " of the invoice text, 12,50 =E2=82=AC caf=C3=A9.\r\n";
    message +=
        "--bench-parts\r\nContent-Type: text/html; charset=\"UTF-8\"\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\n<html><body>\r\n";
    for (int i = 0; i < 40; ++i)
        message += "<p>Line " + std::to_string(i) +
                   " of the invoice text, 12,50&nbsp;=E2=82=AC caf=C3=A9.</p>\r\n";
    message += "</body></html>\r\n";
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    unsigned state = 12345;
    for (int a = 1; a <= kAttachments; ++a) {
        message += "--bench-parts\r\nContent-Type: application/pdf; name=\"invoice-" +
                   std::to_string(a) +
                   ".pdf\"\r\nContent-Transfer-Encoding: base64\r\n"
                   "Content-Disposition: attachment\r\n\r\n";
        for (size_t line = 0; line < kAttachmentLines; ++line) {
            for (int i = 0; i < 76; ++i) {
                state = state * 1103515245u + 12345u;
                message.push_back(kAlphabet[(state >> 16) & 63]);
            }
            message += "\r\n";
        }
        message += "\r\n";
    }
    message += "--bench-parts--\r\n";
    return message;
}

// Crafted messages: parts opening one after the other inside one header block that never ends
// (the body getters' shape), and parts of one name all sharing one base64 body (the save's).
std::string MakeManyPartsMessage(bool named) {
    std::string message = "Content-Type: multipart/mixed; boundary=b\r\n\r\n";
    const std::string part = named ? "--b\r\nContent-Type: application/pdf; name=\"a.pdf\"\r\n"
                                   : "--b\r\nContent-Type: text/plain\r\n";
    while (message.size() + part.size() < kCraftedSize) message += part;
    message += named ? "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n\r\n--b--\r\n"
                     : "X-Last: 1\r\n";
    return message;
}

struct Reading {
    size_t plain = 0;
    size_t html = 0;
    size_t names = 0;
    int32_t saved = 0;
};

// The mail library's side: what a caller does with KSMAILIMPORT, KSPOP3GETPLAINTEXT,
// KSPOP3GETHTMLTEXT, KSPOP3HAVEATTACHMENTS and KSPOP3ATTACHMENTNAME, then KSPOP3SAVEATTACHMENT
// for each name.
std::optional<Reading> ReadOurs(const std::string& path, const std::string& folder) {
    kestrom::LoadedMessage loaded;
    if (kestrom::ImportMessage(path, loaded) != 0) return std::nullopt;
    Reading reading;
    reading.plain =
        kestrom::BodyText(loaded.message_lines, loaded.part_starts, kestrom::BodyKind::PlainText)
            .size();
    reading.html =
        kestrom::BodyText(loaded.message_lines, loaded.part_starts, kestrom::BodyKind::Html).size();
    const std::vector<std::string> names =
        kestrom::AttachmentNames(loaded.message_lines, loaded.part_starts);
    reading.names = names.size();
    for (const std::string& name : names)
        reading.saved += kestrom::SaveAttachments(loaded.message_lines, loaded.part_starts, folder,
                                                  std::string_view(name));
    return reading;
}

struct GmimeRun {
    double seconds = 0;
    size_t plain = 0, html = 0;
    int names = 0, saved = 0;
    long start_kib = 0, peak_kib = 0;
};

std::optional<GmimeRun> RunGmime(const std::string& path, const std::string& folder) {
    test_support::ChildOptions options;
    options.timeout_ms = 120000;
    const test_support::ChildResult child =
        test_support::RunChild({GMIME_MESSAGE_PARTS, path, folder}, options);
    GmimeRun run;
    if (!child.Succeeded() ||
        std::sscanf(child.out.c_str(), "%lf %zu %zu %d %d %ld %ld", &run.seconds, &run.plain,
                    &run.html, &run.names, &run.saved, &run.start_kib, &run.peak_kib) != 7) {
        std::fprintf(stderr, "GMime run failed: %s %s\n", child.out.c_str(), child.err.c_str());
        return std::nullopt;
    }
    return run;
}

// Each getter on a crafted message, timed once.
bool TimeCrafted(const test_support::TempFolder& scratch, bool named) {
    const std::string path = scratch.Join(named ? "named-parts.eml" : "text-parts.eml");
    const std::string folder = scratch.Join("crafted");
    {
        const std::string message = MakeManyPartsMessage(named);
        if (!test_support::WriteFile(path, message)) return false;
    }
    kestrom::LoadedMessage loaded;
    if (kestrom::ImportMessage(path, loaded) != 0) return false;
    const auto& lines = loaded.message_lines;
    const auto& starts = loaded.part_starts;
    auto start = Clock::now();
    const size_t plain = kestrom::BodyText(lines, starts, kestrom::BodyKind::PlainText).size();
    const double plain_s = SecondsSince(start);
    start = Clock::now();
    const size_t html = kestrom::BodyText(lines, starts, kestrom::BodyKind::Html).size();
    const double html_s = SecondsSince(start);
    start = Clock::now();
    const size_t names = kestrom::AttachmentNames(lines, starts).size();
    const double names_s = SecondsSince(start);
    start = Clock::now();
    const int32_t saved = kestrom::SaveAttachments(lines, starts, folder, std::nullopt);
    const double save_s = SecondsSince(start);
    std::printf(
        "crafted %.0f MB, %d parts in one header block (%s): plain text %.3f s (%zu chars), "
        "HTML %.3f s (%zu), names %.3f s (%zu), save all %.3f s (%d counted)\n",
        kCraftedSize / 1e6, starts.Count(), named ? "named, one base64 body" : "text, never ends",
        plain_s, plain, html_s, html, names_s, names, save_s, saved);
    return true;
}

// Where the saved files go: a folder on the disk (each file flushed to it, on both sides) and, when
// there is one, a folder in memory (/dev/shm), where the time is the reading and decoding alone.
struct SaveTarget {
    const char* where;
    std::unique_ptr<test_support::TempFolder> folder;
    double ours_best = 1e9;
    std::optional<Reading> ours;
    std::optional<GmimeRun> gmime;
};

std::vector<SaveTarget> SaveTargets() {
    std::vector<SaveTarget> targets;
    targets.push_back({"files on disk", std::make_unique<test_support::TempFolder>("bench-parts"),
                       1e9, std::nullopt, std::nullopt});
    struct stat shm {};
    if (::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode)) {
        const char* tmpdir = std::getenv("TMPDIR");
        const std::string saved = tmpdir ? tmpdir : "";
        ::setenv("TMPDIR", "/dev/shm", 1);
        targets.push_back({"files in memory",
                           std::make_unique<test_support::TempFolder>("bench-parts"), 1e9,
                           std::nullopt, std::nullopt});
        if (tmpdir) {
            ::setenv("TMPDIR", saved.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    for (SaveTarget& target : targets)
        test_support::RunChild(
            {"/bin/mkdir", target.folder->Join("ours"), target.folder->Join("gmime")}, {});
    return targets;
}

}  // namespace

// The peak memory of importing a 20 MB file of each line shape, over the file's size.
bool PrintImportPeaks(const test_support::TempFolder& scratch) {
    const std::string path = scratch.Join("shape.eml");
    for (const auto& shape : test_support::kLineShapes) {
        const std::string message = test_support::MessageOfShape(shape, 20 * 1000 * 1000);
        if (!test_support::WriteFile(path, message)) return false;
        const auto peak = test_support::PeakMemoryOf([&] {
            kestrom::LoadedMessage loaded;
            return kestrom::ImportMessage(path, loaded) == 0;
        });
        if (!peak) return false;
        std::printf("peak memory of an import, %.1f MB of %s: %.2f x the file\n",
                    message.size() / 1e6, shape.name,
                    static_cast<double>(*peak) / static_cast<double>(message.size()));
    }
    return true;
}

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    test_support::TempFolder scratch("bench-parts");
    const std::string path = scratch.Join("message.eml");
    test_support::RunChild({"/bin/mkdir", scratch.Join("crafted")}, {});
    double message_size = 0;
    {
        const std::string message = MakeMessage();
        message_size = static_cast<double>(message.size());
        if (!test_support::WriteFile(path, message)) {
            std::fprintf(stderr, "could not write the message file\n");
            return 1;
        }
    }
    std::printf(
        "a %.1f MB message file: a plain-text part, an HTML part and %d attachments of "
        "%.1f MB (base64)\n",
        message_size / 1e6, kAttachments, kAttachmentLines * 78 / 1e6);
    std::vector<SaveTarget> targets = SaveTargets();

    // Peak memory of one reading, in a process of its own.
    const std::optional<size_t> peak = test_support::PeakMemoryOf(
        [&] { return ReadOurs(path, targets.back().folder->Join("ours")).has_value(); });
    if (!peak) {
        std::fprintf(stderr, "our reading failed\n");
        return 1;
    }
    const double ours_peak = static_cast<double>(*peak);

    for (int round = 0; round < rounds; ++round) {
        for (SaveTarget& target : targets) {
            const auto start = Clock::now();
            target.ours = ReadOurs(path, target.folder->Join("ours"));
            target.ours_best = std::min(target.ours_best, SecondsSince(start));
            const std::optional<GmimeRun> run = RunGmime(path, target.folder->Join("gmime"));
            if (!target.ours || !run) return 1;
            if (!target.gmime || run->seconds < target.gmime->seconds) target.gmime = run;
        }
    }
    for (const SaveTarget& target : targets) {
        std::printf("%s:\n", target.where);
        std::printf(
            "  ours:  %.3f s per message (plain text %zu chars, HTML %zu, %zu names, %d "
            "files saved)\n",
            target.ours_best, target.ours->plain, target.ours->html, target.ours->names,
            target.ours->saved);
        std::printf(
            "  GMime: %.3f s per message (plain text %zu chars, HTML %zu, %d names, %d "
            "files saved)\n",
            target.gmime->seconds, target.gmime->plain, target.gmime->html, target.gmime->names,
            target.gmime->saved);
    }
    const GmimeRun& gmime = *targets.back().gmime;
    const double gmime_peak = static_cast<double>(gmime.peak_kib - gmime.start_kib) * 1024;
    std::printf(
        "peak memory of one reading: ours %.1f MiB, %.2f x the message; GMime %.1f MiB, "
        "%.2f x the message\n",
        ours_peak / 1048576, ours_peak / message_size, gmime_peak / 1048576,
        gmime_peak / message_size);

    if (!TimeCrafted(scratch, false) || !TimeCrafted(scratch, true)) {
        std::fprintf(stderr, "crafted message failed\n");
        return 1;
    }
    if (!PrintImportPeaks(scratch)) {
        std::fprintf(stderr, "an import of a shape failed\n");
        return 1;
    }
    std::printf("ours / GMime (%s): %.2f x the time (goal: at most 1.2)\n", targets.back().where,
                targets.back().ours_best / gmime.seconds);
    return 0;
}
