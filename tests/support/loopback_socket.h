// A loopback TCP socket that gives real failures: without listen() a connection to its port is
// refused; with listen() it accepts connections into its backlog but never reads or writes, a
// server that stays silent. A test that serves the connections itself accepts them on Fd(); with a
// backlog of 0 a connection or two fill the queue and later ones are dropped unanswered.
//
//   test_support::LoopbackSocket silent(/*listening=*/true);
//   ... connect to 127.0.0.1, port silent.Port(): the greeting never comes ...
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace test_support {

class LoopbackSocket {
public:
    explicit LoopbackSocket(bool listening, int backlog = 8, int flags = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) ::listen(fd_, backlog);
    }
    ~LoopbackSocket() { Close(); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    // 0 when the socket could not be made or bound.
    int Port() const { return port_; }
    int Fd() const { return fd_; }
    // "127.0.0.1:<port>"
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A client connection to `port` on 127.0.0.1: its descriptor, or -1 when it was not made.
inline int ConnectToLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
}

}  // namespace test_support
