#include "mail/mailbox/pop3_client.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>

#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/mailbox_state.h"
#include "mail/mailbox/message_limits.h"
#include "mail/mailbox/pop3_protocol.h"
#include "mail/mailbox/pop3_session.h"

namespace kestrom {
namespace {

using platform::TcpSocket;
using Clock = std::chrono::steady_clock;

constexpr auto kWaitLimit = std::chrono::milliseconds(kPop3WaitMs);

// Starts the bounds of a reply: a status line (window_minimum 0) has one window as a whole; the
// lines of a multi-line reply have windows while each brings window_minimum bytes, and at most
// byte_limit bytes.
void StartReply(Pop3Session& session, size_t window_minimum, size_t byte_limit = SIZE_MAX) {
    const Clock::time_point now = Clock::now();
    session.bounds = {now + kWaitLimit, now + kWaitLimit, window_minimum, 0, byte_limit, 0};
}

// The most the lines of message `number`'s reply (RETR, and TOP for its header) may bring: twice
// the size the server gave for it in LIST (a server may count a line end as one byte and send
// two) and one line more, or kMessageCeiling when it gave none; never more than kMessageCeiling.
// What arrived with the status line (at most one receive) is not counted.
size_t MessageByteLimit(const Pop3Session& session, int32_t number) {
    const auto listed = session.listed_sizes.find(number);
    if (listed == session.listed_sizes.end()) return kMessageCeiling;
    const auto announced = static_cast<size_t>(listed->second);
    return std::min(2 * announced + kMaxPop3Line, kMessageCeiling);
}

// How long the reader may wait for more of the reply now, in milliseconds: 0 when the reply has
// had its time. A window that ends having brought its minimum is followed by the next one.
int WaitAllowedMs(Pop3ReplyBounds& bounds) {
    const Clock::time_point now = Clock::now();
    if (now >= bounds.window_end && bounds.window_minimum > 0 &&
        bounds.window_bytes >= bounds.window_minimum) {
        bounds.window_end = now + kWaitLimit;
        bounds.window_bytes = 0;
    }
    const Clock::time_point end = std::min(bounds.window_end, bounds.silence_end);
    if (end <= now) return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
    return static_cast<int>(std::min<int64_t>(left, kPop3WaitMs));
}

// Ends the session at the end of the call when its connection can no longer be trusted: found
// unusable during the call (pop3_session.h), or left by an exception (an allocation failure) in
// the middle of an exchange, where nobody knows how much of the reply was read.
class CloseIfUnusable {
public:
    explicit CloseIfUnusable(Pop3Session& session)
        : session_(session), exceptions_(std::uncaught_exceptions()) {}
    ~CloseIfUnusable() {
        if (session_.unusable || std::uncaught_exceptions() > exceptions_) session_.Close();
    }
    CloseIfUnusable(const CloseIfUnusable&) = delete;
    CloseIfUnusable& operator=(const CloseIfUnusable&) = delete;

private:
    Pop3Session& session_;
    int exceptions_;
};

std::string_view FirstNonEmpty(std::string_view a, std::string_view b, std::string_view c = {}) {
    return !a.empty() ? a : !b.empty() ? b : c;
}

Pop3Reply Unreadable() {
    Pop3Reply reply;
    reply.unreadable = true;
    return reply;
}

Pop3Reply Delivered(std::string_view line) {
    Pop3Reply reply;
    reply.line = line;
    reply.error = IsPop3Error(line);
    return reply;
}

// What had arrived of a line whose end never came.
Pop3Reply Cut(std::string_view part) {
    Pop3Reply reply = Delivered(part);
    reply.cut = true;
    return reply;
}

// Reads the lines of a multi-line reply up to its "." line, handing each (stuffed dot removed) to
// `store`. True when the "." line came and ended the reply; false when a line could not be read
// or its end never came (a part of a line that arrived is handed on too), when the reply brought
// more than byte_limit bytes, and when the server had sent more than the reply (a "." line inside
// a message): the session is then unusable.
template <typename Store>
bool ReadReplyLines(Pop3Session& session, size_t byte_limit, Store&& store) {
    StartReply(session, kPop3WindowMinimum, byte_limit);
    for (;;) {
        const Pop3Reply reply = ReadPop3Reply(session);
        if (reply.unreadable) return false;
        if (reply.cut) {
            if (!reply.line.empty()) store(UnstuffPop3Line(reply.line));
            return false;
        }
        if (IsPop3Terminator(reply.line)) {
            if (session.received.Empty()) return true;
            session.unusable = true;
            return false;
        }
        store(UnstuffPop3Line(reply.line));
    }
}

}  // namespace

Pop3Reply ReadPop3Reply(Pop3Session& session) {
    Pop3LineBuffer& buffer = session.received;
    for (;;) {
        if (const auto line = buffer.TakeLine()) {
            return Delivered(*line);
        }
        const int wait_ms = WaitAllowedMs(session.bounds);
        if (wait_ms == 0) {
            // The rest of the line, and of its reply, may still come.
            session.unusable = true;
            const std::string_view part = buffer.TakePartial();
            return part.empty() ? Unreadable() : Cut(part);
        }
        const TcpSocket::Wait wait = session.connection.WaitReadable(wait_ms);
        if (wait == TcpSocket::Wait::TimedOut) continue;
        if (wait == TcpSocket::Wait::Failed) {
            session.unusable = true;
            return Unreadable();
        }
        const ptrdiff_t received =
            session.connection.Receive(buffer.ReceiveSpace(kMaxPop3Line), kMaxPop3Line);
        if (received < 0) {
            session.unusable = true;
            return Unreadable();
        }
        if (received == 0) {
            session.unusable = true;
            return Cut(buffer.TakePartial());
        }
        buffer.Commit(static_cast<size_t>(received));
        Pop3ReplyBounds& bounds = session.bounds;
        bounds.window_bytes += static_cast<size_t>(received);
        bounds.silence_end = Clock::now() + kWaitLimit;
        bounds.bytes += static_cast<size_t>(received);
        if (bounds.bytes > bounds.byte_limit) {
            // A reply that never ends: what remains of it is never read.
            session.unusable = true;
            return Unreadable();
        }
    }
}

Pop3Exchange ExchangePop3Command(Pop3Session& session, std::string_view command) {
    // Between two exchanges a server that keeps to the protocol sends nothing: bytes waiting now
    // belong to an earlier reply (or tell of its close), and the command's reply could not be told
    // from them.
    if (session.unusable || !session.received.Empty() ||
        session.connection.WaitReadable(0) != TcpSocket::Wait::TimedOut) {
        session.unusable = true;
        return {};
    }
    std::string line(command);
    line += "\r\n";
    StartReply(session, 0);
    if (session.connection.SendAll(line, WaitAllowedMs(session.bounds)) != TcpSocket::Wait::Ready) {
        session.unusable = true;
        return {};
    }
    const Pop3Reply reply = ReadPop3Reply(session);
    Pop3Exchange exchange;
    exchange.status = std::string(reply.line);
    // A status line whose end never came may be only the start of what the server said.
    if (reply.unreadable || reply.cut || reply.error) {
        exchange.outcome = Pop3Outcome::Failed;
    } else {
        exchange.outcome = ClassifyPop3Status(reply.line) == Pop3Status::Accepted
                               ? Pop3Outcome::Accepted
                               : Pop3Outcome::NotAccepted;
    }
    return exchange;
}

std::optional<Pop3Login> ChoosePop3Login(std::string_view server, std::string_view user,
                                         std::string_view password,
                                         const Pop3StoredAccount& stored) {
    Pop3Login login{std::string(FirstNonEmpty(server, stored.server)),
                    std::string(FirstNonEmpty(user, stored.user, stored.smtp_user)),
                    std::string(FirstNonEmpty(password, stored.password, stored.smtp_password))};
    if (login.server.empty() || login.user.empty() || login.password.empty()) return std::nullopt;
    return login;
}

int32_t Pop3Connect(Pop3Session& session, const std::optional<Pop3Login>& login,
                    const NetworkCheck& network_is_alive) {
    if (!login) return -1;
    if (!network_is_alive || network_is_alive() == 0) return -1;
    if (session.IsOpen()) return -2;

    const Pop3ServerAddress address = ParsePop3Server(login->server);
    std::optional<uint16_t> port;
    if (address.port > 0) {
        port = static_cast<uint16_t>(address.port);
    } else if (address.port == 0) {
        port = platform::ServicePort("pop3", "tcp");
    }
    if (!port) return -3;
    session.Close();
    session.connection = TcpSocket::Connect(address.host, *port, kPop3WaitMs);
    if (!session.connection.IsOpen()) return -3;

    StartReply(session, 0);
    const Pop3Reply greeting = ReadPop3Reply(session);
    if (greeting.unreadable || greeting.cut || greeting.error ||
        ClassifyPop3Status(greeting.line) != Pop3Status::Accepted) {
        session.Close();
        return -4;
    }
    const Pop3Exchange user = ExchangePop3Command(session, "USER " + login->user);
    if (user.outcome != Pop3Outcome::Accepted) {
        session.Close();
        return user.outcome == Pop3Outcome::Failed ? -5 : -4;
    }
    const Pop3Exchange pass = ExchangePop3Command(session, "PASS " + login->password);
    if (pass.outcome != Pop3Outcome::Accepted) {
        session.Close();
        return -6;
    }
    return 0;
}

int32_t Pop3Disconnect(Pop3Session& session) {
    if (!session.IsOpen()) return -1;
    // The server ends the connection after QUIT whatever it answers, and a session kept open after
    // a refused or unanswered QUIT would make every later connect fail: the session is released in
    // every case, and the result only tells what became of the QUIT.
    const Pop3Exchange quit = ExchangePop3Command(session, "QUIT");
    session.Close();
    if (quit.outcome == Pop3Outcome::Failed) return -2;
    if (quit.outcome == Pop3Outcome::NotAccepted) return -3;
    return 0;
}

int32_t Pop3Delete(Pop3Session& session, int32_t number) {
    if (!session.IsOpen()) return -1;
    CloseIfUnusable guard(session);
    const Pop3Exchange dele = ExchangePop3Command(session, Pop3Command("DELE", number));
    if (dele.outcome == Pop3Outcome::Failed) return -2;
    return dele.outcome == Pop3Outcome::NotAccepted ? -3 : 0;
}

int32_t Pop3Count(Pop3Session& session) {
    if (!session.IsOpen()) return -1;
    CloseIfUnusable guard(session);
    const Pop3Exchange stat = ExchangePop3Command(session, "STAT");
    if (stat.outcome == Pop3Outcome::Failed) return -1;
    if (stat.outcome == Pop3Outcome::NotAccepted) return -2;
    return Pop3StatusNumber(stat.status, 2);
}

int32_t Pop3Size(Pop3Session& session, int32_t number) {
    if (!session.IsOpen()) return -1;
    CloseIfUnusable guard(session);
    const Pop3Exchange list = ExchangePop3Command(session, Pop3Command("LIST", number));
    if (list.outcome == Pop3Outcome::Failed) return -2;
    if (list.outcome == Pop3Outcome::NotAccepted) return -3;
    const int32_t size = Pop3StatusNumber(list.status, 3);
    if (size > 0) session.listed_sizes[number] = size;
    return size;
}

int32_t Pop3LoadHeader(Pop3Session& session, LoadedMessage& message, int32_t number) {
    message.header_lines.Clear();
    if (!session.IsOpen()) return -1;
    CloseIfUnusable guard(session);
    const Pop3Exchange top = ExchangePop3Command(session, Pop3Command("TOP", number, " 0"));
    if (top.outcome == Pop3Outcome::Failed) return -2;
    if (top.outcome == Pop3Outcome::NotAccepted) return -3;
    // Lines beyond the header lines' capacity are read (so the session stays in step with the
    // server) but not kept.
    const bool complete =
        ReadReplyLines(session, MessageByteLimit(session, number),
                       [&](std::string_view line) { (void)message.header_lines.Append(line); });
    return complete ? message.header_lines.Count() : -3;
}

int32_t Pop3LoadEmail(Pop3Session& session, LoadedMessage& message, int32_t number) {
    message.ClearMessage();
    if (!session.IsOpen()) return -1;
    CloseIfUnusable guard(session);
    const Pop3Exchange retr = ExchangePop3Command(session, Pop3Command("RETR", number));
    if (retr.outcome == Pop3Outcome::Failed) return -2;
    if (retr.outcome == Pop3Outcome::NotAccepted) return -3;
    bool complete = false;
    {
        // The reply is received straight into the room after the message's last line, where
        // its lines stay.
        const Pop3LineBuffer::ReceiveIntoStore into(session.received, message.message_lines);
        complete =
            ReadReplyLines(session, MessageByteLimit(session, number),
                           [&](std::string_view line) { (void)message.AppendMessageLine(line); });
    }
    message.message_lines.ShrinkToFit();
    return complete ? 0 : -4;
}

void ClosePop3SessionAtDetach() {
    Pop3Session& session = ThePop3Session();
    if (session.IsOpen()) (void)Pop3Disconnect(session);
    TheLoadedMessage().Clear();
}

}  // namespace kestrom
