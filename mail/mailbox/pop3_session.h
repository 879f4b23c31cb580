// Pop3Session: the one POP3 connection that a process can hold (see mailbox_state.h for where it
// lives), as data: the connection and the bytes received from the server and not yet delivered
// as lines. The POP3 client (mail/mailbox/pop3_client.h) works on it.
//
// Contract:
//   - The session is open exactly while `connection` is open, and a connection is kept only once
//     the login has completed, so an open session is always logged in.
//   - `received` holds at most one incomplete line and one receive (65536 bytes).
//   - unusable is set when the connection can no longer be trusted to carry an exchange: the
//     server closed it or it broke, a command could not be sent whole, or a reply was not read
//     to its end (a wait ran out, the server sent more than its reply). The rest of such a reply
//     may still arrive and would be taken for the answer to the next command, so the client
//     closes the session at the end of the call and sends nothing more on that connection; a
//     new connect then works, as after a server that closed the connection.
#pragma once

#include "mail/mailbox/pop3_line_buffer.h"
#include "platform/tcp_socket.h"

namespace kestrom {

struct Pop3Session {
    platform::TcpSocket connection;
    Pop3LineBuffer received{kMaxPop3Line};
    bool unusable = false;

    [[nodiscard]] bool IsOpen() const { return connection.IsOpen(); }
    void Close() {
        connection.Close();
        received.Clear();
        unusable = false;
    }
};

}  // namespace kestrom
