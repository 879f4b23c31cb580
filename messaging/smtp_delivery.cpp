/*
 * Turns a configuration into checked SMTP settings and delivers one composed message in a single
 * libcurl transfer. SmtpSettingsFrom validates the fields, and SmtpUrl picks the scheme and the
 * form of the host. DeliverBySmtp configures the handle and streams the data through ReadUpload.
 * On failure, DescribeFailure phrases the error from the SmtpExchange and TransferErrors attached
 * to the handle.
 */
#include "messaging/smtp_delivery.h"

#include <algorithm>
#include <cstring>

#include "messaging/curl_support.h"
#include "messaging/smtp_exchange.h"

namespace messaging {
namespace {

constexpr std::int32_t kDefaultTimeoutSeconds = 30;
constexpr std::int32_t kImplicitTlsPort = 465;
constexpr std::int32_t kSendUsingPort = 2;

// A host name, an IPv4 address or an IPv6 address: nothing that could change the URL's meaning.
bool PlainHost(const std::string& host) {
    // Only letters, digits, dot, hyphen, underscore and colon are allowed. The colon admits IPv6
    // addresses, which SmtpUrl brackets, while characters such as '/', '@' or '[' are refused.
    if (host.empty()) return false;
    for (char c : host) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-' || c == '_' || c == ':';
        if (!plain) return false;
    }
    return true;
}

struct Upload {
    const std::string* data;
    std::size_t offset = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    // Gives libcurl at most size*count bytes, starting where the previous call stopped. Once
    // offset reaches the end it returns 0, which ends the upload.
    std::size_t left = upload->data->size() - upload->offset;
    std::size_t n = std::min(left, size * count);
    std::memcpy(buffer, upload->data->data() + upload->offset, n);
    upload->offset += n;
    return n;
}

bool ConnectionBroken(CURLcode code) {
    return code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR || code == CURLE_GOT_NOTHING ||
           code == CURLE_PARTIAL_FILE;
}

// What went wrong, said in terms of the exchange; the server's own error reply wherever it gave
// one.
Status DescribeFailure(CURL* curl, CURLcode code, const TransferErrors& errors,
                       const SmtpExchange& exchange, const SmtpSettings& settings) {
    // The checks run in this order: a server error reply first, then login failures, then
    // time-outs and dropped connections, and only then libcurl's own error text.
    if (!exchange.ServerError().empty()) return Status::Failure(exchange.ServerError());
    if (code == CURLE_LOGIN_DENIED) {
        if (!exchange.LoginTried()) {
            // No refusal and no attempt: the server offers none of the mechanisms asked for.
            return Status::Failure(std::string("Login denied: the server does not offer AUTH ") +
                                   (settings.authenticate == 2 ? "NTLM" : "PLAIN or LOGIN"));
        }
        std::string text = "The server never accepted the login";
        if (!exchange.LastReply().empty())
            text += " (its last reply: " + exchange.LastReply() + ")";
        return Status::Failure(text);
    }
    // A connect time of zero means no connection was made. This separates failing to reach the
    // server from a server that stopped answering.
    curl_off_t connect_time = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect_time);
    const bool connected = connect_time > 0;
    if (code == CURLE_OPERATION_TIMEDOUT) {
        if (!connected) {
            return Status::Failure("Could not connect to the server within " +
                                   std::to_string(settings.timeout_seconds) + " seconds");
        }
        return Status::Failure(exchange.TimeOutText(settings.timeout_seconds));
    }
    if (ConnectionBroken(code) && connected) return Status::Failure(exchange.ClosedText());
    return errors.Failure(code);
}

}  // namespace

