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
//   - `bounds` bound the time and the size of the reply being read (set by the client for each
//     reply): a status line (or the greeting) must arrive whole before `window_end`; the lines
//     of a multi-line reply get a further window each time one brought at least
//     `window_minimum` bytes. No wait outlasts `silence_end`, the last arrival plus the wait
//     limit. A reply that brings more than `byte_limit` bytes is given up.
//   - listed_sizes holds the size the server gave in LIST for a message number on this
//     connection (numbers stay valid for a connection, and only for it); a message's load is
//     bounded by it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "mail/mailbox/pop3_line_buffer.h"
#include "platform/tcp_socket.h"

namespace kestrom {

struct Pop3ReplyBounds {
    std::chrono::steady_clock::time_point window_end{};
    std::chrono::steady_clock::time_point silence_end{};
    size_t window_minimum = 0;  // 0: no further window
    size_t window_bytes = 0;    // received in the current window
    size_t byte_limit = SIZE_MAX;
    size_t bytes = 0;  // received for the reply
};

struct Pop3Session {
    platform::TcpSocket connection;
    Pop3LineBuffer received{kMaxPop3Line};
    bool unusable = false;
    Pop3ReplyBounds bounds;
    std::unordered_map<int32_t, int64_t> listed_sizes;

    [[nodiscard]] bool IsOpen() const { return connection.IsOpen(); }
    void Close() {
        connection.Close();
        received.Clear();
        unusable = false;
        listed_sizes.clear();
    }
};

}  // namespace kestrom
