// TCP connections over POSIX sockets, in place of Windows Sockets, for the mail library's POP3
// client. IPv4, as the client's host names and dotted addresses are.
//
// Contract:
//   - TcpSocket owns one connected socket descriptor (or none) and closes it when destroyed.
//   - Every wait is bounded by the timeout the caller gives, the connection attempt included:
//     Connect resolves the host (a dotted IPv4 address needs no look-up; a name is looked up with
//     the system resolver, given up after timeout_ms) and then waits at most timeout_ms for the
//     connection, so a server that never answers cannot hold a caller longer.
//   - SendAll sends every byte; whenever the connection cannot take more it waits at most
//     timeout_ms. Ready when all was sent, TimedOut when a wait ran out, Failed when the
//     connection failed (the peer closed or reset it).
//   - WaitReadable waits at most timeout_ms for bytes (or the peer's close) to read.
//   - Receive reads what is there: the count (> 0), 0 when the peer has closed the connection,
//     -1 on failure. It does not wait: call WaitReadable first.
//   - No SIGPIPE is raised for a connection the peer has closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_descriptor.h"

namespace platform {

class TcpSocket {
public:
    enum class ConnectError { None, Resolve, Connect };
    enum class Wait { Ready, TimedOut, Failed };

    TcpSocket() = default;

    [[nodiscard]] static TcpSocket Connect(const std::string& host, uint16_t port, int timeout_ms,
                                           ConnectError* error = nullptr);

    [[nodiscard]] bool IsOpen() const { return descriptor_.Valid(); }
    void Close() { descriptor_.Reset(); }

    [[nodiscard]] Wait SendAll(std::string_view bytes, int timeout_ms);
    [[nodiscard]] Wait WaitReadable(int timeout_ms);
    [[nodiscard]] ptrdiff_t Receive(char* into, size_t size);

private:
    explicit TcpSocket(FileDescriptor descriptor) : descriptor_(std::move(descriptor)) {}
    FileDescriptor descriptor_;
};

// The port of a named service for a protocol in the service database (/etc/services): 110 for
// "pop3" over "tcp" in the standard one. Nothing when the database does not name the service.
[[nodiscard]] std::optional<uint16_t> ServicePort(const char* service, const char* protocol);

}  // namespace platform