Status SmtpSettingsFrom(const Configuration& configuration, SmtpSettings& settings) {
    const Fields& fields = configuration.GetFields();
    std::int32_t sendusing = NumberItem(fields, config::sendusing, kSendUsingPort);
    // An absent sendusing field reads as 2, so only an explicit other value is refused.
    if (sendusing != kSendUsingPort) {
        return Status::Failure(
            "Only sending through an SMTP server is supported (sendusing 2), not " +
            std::to_string(sendusing));
    }
    settings.server = TextItem(fields, config::smtpserver);
    if (settings.server.empty()) return Status::Failure("No SMTP server is configured");
    if (!PlainHost(settings.server)) {
        return Status::Failure("The SMTP server name is not valid: " + settings.server);
    }
    settings.port = NumberItem(fields, config::smtpserverport, 25);
    if (settings.port < 1 || settings.port > 65535) {
        return Status::Failure("The SMTP server port is not valid: " +
                               std::to_string(settings.port));
    }
    settings.use_ssl = NumberItem(fields, config::smtpusessl, 0) != 0;
    // With use_ssl, port 465 means TLS from the first byte, and any other port, such as 587, means
    // STARTTLS.
    settings.implicit_tls = settings.use_ssl && settings.port == kImplicitTlsPort;
    settings.authenticate = NumberItem(fields, config::smtpauthenticate, 0);
    if (settings.authenticate < 0 || settings.authenticate > 2) {
        return Status::Failure("The SMTP authentication type is not valid: " +
                               std::to_string(settings.authenticate));
    }
    settings.username = TextItem(fields, config::sendusername);
    settings.password = TextItem(fields, config::sendpassword);
    settings.timeout_seconds = NumberItem(fields, config::smtpconnectiontimeout, 0);
    // A zero or negative value, including an absent field, falls back to 30 seconds.
    if (settings.timeout_seconds <= 0) settings.timeout_seconds = kDefaultTimeoutSeconds;
    return {};
}

std::string SmtpUrl(const SmtpSettings& settings) {
    bool ipv6 = settings.server.find(':') != std::string::npos;
    std::string host = ipv6 ? "[" + settings.server + "]" : settings.server;
    return std::string(settings.implicit_tls ? "smtps://" : "smtp://") + host + ":" +
           std::to_string(settings.port);
}

Status DeliverBySmtp(const SmtpSettings& settings, const std::string& sender,
                     const std::vector<std::string>& recipients, const std::string& data) {
    if (!EnsureCurlReady()) return Status::Failure("The network library could not be initialised");
    // Everything the handle points to is declared before it, so it outlives the handle.
    TransferErrors errors;
    // The exchange follows the conversation on the handle, and its replies and state later feed
    // DescribeFailure and the give-up decision.
    SmtpExchange exchange;
    CurlList rcpt;
    Upload upload{&data};
    const std::string url = SmtpUrl(settings);
    const std::string ca_file = CaFileFromEnvironment();
    const std::string mail_from = "<" + sender + ">";
    CurlHandle handle(curl_easy_init());
    if (!handle) return Status::Failure("The network library could not be initialised");
    CURL* curl = handle.get();
    errors.Attach(curl);
    exchange.Attach(curl);

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Restricting the handle to these schemes means the URL can never lead libcurl to another
    // protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // libcurl then uses no signals for its time-outs, which it requires when transfers run on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // never through a proxy from the environment
    if (settings.use_ssl && !settings.implicit_tls) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());

    // The time-out bounds the connection, every wait for a reply and every stalled transfer.
    const long timeout = settings.timeout_seconds;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // A transfer below 1 byte per second for the whole time-out counts as stalled and is aborted.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);

    // Authentication is set up only with a nonzero type and a user name. Type 1 allows either
    // PLAIN or LOGIN.
    if (settings.authenticate != 0 && !settings.username.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings.username.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS,
                         settings.authenticate == 2 ? "AUTH=NTLM" : "AUTH=PLAIN;AUTH=LOGIN");
    }

    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mail_from.c_str());
    for (const std::string& recipient : recipients) {
        // curl_slist_append returns the list head, which is the same node once the list is
        // non-empty. Ownership is released before reset so that node is not freed, and on failure
        // rcpt still owns the list built so far.
        curl_slist* appended = curl_slist_append(rcpt.get(), ("<" + recipient + ">").c_str());
        if (appended == nullptr) return Status::Failure("Out of memory");
        rcpt.release();
        rcpt.reset(appended);
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt.get());

    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));

    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) return {};
    // A server that owes a reply after a failure has stopped answering or gone: the connection is
    // given up, not kept for a QUIT that would wait a second time-out.
    if (exchange.AwaitingReply()) exchange.GiveUp();
    return DescribeFailure(curl, code, errors, exchange, settings);
}

}  // namespace messaging
