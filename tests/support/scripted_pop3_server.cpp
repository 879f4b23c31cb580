/*
 * Listens on loopback and runs the test's script on one thread, one accepted connection at a time,
 * through a Pop3Script. Pop3Script buffers received bytes in pending_ and hands them out as lines.
 * Each line is recorded in the server under its mutex, so the test thread can read Received while
 * a script runs. The destructor sets stopping_, which Run checks between 100 ms waits for a client
 * and which NextLine and Pause check between their steps.
 */
#include "scripted_pop3_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for `fd` to be readable; false at the time-out.
bool WaitReadable(int fd, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd entry{fd, POLLIN, 0};
        // Polls in slices of at most 100 ms until the deadline. A signal (EINTR) only retries.
        const int ready = poll(&entry, 1, static_cast<int>(left < 100 ? left : 100));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

}  // namespace

bool Pop3Script::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a send to a closed client into an error instead of SIGPIPE. A partial
        // send loops on the rest.
        const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool Pop3Script::NextLine(std::string* line, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Lines end at LF and a trailing CR is dropped. For example, pending "USER a\r\nPA" yields
        // "USER a" and keeps "PA" for later.
        const size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            std::string got = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            if (!got.empty() && got.back() == '\r') got.pop_back();
            // Recorded even when the caller passes no line (WaitForClose), so Received holds every
            // line read.
            server_.Record(got);
            if (line) *line = std::move(got);
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // One deadline covers the whole call, across several recv rounds.
        if (left <= 0 || server_.stopping_ || !WaitReadable(fd_, static_cast<int>(left)))
            return false;
        char buffer[4096];
        const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        // 0 means the client closed the connection.
        if (got <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(got));
    }
}

bool Pop3Script::Expect(std::string_view expected, int timeout_ms) {
    std::string line;
    return NextLine(&line, timeout_ms) && line == expected;
}

void Pop3Script::WaitForClose(int timeout_ms) {
    // Each NextLine gets the full timeout again, so a client that keeps sending lines extends the
    // wait.
    while (NextLine(nullptr, timeout_ms)) {
    }
}

bool Pop3Script::Pause(int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        if (server_.stopping_) return false;
        // Sleeps in 10 ms steps so a stopping server ends the pause early.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !server_.stopping_;
}

ScriptedPop3Server::ScriptedPop3Server(Script script, int port) : script_(std::move(script)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // With port 0 the system picks the port, and getsockname reads it back. On any failure port_
    // stays 0 and no thread starts.
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

ScriptedPop3Server::~ScriptedPop3Server() {
    // Run notices the flag within about 100 ms while waiting for a client.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    // Closed only after the join, so the thread never polls a closed listener.
    if (listener_ >= 0) close(listener_);
}

std::vector<std::string> ScriptedPop3Server::Received() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return received_;
}

void ScriptedPop3Server::Record(std::string line) {
    std::lock_guard<std::mutex> hold(mutex_);
    received_.push_back(std::move(line));
}

void ScriptedPop3Server::Run() {
    while (!stopping_) {
        if (!WaitReadable(listener_, 100)) continue;
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // The script runs on this thread, so another client waits in the backlog of 8 until it
        // ends.
        Pop3Script script(fd, *this);
        script_(script);
        close(fd);
        ++finished_;
    }
}

}  // namespace test_support
