// Speed of reading a big message's parts: a 20 MB message file with a short plain-text part and
// ten attachments of 2 MB each (base64 lines of 76 characters), read from its file, its plain text
// taken and its attachments saved as files. Beside it Python's email package does the same with
// the same file in the same run (parse, plain-text content, each attachment decoded and written).
//   bench_message_parts [rounds, default 3]
// Each side runs `rounds` times; the best round counts. Prints its figures, and the peak memory of
// an import (in a process of its own) over the file's size for files of 20 MB made of long lines,
// empty lines and lines ended by a CR alone: the memory follows the size, not the number of lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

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

std::string MakeMessage() {
    std::string message =
        "From: bench@example.org\r\nSubject: bench\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"bench-parts\"\r\n\r\n"
        "--bench-parts\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    for (int i = 0; i < 40; ++i)
        message +=
            "Line " + std::to_string(i) + " of the invoice text, 12,50 =E2=82=AC caf=C3=A9.\r\n";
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

const char kEmailScript[] = R"(
import email, email.policy, os, sys, time
path, folder, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
best = None
for _ in range(rounds):
    start = time.perf_counter()
    with open(path, 'rb') as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    body = message.get_body(preferencelist=('plain',))
    text = body.get_content() if body is not None else ''
    saved = 0
    for part in message.iter_attachments():
        name = part.get_filename()
        if not name:
            continue
        with open(os.path.join(folder, os.path.basename(name)), 'wb') as out:
            out.write(part.get_payload(decode=True))
        saved += 1
    took = time.perf_counter() - start
    best = took if best is None or took < best else best
print(saved, len(text), best)
)";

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

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    test_support::TempFolder scratch("bench-parts");
    const std::string path = scratch.Join("message.eml");
    const std::string message = MakeMessage();
    if (!test_support::WriteFile(path, message)) {
        std::fprintf(stderr, "could not write the message file\n");
        return 1;
    }
    const std::string ours_folder = scratch.Join("ours");
    const std::string python_folder = scratch.Join("python");
    test_support::RunChild({"/bin/mkdir", ours_folder, python_folder}, {});

    std::printf(
        "a %.1f MB message file, a plain-text part and %d attachments of %.1f MB (base64)\n",
        message.size() / 1e6, kAttachments, kAttachmentLines * 78 / 1e6);
    double best = 1e9;
    size_t text_size = 0;
    int32_t saved = 0;
    for (int round = 0; round < rounds; ++round) {
        kestrom::LoadedMessage loaded;
        const auto start = Clock::now();
        if (kestrom::ImportMessage(path, loaded) != 0) {
            std::fprintf(stderr, "import failed\n");
            return 1;
        }
        const std::string text = kestrom::BodyText(loaded.message_lines, loaded.part_starts,
                                                   kestrom::BodyKind::PlainText);
        saved = kestrom::SaveAttachments(loaded.message_lines, loaded.part_starts, ours_folder,
                                         std::nullopt);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        text_size = text.size();
    }
    std::printf(
        "ours:   %.3f s per message (import, plain text of %zu characters, %d files saved)\n", best,
        text_size, saved);

    test_support::ChildOptions options;
    options.timeout_ms = 600000;
    const test_support::ChildResult python = test_support::RunChild(
        {"/usr/bin/python3", "-c", kEmailScript, path, python_folder, std::to_string(rounds)},
        options);
    int python_saved = 0;
    size_t python_text = 0;
    double python_best = 0;
    if (!python.Succeeded() ||
        std::sscanf(python.out.c_str(), "%d %zu %lf", &python_saved, &python_text, &python_best) !=
            3 ||
        python_best <= 0) {
        std::fprintf(stderr, "email package run failed: %s %s\n", python.out.c_str(),
                     python.err.c_str());
        return 1;
    }
    std::printf("Python email: %.3f s per message (plain text of %zu characters, %d files saved)\n",
                python_best, python_text, python_saved);
    if (!PrintImportPeaks(scratch)) {
        std::fprintf(stderr, "an import of a shape failed\n");
        return 1;
    }
    std::printf("ours is %.1f x as fast\n", python_best / best);
    return 0;
}
