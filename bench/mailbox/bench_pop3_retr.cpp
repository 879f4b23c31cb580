// Speed of loading a whole message over POP3: RETR of a 20 MB message from a real Dovecot on
// loopback, in bytes per second, beside Python's poplib fetching the same message from the same
// server in the same run; and the memory the loaded message takes against its size.
//   bench_pop3_retr [megabytes, default 20] [rounds, default 5]
// Each client fetches the message `rounds` times; the best round counts. Prints its figures.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "mail/mailbox/pop3_client.h"
#include "mail/state/loaded_message.h"
#include "mail/state/pop3_session.h"
#include "tests/support/child_process.h"
#include "tests/support/dovecot_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lines of 76 base64-like characters, every 40th beginning with a dot (stuffed on the wire).
std::string MakeMessage(size_t bytes) {
    std::string message =
        "From: bench@example.org\r\nSubject: bench\r\nContent-Type: multipart/mixed; "
        "boundary=\"b\"\r\n\r\n--b\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    unsigned state = 12345;
    for (size_t line = 0; message.size() < bytes; ++line) {
        for (int i = 0; i < 76; ++i) {
            state = state * 1103515245u + 12345u;
            message.push_back(i == 0 && line % 40 == 0 ? '.' : kAlphabet[(state >> 16) & 63]);
        }
        message += "\r\n";
    }
    message += "--b--\r\n";
    return message;
}

long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

long CurrentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

const char kPoplibScript[] = R"(
import poplib, sys, time
host, port, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
box = poplib.POP3(host, port, timeout=60)
box.user('alice'); box.pass_('secret')
best, size = None, 0
for _ in range(rounds):
    start = time.perf_counter()
    reply, lines, octets = box.retr(1)
    took = time.perf_counter() - start
    size = octets
    best = took if best is None or took < best else best
box.quit()
print(size, best)
)";

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string message = MakeMessage(megabytes * 1000 * 1000);

    test_support::DovecotServer server;
    if (!server.AddMessage("alice", message) || !server.Start()) {
        std::fprintf(stderr, "Dovecot did not start: %s\n", server.Error().c_str());
        return 1;
    }
    std::printf("message: %zu bytes, %d rounds each, best round counts\n", message.size(), rounds);

    kestrom::Pop3Session session;
    const auto network = [] { return uint32_t{1}; };
    if (kestrom::Pop3Connect(session, kestrom::Pop3Login{server.Address(), "alice", "secret"},
                             network) != 0) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    const long before_kb = CurrentKilobytes();
    double best = 1e9;
    size_t lines = 0, text = 0;
    for (int round = 0; round < rounds; ++round) {
        kestrom::LoadedMessage loaded;
        const auto start = Clock::now();
        const int32_t result = kestrom::Pop3LoadEmail(session, loaded, 1);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        if (result != 0) {
            std::fprintf(stderr, "RETR failed: %d\n", result);
            return 1;
        }
        best = std::min(best, took);
        lines = static_cast<size_t>(loaded.message_lines.Count());
        text = loaded.message_lines.TextBytes();
    }
    const long peak_kb = PeakKilobytes();
    (void)kestrom::Pop3Disconnect(session);
    const double ours = static_cast<double>(message.size()) / best;
    std::printf("ours:   %8.1f MB/s  (%.3f s, %zu lines, %zu bytes of text kept)\n", ours / 1e6,
                best, lines, text);
    std::printf(
        "memory: peak %.1f MB above the start of the loads for a %.1f MB message "
        "(%.2f x its size; the message text itself is also held once by the bench)\n",
        (peak_kb - before_kb) / 1000.0, message.size() / 1e6,
        (peak_kb - before_kb) * 1000.0 / static_cast<double>(message.size()));

    test_support::ChildOptions options;
    options.timeout_ms = 600000;
    const test_support::ChildResult python =
        test_support::RunChild({"/usr/bin/python3", "-c", kPoplibScript, "127.0.0.1",
                                std::to_string(server.Port()), std::to_string(rounds)},
                               options);
    if (!python.Succeeded()) {
        std::fprintf(stderr, "poplib run failed: %s\n", python.err.c_str());
        return 1;
    }
    double python_best = 0;
    size_t python_size = 0;
    if (std::sscanf(python.out.c_str(), "%zu %lf", &python_size, &python_best) != 2 ||
        python_best <= 0) {
        std::fprintf(stderr, "poplib printed: %s\n", python.out.c_str());
        return 1;
    }
    const double theirs = static_cast<double>(message.size()) / python_best;
    std::printf("poplib: %8.1f MB/s  (%.3f s, %zu octets as the server counts them)\n",
                theirs / 1e6, python_best, python_size);
    std::printf("ours / poplib: %.2f x (goal: at least 2 x)\n", ours / theirs);
    return 0;
}
