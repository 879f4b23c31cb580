// A loopback TCP socket that gives real failures: without listen() a connection to its port is
// refused; with listen() it accepts connections into its backlog but never reads or writes, a
// server that stays silent.
//
//   test_support::LoopbackSocket silent(/*listening=*/true);
//   ... connect to 127.0.0.1, port silent.Port(): the greeting never comes ...
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

class LoopbackSocket {
public:
    explicit LoopbackSocket(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) ::listen(fd_, 8);
    }
    ~LoopbackSocket() { Close(); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    int Port() const { return port_; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace test_support
