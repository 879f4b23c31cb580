#include "mail/mailbox/pop3_client.h"

#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/mailbox_state.h"
#include "mail/mailbox/pop3_protocol.h"
#include "mail/mailbox/pop3_session.h"

namespace kestrom {
namespace {

using platform::TcpSocket;

// Ends the session when the server was found to have closed the connection during the call.
class CloseIfPeerClosed {
public:
    explicit CloseIfPeerClosed(Pop3Session& session) : session_(session) {}
    ~CloseIfPeerClosed() {
        if (session_.peer_closed) session_.Close();
    }
    CloseIfPeerClosed(const CloseIfPeerClosed&) = delete;
    CloseIfPeerClosed& operator=(const CloseIfPeerClosed&) = delete;

private:
    Pop3Session& session_;
};

std::string_view FirstNonEmpty(std::string_view a, std::string_view b, std::string_view c = {}) {
    return !a.empty() ? a : !b.empty() ? b : c;
}

Pop3Reply Unreadable() {
    Pop3Reply reply;
    reply.unreadable = true;
    return reply;
}

Pop3Reply Delivered(std::string_view line, bool closed = false) {
    Pop3Reply reply;
    reply.line = line;
    reply.error = IsPop3Error(line);
    reply.closed = closed;
    return reply;
}

// Reads the lines of a multi-line reply up to its "." line, handing each (stuffed dot removed) to
// `store`. True when the "." line came; false when a line could not be read or the server closed
// the connection first (a part of a line that arrived before the close is handed on too).
template <typename Store>
bool ReadReplyLines(Pop3Session& session, Store&& store) {
    for (;;) {
        const Pop3Reply reply = ReadPop3Reply(session);
        if (reply.unreadable) return false;
        if (reply.closed) {
            if (!reply.line.empty()) store(UnstuffPop3Line(reply.line));
            return false;
        }
        if (IsPop3Terminator(reply.line)) return true;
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
        const TcpSocket::Wait wait = session.connection.WaitReadable(kPop3WaitMs);
        if (wait == TcpSocket::Wait::TimedOut) {
            const std::string_view part = buffer.TakePartial();
            return part.empty() ? Unreadable() : Delivered(part);
        }
        if (wait == TcpSocket::Wait::Failed) {
            session.peer_closed = true;
            return Unreadable();
        }
        const ptrdiff_t received =
            session.connection.Receive(buffer.ReceiveSpace(kMaxPop3Line), kMaxPop3Line);
        if (received < 0) {
            session.peer_closed = true;
            return Unreadable();
        }
        if (received == 0) {
            session.peer_closed = true;
            return Delivered(buffer.TakePartial(), true);
        }
        buffer.Commit(static_cast<size_t>(received));
    }
}

Pop3Exchange ExchangePop3Command(Pop3Session& session, std::string_view command) {
    std::string line(command);
    line += "\r\n";
    const TcpSocket::Wait sent = session.connection.SendAll(line, kPop3WaitMs);
    if (sent != TcpSocket::Wait::Ready) {
        if (sent == TcpSocket::Wait::Failed) session.peer_closed = true;
        return {};
    }
    const Pop3Reply reply = ReadPop3Reply(session);
    Pop3Exchange exchange;
    exchange.status = std::string(reply.line);
    if (reply.unreadable || reply.error) {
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

    const Pop3Reply greeting = ReadPop3Reply(session);
    if (greeting.unreadable || greeting.error ||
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
    session.peer_closed = false;
    return 0;
}

int32_t Pop3Disconnect(Pop3Session& session) {
    if (!session.IsOpen()) return -1;
    CloseIfPeerClosed guard(session);
    const Pop3Exchange quit = ExchangePop3Command(session, "QUIT");
    if (quit.outcome == Pop3Outcome::Failed) return -2;
    if (quit.outcome == Pop3Outcome::NotAccepted) return -3;
    session.Close();
    return 0;
}

int32_t Pop3Delete(Pop3Session& session, int32_t number) {
    if (!session.IsOpen()) return -1;
    CloseIfPeerClosed guard(session);
    const Pop3Exchange dele = ExchangePop3Command(session, Pop3Command("DELE", number));
    if (dele.outcome == Pop3Outcome::Failed) return -2;
    return dele.outcome == Pop3Outcome::NotAccepted ? -3 : 0;
}

int32_t Pop3Count(Pop3Session& session) {
    if (!session.IsOpen()) return -1;
    CloseIfPeerClosed guard(session);
    const Pop3Exchange stat = ExchangePop3Command(session, "STAT");
    if (stat.outcome == Pop3Outcome::Failed) return -1;
    if (stat.outcome == Pop3Outcome::NotAccepted) return -2;
    return Pop3StatusNumber(stat.status, 2);
}

int32_t Pop3Size(Pop3Session& session, int32_t number) {
    if (!session.IsOpen()) return -1;
    CloseIfPeerClosed guard(session);
    const Pop3Exchange list = ExchangePop3Command(session, Pop3Command("LIST", number));
    if (list.outcome == Pop3Outcome::Failed) return -2;
    if (list.outcome == Pop3Outcome::NotAccepted) return -3;
    return Pop3StatusNumber(list.status, 3);
}

int32_t Pop3LoadHeader(Pop3Session& session, LoadedMessage& message, int32_t number) {
    message.header_lines.Clear();
    if (!session.IsOpen()) return -1;
    CloseIfPeerClosed guard(session);
    const Pop3Exchange top = ExchangePop3Command(session, Pop3Command("TOP", number, " 0"));
    if (top.outcome == Pop3Outcome::Failed) return -2;
    if (top.outcome == Pop3Outcome::NotAccepted) return -3;
    // Lines beyond the header lines' capacity are read (so the session stays in step with the
    // server) but not kept.
    const bool complete = ReadReplyLines(
        session, [&](std::string_view line) { (void)message.header_lines.Append(line); });
    return complete ? message.header_lines.Count() : -3;
}

int32_t Pop3LoadEmail(Pop3Session& session, LoadedMessage& message, int32_t number) {
    message.ClearMessage();
    if (!session.IsOpen()) return -1;
    CloseIfPeerClosed guard(session);
    const Pop3Exchange retr = ExchangePop3Command(session, Pop3Command("RETR", number));
    if (retr.outcome == Pop3Outcome::Failed) return -2;
    if (retr.outcome == Pop3Outcome::NotAccepted) return -3;
    const bool complete = ReadReplyLines(
        session, [&](std::string_view line) { (void)message.AppendMessageLine(line); });
    message.message_lines.ShrinkToFit();
    return complete ? 0 : -4;
}

void ClosePop3SessionAtDetach() {
    Pop3Session& session = ThePop3Session();
    if (session.IsOpen()) (void)Pop3Disconnect(session);
    TheLoadedMessage().Clear();
}

}  // namespace kestrom
