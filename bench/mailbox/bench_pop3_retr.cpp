// Speed and memory of loading a whole message over POP3: RETR of a 20 MB message from a real
// Dovecot on loopback, in bytes per second, beside Python's poplib and curl fetching the same
// message from the same server in the same run. Messages of a quarter and half that size show
// that time and memory per byte stay the same as messages grow (memory: what the loaded lines
// take, against the message's size). Messages of the same size made of empty lines and of lines
// ended by a CR alone show that the memory follows the size, not the number of lines: the peak
// of a load (in a process of its own) over the message's size, for each shape.
//   bench_pop3_retr [megabytes, default 20] [rounds, default 5]
// Each client fetches a message `rounds` times; the best round counts. Prints its figures, the
// ratio against curl (a whole fetch: connect, login, RETR, quit) last.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/pop3_client.h"
#include "mail/mailbox/pop3_session.h"
#include "tests/support/child_process.h"
#include "tests/support/dovecot_server.h"
#include "tests/support/message_shapes.h"
#include "tests/support/peak_memory.h"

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

const char kPoplibScript[] = R"(
import poplib, sys, time
host, port, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
box = poplib.POP3(host, port, timeout=60)
box.user('alice'); box.pass_('secret')
best, size = None, 0
for _ in range(rounds):
    start = time.perf_counter()
    reply, lines, octets = box.retr(3)
    took = time.perf_counter() - start
    size = octets
    best = took if best is None or took < best else best
box.quit()
print(size, best)
)";

// curl fetching message `number` `rounds` times; prints its best time (curl's own measure, from
// the connect to the end of the transfer) and the peak resident memory of its largest run.
const char kCurlScript[] = R"(
import resource, subprocess, sys
url, rounds = sys.argv[1], int(sys.argv[2])
best = None
for _ in range(rounds):
    run = subprocess.run(['curl', '-s', '-o', '/dev/null', '-w', '%{time_total}',
                          '--user', 'alice:secret', url], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit('curl failed: %d %s' % (run.returncode, run.stderr))
    took = float(run.stdout)
    best = took if best is None or took < best else best
print(best, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024)
)";

struct Load {
    double seconds = 1e9;  // best round
    size_t lines = 0;
    size_t allocated = 0;  // bytes the loaded message lines take (text blocks and index)
};

