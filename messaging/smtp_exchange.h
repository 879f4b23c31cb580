// Follows one SMTP exchange of libcurl: which step the client is at, whether the server still owes
// a reply, and the connection's socket. It serves two ends:
//   - a connection whose server stopped answering is given up at once: a QUIT sent while an
//     earlier command still waits for its reply is not waited for (the server would have to
//     answer that command first), and a failed transfer leaves no such connection behind;
//   - a failure is described by the server's own error reply where it gave one, else by what
//     happened at which step ("The server closed the connection during DATA"), instead of by the
//     transfer library's inner workings.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace messaging {

class SmtpExchange {
public:
    enum class Step { Greeting, Ehlo, StartTls, Auth, Mail, Rcpt, Data, Message, Quit, Other };

    // Installs the observers (debug, socket creation and closing) on the handle. The exchange
    // must outlive the handle.
    void Attach(CURL* handle);

    // Shuts the connection down, so that nothing more is sent or waited for on it.
    void GiveUp();

    Step CurrentStep() const { return step_; }
    // The server owes a reply: to the step's command, its greeting, or the end of the data.
    bool AwaitingReply() const { return awaiting_; }
    bool LoginTried() const { return login_tried_; }
    // The last complete reply line, e.g. "334 UGFzc3dvcmQ6"; empty before the first.
    const std::string& LastReply() const { return last_reply_; }
    // The server's last error reply line (4xx or 5xx), e.g. "535 5.7.8 Authentication credentials
    // invalid", while no positive reply other than the 221 of QUIT has followed it; else empty.
    const std::string& ServerError() const { return server_error_; }

    // "The server did not answer MAIL FROM within 30 seconds", and the like.
    std::string TimeOutText(std::int32_t seconds) const;
    // "The server closed the connection during DATA", and the like.
    std::string ClosedText() const;

private:
    static int OnDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);
    static int OnSocket(void* self, curl_socket_t socket, curlsocktype purpose);
    static int OnClose(void* self, curl_socket_t socket);
    void Sent(std::string line);
    void Received(std::string line);

    std::vector<curl_socket_t> sockets_;  // open, created for this exchange (one, or one for
                                          // each address tried at once while connecting)
    Step step_ = Step::Greeting;
    bool awaiting_ = false;
    bool login_tried_ = false;
    std::string last_reply_;
    std::string server_error_;
};

}  // namespace messaging
