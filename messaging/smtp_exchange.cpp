#include "messaging/smtp_exchange.h"

#include <sys/socket.h>
#include <unistd.h>

#include <new>

#include "messaging/header_text.h"

namespace messaging {
namespace {

// The step a command line begins.
SmtpExchange::Step StepOf(std::string_view line) {
    using Step = SmtpExchange::Step;
    struct Verb {
        std::string_view prefix;
        Step step;
    };
    static constexpr Verb kVerbs[] = {
        {"EHLO", Step::Ehlo}, {"HELO", Step::Ehlo}, {"STARTTLS", Step::StartTls},
        {"AUTH", Step::Auth}, {"MAIL", Step::Mail}, {"RCPT", Step::Rcpt},
        {"DATA", Step::Data}, {"QUIT", Step::Quit},
    };
    for (const Verb& verb : kVerbs) {
        if (StartsWithIgnoreCase(line, verb.prefix)) return verb.step;
    }
    return Step::Other;
}

// What a step is called in a failure text.
std::string_view StepName(SmtpExchange::Step step) {
    using Step = SmtpExchange::Step;
    switch (step) {
    case Step::Greeting:
        return "its greeting";
    case Step::Ehlo:
        return "EHLO";
    case Step::StartTls:
        return "STARTTLS";
    case Step::Auth:
        return "the login";
    case Step::Mail:
        return "MAIL FROM";
    case Step::Rcpt:
        return "RCPT TO";
    case Step::Data:
    case Step::Message:
        return "DATA";
    case Step::Quit:
        return "QUIT";
    case Step::Other:
        break;
    }
    return "the exchange";
}

std::string Seconds(std::int32_t seconds) {
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

void SmtpExchange::Attach(CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &SmtpExchange::OnDebug);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);  // feeds the debug function, prints nothing
    curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, &SmtpExchange::OnSocket);
    curl_easy_setopt(handle, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &SmtpExchange::OnClose);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, this);
}

void SmtpExchange::GiveUp() {
    // Only the sockets this exchange still owns: a closed one's number may be another's by now.
    for (const curl_socket_t socket : sockets_) ::shutdown(socket, SHUT_RDWR);
}

int SmtpExchange::OnSocket(void* self, curl_socket_t socket, curlsocktype /*purpose*/) {
    auto* exchange = static_cast<SmtpExchange*>(self);
    try {
        exchange->sockets_.push_back(socket);
    } catch (const std::bad_alloc&) {
        return CURL_SOCKOPT_ERROR;  // no exception may cross the library's C callbacks
    }
    exchange->step_ = Step::Greeting;
    exchange->awaiting_ = true;
    return CURL_SOCKOPT_OK;
}

int SmtpExchange::OnClose(void* self, curl_socket_t socket) {
    auto* exchange = static_cast<SmtpExchange*>(self);
    std::erase(exchange->sockets_, socket);
    return ::close(socket);
}

int SmtpExchange::OnDebug(CURL* /*handle*/, curl_infotype type, char* data, size_t size,
                          void* self) {
    auto* exchange = static_cast<SmtpExchange*>(self);
    if (type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN) return 0;
    // One call may carry several lines.
    std::string_view text(data, size);
    try {
        while (!text.empty()) {
            const size_t end = text.find('\n');
            std::string line(text.substr(0, end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            if (type == CURLINFO_HEADER_OUT) {
                exchange->Sent(std::move(line));
            } else {
                exchange->Received(std::move(line));
            }
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: the exchange is followed no further, the transfer goes on.
    }
    return 0;
}

void SmtpExchange::Sent(std::string line) {
    // The lines that answer a login challenge belong to the login.
    if (step_ == Step::Auth && last_reply_.rfind("334", 0) == 0 && !awaiting_) {
        awaiting_ = true;
        return;
    }
    // The end of the message data, should it be shown as a line, is still the message's.
    if (step_ == Step::Message && (line == "." || line.empty())) return;
    const Step step = StepOf(line);
    if (step == Step::Quit && awaiting_) {
        // The server never answered the step before: it will not answer QUIT either.
        GiveUp();
        return;
    }
    step_ = step;
    if (step == Step::Auth) login_tried_ = true;
    awaiting_ = true;
}

void SmtpExchange::Received(std::string line) {
    if (line.size() >= 3) {
        const char first = line[0];
        if (first == '4' || first == '5') {
            server_error_ = line;
        } else if ((first == '2' || first == '3') && line.rfind("221", 0) != 0) {
            server_error_.clear();
        }
    }
    // "250-..." lines go on; a reply ends with its line "250 ..." or a bare code.
    if (line.size() > 3 && line[3] == '-') return;
    last_reply_ = std::move(line);
    awaiting_ = false;
    if (step_ == Step::Data && last_reply_.rfind("354", 0) == 0) {
        // The message data goes out now, and its end is owed a reply.
        step_ = Step::Message;
        awaiting_ = true;
    }
}

std::string SmtpExchange::TimeOutText(std::int32_t seconds) const {
    switch (step_) {
    case Step::Greeting:
        return "The server sent no greeting within " + Seconds(seconds);
    case Step::Message:
        return "The server did not confirm the message data within " + Seconds(seconds);
    default:
        return "The server did not answer " + std::string(StepName(step_)) + " within " +
               Seconds(seconds);
    }
}

std::string SmtpExchange::ClosedText() const {
    if (step_ == Step::Greeting) return "The server closed the connection before its greeting";
    return "The server closed the connection during " + std::string(StepName(step_));
}

}  // namespace messaging
