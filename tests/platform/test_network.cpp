// The network check and the TCP connections of the platform layer.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/network.h"
#include "platform/tcp_socket.h"
#include "tests/support/loopback_socket.h"

namespace {

TEST(NetworkIsAlive, OurQueryLibraryReportsTheLoopbackInterface) {
    // Loopback is always up, and it counts.
    EXPECT_NE(platform::NetworkIsAlive(), 0u);
    // The call without an argument and the call naming the library must both report a network.
    EXPECT_NE(platform::NetworkIsAlive(SENSAPI_LIBRARY), 0u);
}

TEST(NetworkIsAlive, MissingLibraryOrFunctionMeansNoNetwork) {
    // A library that does not load and a library that lacks the function both count as no network,
    // and neither fails.
    EXPECT_EQ(platform::NetworkIsAlive("libno-such-query-library.so"), 0u);
    // A library that loads but has no IsNetworkAlive.
    EXPECT_EQ(platform::NetworkIsAlive(LIBRARY_WITHOUT_QUERY), 0u);
}

TEST(ServicePort, LooksTheServiceUpInTheDatabase) {
    // The port comes from the system services database, so this needs a pop3 entry for 110; an
    // unknown name gives nullopt, not 0.
    EXPECT_EQ(platform::ServicePort("pop3", "tcp"), 110);
    EXPECT_EQ(platform::ServicePort("no-such-service", "tcp"), std::nullopt);
}

TEST(TcpSocket, ConnectsSendsAndReceives) {
    // A listening socket with a backlog of one on a port the system chooses; the test stops unless
    // Port is nonzero.
    test_support::LoopbackSocket listener(/*listening=*/true, /*backlog=*/1);
    ASSERT_NE(listener.Port(), 0);
    const auto port = static_cast<uint16_t>(listener.Port());

    std::string got;
    // The peer accepts one connection, does a single recv, answers "pong" and closes; the close is
    // what ends the client's read loop.
    std::thread peer([&] {
        const int fd = accept(listener.Fd(), nullptr, nullptr);
        char buffer[64];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) got.assign(buffer, static_cast<size_t>(n));
        send(fd, "pong", 4, 0);
        close(fd);
    });
    using Wait = platform::TcpSocket::Wait;
    platform::TcpSocket::ConnectError error{};
    platform::TcpSocket socket = platform::TcpSocket::Connect("localhost", port, 10000, &error);
    ASSERT_TRUE(socket.IsOpen());
    EXPECT_EQ(error, platform::TcpSocket::ConnectError::None);
    EXPECT_EQ(socket.SendAll("ping", 10000), Wait::Ready);
    std::string answer;
    char buffer[64];
    // Reads until Receive gives 0, the peer's close. Each read first waits up to ten seconds, so a
    // peer that never closes fails the test instead of hanging it.
    for (;;) {
        ASSERT_EQ(socket.WaitReadable(10000), Wait::Ready);
        const ptrdiff_t n = socket.Receive(buffer, sizeof buffer);
        ASSERT_GE(n, 0);
        if (n == 0) break;  // the peer closed
        answer.append(buffer, static_cast<size_t>(n));
    }
    // Joined before got is read, because the peer thread writes got.
    peer.join();
    EXPECT_EQ(got, "ping");
    EXPECT_EQ(answer, "pong");
}

TEST(TcpSocket, UnknownHostAndRefusedPortAreToldApart) {
    platform::TcpSocket::ConnectError error{};
    EXPECT_FALSE(platform::TcpSocket::Connect("no-such-host.invalid", 110, 10000, &error).IsOpen());
    EXPECT_EQ(error, platform::TcpSocket::ConnectError::Resolve);
    // A socket that is bound but not listening gives a port that refuses connections, so Connect
    // reports Connect and not Resolve.
    test_support::LoopbackSocket unused(/*listening=*/false);
    ASSERT_NE(unused.Port(), 0);
    EXPECT_FALSE(platform::TcpSocket::Connect("127.0.0.1", static_cast<uint16_t>(unused.Port()),
                                              10000, &error)
                     .IsOpen());
    EXPECT_EQ(error, platform::TcpSocket::ConnectError::Connect);
}

}  // namespace