bool LoadBest(kestrom::Pop3Session& session, int32_t number, int rounds, Load* load) {
    for (int round = 0; round < rounds; ++round) {
        kestrom::LoadedMessage loaded;
        const auto start = Clock::now();
        const int32_t result = kestrom::Pop3LoadEmail(session, loaded, number);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        if (result != 0) {
            std::fprintf(stderr, "RETR %d failed: %d\n", number, result);
            return false;
        }
        load->seconds = std::min(load->seconds, took);
        load->lines = static_cast<size_t>(loaded.message_lines.Count());
        load->allocated = loaded.message_lines.AllocatedBytes();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // Messages of a quarter, a half and the whole size: time and memory per byte should not grow.
    const std::string messages[] = {MakeMessage(megabytes * 250 * 1000),
                                    MakeMessage(megabytes * 500 * 1000),
                                    MakeMessage(megabytes * 1000 * 1000)};

    test_support::DovecotServer server;
    for (const std::string& message : messages) {
        if (!server.AddMessage("alice", message)) {
            std::fprintf(stderr, "could not store the message\n");
            return 1;
        }
    }
    std::vector<size_t> shape_sizes;
    for (const auto& shape : test_support::kLineShapes) {
        const std::string message = test_support::MessageOfShape(shape, megabytes * 1000 * 1000);
        shape_sizes.push_back(message.size());
        if (!server.AddMessage("alice", message)) {
            std::fprintf(stderr, "could not store the message\n");
            return 1;
        }
    }
    if (!server.Start()) {
        std::fprintf(stderr, "Dovecot did not start: %s\n", server.Error().c_str());
        return 1;
    }
    std::printf("RETR from Dovecot on loopback, %d rounds each, the best round counts\n", rounds);

    kestrom::Pop3Session session;
    if (kestrom::Pop3Connect(session, kestrom::Pop3Login{server.Address(), "alice", "secret"},
                             [] { return uint32_t{1}; }) != 0) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    double ours = 0;
    const int32_t first_shape = 4;  // the shapes' messages follow the three above
    for (int32_t number = 1; number <= 3; ++number) {
        const std::string& message = messages[number - 1];
        Load load;
        if (!LoadBest(session, number, rounds, &load)) return 1;
        ours = static_cast<double>(message.size()) / load.seconds;
        std::printf(
            "ours:   %6.1f MB message  %7.1f MB/s  (%.3f s, %zu lines)  memory %.2f x the "
            "message\n",
            message.size() / 1e6, ours / 1e6, load.seconds, load.lines,
            static_cast<double>(load.allocated) / static_cast<double>(message.size()));
    }
    (void)kestrom::Pop3Disconnect(session);

    // The peak of one load, connect to disconnect, in a process of its own, for each shape.
    const auto network = [] { return uint32_t{1}; };
    const auto peak_of = [&](int32_t number) {
        return test_support::PeakMemoryOf([&] {
            kestrom::Pop3Session fresh;
            kestrom::LoadedMessage loaded;
            return kestrom::Pop3Connect(fresh,
                                        kestrom::Pop3Login{server.Address(), "alice", "secret"},
                                        network) == 0 &&
                   kestrom::Pop3LoadEmail(fresh, loaded, number) == 0 &&
                   kestrom::Pop3Disconnect(fresh) == 0;
        });
    };
    double long_line_peak = 0;
    for (size_t i = 0; i < shape_sizes.size(); ++i) {
        const auto peak = peak_of(first_shape + static_cast<int32_t>(i));
        if (!peak) {
            std::fprintf(stderr, "the load of %s failed\n", test_support::kLineShapes[i].name);
            return 1;
        }
        const double ratio = static_cast<double>(*peak) / static_cast<double>(shape_sizes[i]);
        if (i == 0) long_line_peak = ratio;
        std::printf("peak memory of a load, %.1f MB of %s: %.2f x the message\n",
                    shape_sizes[i] / 1e6, test_support::kLineShapes[i].name, ratio);
    }

    // A whole fetch of the largest message, as curl makes it: connect, login, RETR, quit.
    double whole_fetch = 1e9;
    for (int round = 0; round < rounds; ++round) {
        kestrom::Pop3Session fresh;
        kestrom::LoadedMessage loaded;
        const auto start = Clock::now();
        if (kestrom::Pop3Connect(fresh, kestrom::Pop3Login{server.Address(), "alice", "secret"},
                                 network) != 0 ||
            kestrom::Pop3LoadEmail(fresh, loaded, 3) != 0 || kestrom::Pop3Disconnect(fresh) != 0) {
            std::fprintf(stderr, "whole fetch failed\n");
            return 1;
        }
        whole_fetch =
            std::min(whole_fetch, std::chrono::duration<double>(Clock::now() - start).count());
    }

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
    const double theirs = static_cast<double>(messages[2].size()) / python_best;
    std::printf("poplib: %6.1f MB message  %7.1f MB/s  (%.3f s)\n", messages[2].size() / 1e6,
                theirs / 1e6, python_best);
    std::printf("ours / poplib on the %.0f MB message: %.2f x (goal: at least 2 x)\n",
                messages[2].size() / 1e6, ours / theirs);

    const test_support::ChildResult curl = test_support::RunChild(
        {"/usr/bin/python3", "-c", kCurlScript,
         "pop3://127.0.0.1:" + std::to_string(server.Port()) + "/3", std::to_string(rounds)},
        options);
    double curl_best = 0;
    size_t curl_peak = 0;
    if (!curl.Succeeded() ||
        std::sscanf(curl.out.c_str(), "%lf %zu", &curl_best, &curl_peak) != 2 || curl_best <= 0) {
        std::fprintf(stderr, "curl run failed: %s %s\n", curl.out.c_str(), curl.err.c_str());
        return 1;
    }
    std::printf(
        "whole fetch of the %.0f MB message: ours %.3f s, curl %.3f s (curl's peak %.1f MiB)\n",
        messages[2].size() / 1e6, whole_fetch, curl_best, curl_peak / 1048576.0);
    std::printf(
        "ours / curl on the %.0f MB message: %.2f x the time (goal: at most 1.1 x), peak memory "
        "%.2f x the message (goal: at most 1.5 x)\n",
        messages[2].size() / 1e6, whole_fetch / curl_best, long_line_peak);
    return 0;
}
