// The POP3 client: the line reader ReadPop3Reply, the command exchange, and every operation of the
// mailbox functions on a Pop3Session and a LoadedMessage. The exported KSPOP3* functions call
// these with the library's one session and loaded message (mail/mailbox/mailbox_state.h); tests
// call them with their own.
//
// Contract:
//   - Every call ends in bounded time. The connection attempt gives up after kPop3WaitMs (10 s;
//     the host's look-up and the connect each). A command, with its status line, and the greeting
//     each have kPop3WaitMs as a whole, however the server spreads its bytes. The lines of a
//     multi-line reply (TOP, RETR) may take longer only while they keep coming: every window of
//     kPop3WaitMs must bring at least kPop3WindowMinimum bytes (1 KiB a second) for the next to
//     follow, so a large message on a slow line loads and a dripping one is given up. No wait for
//     data outlasts kPop3WaitMs after the last bytes arrived.
//   - A message's reply (RETR, and TOP for its header) may bring at most twice the size the server
//     gave for that message in a LIST on this connection (KSPOP3SIZE), plus one line, and never
//     more than kMessageCeiling (message_limits.h) whether it gave one or not. A reply beyond
//     that is given up: the load fails (-4, -3 for TOP) and the session is closed.
//   - ReadPop3Reply delivers the next line (without LF, every CR dropped, at most 65536 bytes,
//     the rest of a longer line being the next line) with its conditions: unreadable (nothing of
//     the line arrived within the wait, or a receive failed; the line is empty), error (the line
//     begins with "-ERR" in any case), cut (the line's end never came: the wait ran out after
//     part of it arrived, or the server closed the connection; the line is what had arrived of
//     it). The line's text stays valid until the next read on the session.
//   - The exchange sends the command with CR LF and judges the status line: Failed (not sent
//     whole, unreadable, cut, or "-ERR"), Accepted ("+OK" in exactly this case), NotAccepted
//     (else). Bytes that wait on the connection before the command is sent belong to an earlier
//     reply: the exchange then fails without sending anything.
//   - A connection that can no longer be trusted (the server closed it, a wait ran out, a reply
//     was not read to its end, an allocation failed in the middle of a reply) closes the session
//     at the end of the call (Pop3Session), whatever the call returns; later calls find no
//     session and a new connect works.
//   - Results are those of the exported functions (kestrom.h, POP3 family).
//   - Nothing here takes LibraryLock, shows a message or sets the status text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrom {

struct LoadedMessage;
struct Pop3Session;

inline constexpr int kPop3WaitMs = 10000;
inline constexpr size_t kPop3WindowMinimum = 10 * 1024;

struct Pop3Reply {
    std::string_view line;
    bool unreadable = false;
    bool error = false;
    bool cut = false;
};
[[nodiscard]] Pop3Reply ReadPop3Reply(Pop3Session& session);

enum class Pop3Outcome { Failed, NotAccepted, Accepted };
struct Pop3Exchange {
    Pop3Outcome outcome = Pop3Outcome::Failed;
    std::string status;  // the status line
};
[[nodiscard]] Pop3Exchange ExchangePop3Command(Pop3Session& session, std::string_view command);

// The account values stored in the settings, as the connect reads them.
struct Pop3StoredAccount {
    std::string server;         // POP3Server
    std::string user;           // POP3User
    std::string password;       // POP3Password
    std::string smtp_user;      // UserId, the fall-back for the user
    std::string smtp_password;  // Password, the fall-back for the password
};
// The server, user and password a connect uses: each argument when it is not empty, else its
// stored value, else (user and password only) the SMTP account's. Nothing when one is empty.
struct Pop3Login {
    std::string server;
    std::string user;
    std::string password;
};
[[nodiscard]] std::optional<Pop3Login> ChoosePop3Login(std::string_view server,
                                                       std::string_view user,
                                                       std::string_view password,
                                                       const Pop3StoredAccount& stored);

// Returns the platform's network flags (0: no network).
using NetworkCheck = std::function<uint32_t()>;

int32_t Pop3Connect(Pop3Session& session, const std::optional<Pop3Login>& login,
                    const NetworkCheck& network_is_alive);
int32_t Pop3Disconnect(Pop3Session& session);
int32_t Pop3Delete(Pop3Session& session, int32_t number);
int32_t Pop3Count(Pop3Session& session);
int32_t Pop3Size(Pop3Session& session, int32_t number);
int32_t Pop3LoadHeader(Pop3Session& session, LoadedMessage& message, int32_t number);
int32_t Pop3LoadEmail(Pop3Session& session, LoadedMessage& message, int32_t number);

}  // namespace kestrom
