// Pop3Session: the one POP3 connection that a process can hold (see mailbox_state.h for where it
// lives), as data: the connection and the bytes received from the server and not yet delivered
// as lines. The POP3 client (mail/mailbox/pop3_client.h) works on it.
//
// Contract:
//   - The session is open exactly while `connection` is open, and a connection is kept only once
//     the login has completed, so an open session is always logged in.
//   - `received` holds at most one incomplete line and one receive (65536 bytes).
//   - peer_closed is set when the server was found to have closed the connection (or the
//     connection broke); the client then closes the session at the end of the call, so a
//     connection that can carry nothing more never blocks a new connect.
#pragma once

#include "mail/mailbox/pop3_line_buffer.h"
#include "platform/tcp_socket.h"

namespace kestrom {

struct Pop3Session {
    platform::TcpSocket connection;
    Pop3LineBuffer received{kMaxPop3Line};
    bool peer_closed = false;

    [[nodiscard]] bool IsOpen() const { return connection.IsOpen(); }
    void Close() {
        connection.Close();
        received.Clear();
        peer_closed = false;
    }
};

}  // namespace kestrom
