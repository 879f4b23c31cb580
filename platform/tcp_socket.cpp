/*
 * Connects IPv4 TCP sockets for the mail client and moves bytes over them under deadlines. Connect
 * turns one timeout into a single deadline, resolves the host through getaddrinfo_a, and then
 * tries each address in turn with ConnectTo until one connects or the deadline passes. The socket
 * stays non-blocking, so SendAll and WaitReadable wait through PollFor, and Receive never waits.
 * ServicePort looks up port numbers for callers that name a service.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Clamps to 0 because poll treats a negative timeout as "wait forever". A deadline passed 30 ms
// ago gives -30, which becomes 0, an immediate check.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// poll() for `events`, restarted after a signal with the time that is left.
TcpSocket::Wait PollFor(int descriptor, short events, int timeout_ms) {
    // Each pass recomputes the time left, so a signal never stretches the total wait past
    // timeout_ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        pollfd entry{descriptor, events, 0};
        const int ready = poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready > 0) return TcpSocket::Wait::Ready;
        if (ready == 0) return TcpSocket::Wait::TimedOut;
        if (errno != EINTR) return TcpSocket::Wait::Failed;
    }
}

// A name look-up that gives up at the deadline. The resolver runs on the C library's own thread
// (getaddrinfo_a); a look-up given up on is cancelled, or, when it cannot be, its request is left
// to finish on its own, which is why the request lives on the heap.
struct Lookup {
    std::string host;
    addrinfo hints{};
    gaicb request{};
};

std::vector<in_addr> Resolve(const std::string& host, int timeout_ms) {
    in_addr literal{};
    if (inet_pton(AF_INET, host.c_str(), &literal) == 1) return {literal};
    if (host.empty()) return {};

    auto lookup = std::make_unique<Lookup>();
    lookup->host = host;
    lookup->hints.ai_family = AF_INET;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* list[1] = {&lookup->request};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) return {};

    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (gai_error(&lookup->request) == EAI_INPROGRESS) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0) break;
        // Splits the milliseconds left into a timespec; 2500 ms gives 2 s and 500000000 ns.
        const timespec wait{left / 1000, (left % 1000) * 1000000L};
        gai_suspend(list, 1, &wait);
    }
    const int status = gai_error(&lookup->request);
    // A look-up that is still running cannot be freed here, because the resolver may still write
    // into the request.
    if (status == EAI_INPROGRESS) {
        if (gai_cancel(&lookup->request) != EAI_CANCELED) {
            (void)lookup.release();  // still running: the resolver writes into it later
        }
        return {};
    }
    std::vector<in_addr> addresses;
    if (status == 0) {
        for (addrinfo* entry = lookup->request.ar_result; entry; entry = entry->ai_next) {
            if (entry->ai_family == AF_INET) {
                addresses.push_back(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr);
            }
        }
    }
    // Only a finished look-up reaches here, so its result list is freed whether or not it held
    // IPv4 entries.
    if (lookup->request.ar_result) freeaddrinfo(lookup->request.ar_result);
    return addresses;
}

// One attempt at one address; the descriptor stays non-blocking. None held when it failed.
FileDescriptor ConnectTo(const in_addr& address, uint16_t port, Clock::time_point deadline) {
    FileDescriptor socket_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket_fd.Valid()) return {};
    const int descriptor = socket_fd.Get();
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr = address;
    int result = connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    // A non-blocking connect, or one cut short by a signal, goes on in the background. Writability
    // marks its end, and SO_ERROR tells success from refusal.
    if (result != 0 && (errno == EINPROGRESS || errno == EINTR)) {
        if (PollFor(descriptor, POLLOUT, MillisecondsLeft(deadline)) == TcpSocket::Wait::Ready) {
            int failure = 0;
            socklen_t length = sizeof failure;
            if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 &&
                failure == 0) {
                result = 0;
            }
        }
    }
    if (result != 0) return {};
    const int on = 1;
    // Turns off Nagle's delay so short commands go out at once; a failure here leaves the
    // connection usable.
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket_fd;
}

}  // namespace

TcpSocket TcpSocket::Connect(const std::string& host, uint16_t port, int timeout_ms,
                             ConnectError* error) {
    // The deadline is fixed before the look-up, so name resolution and every connection attempt
    // share one timeout. For example, with 10000 ms and a 3000 ms look-up, 7000 ms remain for all
    // the addresses.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const std::vector<in_addr> addresses = Resolve(host, timeout_ms);
    if (addresses.empty()) {
        if (error) *error = ConnectError::Resolve;
        return TcpSocket();
    }
    // Addresses are tried in resolver order. The first that connects wins, and the remaining ones
    // are not tried once the deadline is reached.
    for (const in_addr& address : addresses) {
        if (MillisecondsLeft(deadline) == 0) break;
        FileDescriptor descriptor = ConnectTo(address, port, deadline);
        if (descriptor.Valid()) {
            if (error) *error = ConnectError::None;
            return TcpSocket(std::move(descriptor));
        }
    }
    if (error) *error = ConnectError::Connect;
    return TcpSocket();
}

TcpSocket::Wait TcpSocket::SendAll(std::string_view bytes, int timeout_ms) {
    if (!descriptor_.Valid()) return Wait::Failed;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of SIGPIPE. A return of 0
        // with bytes left is taken as failure below.
        const ssize_t sent = send(descriptor_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // timeout_ms bounds each wait for room in the send buffer, not the whole send.
            const Wait wait = PollFor(descriptor_.Get(), POLLOUT, timeout_ms);
            if (wait != Wait::Ready) return wait;
            continue;
        }
        return Wait::Failed;
    }
    return Wait::Ready;
}

TcpSocket::Wait TcpSocket::WaitReadable(int timeout_ms) {
    if (!descriptor_.Valid()) return Wait::Failed;
    return PollFor(descriptor_.Get(), POLLIN, timeout_ms);
}

ptrdiff_t TcpSocket::Receive(char* into, size_t size) {
    if (!descriptor_.Valid()) return -1;
    for (;;) {
        // MSG_DONTWAIT makes an empty buffer return -1 (EAGAIN) instead of blocking, even if the
        // descriptor ever became blocking.
        const ssize_t received = recv(descriptor_.Get(), into, size, MSG_DONTWAIT);
        if (received >= 0) return received;
        if (errno == EINTR) continue;
        return -1;
    }
}

std::optional<uint16_t> ServicePort(const char* service, const char* protocol) {
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    // The 1024-byte scratch buffer holds the entry's strings; an entry too large for it fails the
    // call and gives nothing.
    if (getservbyname_r(service, protocol, &entry, buffer, sizeof buffer, &found) != 0 || !found) {
        return std::nullopt;
    }
    // s_port is kept in network byte order inside an int, so it is narrowed to 16 bits and then
    // swapped to host order.
    return static_cast<uint16_t>(ntohs(static_cast<uint16_t>(found->s_port)));
}

}  // namespace platform
