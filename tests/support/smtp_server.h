// A real SMTP server on loopback for tests, and a real parser's view of a message file.
//
// SmtpServer runs tests/peers/smtp_server.py (aiosmtpd, under Debian's /usr/bin/python3) as a
// PeerProcess on 127.0.0.1 with a port the system picks, and stops it when destroyed.
//
//   test_support::SmtpServer server;                       // plain SMTP, no AUTH
//   ASSERT_TRUE(server.Start()) << server.Error();          // waits at most 10 s for readiness
//   ... send to 127.0.0.1, port server.Port() ...
//   std::vector<test_support::ReceivedMail> mails = server.WaitForMessages(1);  // at most 10 s
//   mails[0].mail_from, mails[0].rcpt_tos, mails[0].data (bytes as received), mails[0].path
//
// SmtpServerOptions chooses the mode (Plain, StartTls: STARTTLS required before MAIL, ImplicitTls:
// TLS from the first byte), AUTH required with a user and password, AUTH always refused, or a
// connection dropped once the message data arrived. The TLS modes present a certificate for
// localhost and 127.0.0.1 signed by a test CA made with openssl once per process; to trust it,
// set SSL_CERT_FILE to TestCertificates().ca_file (EnvironmentOverride of temp_home.h does that
// for a scope).
//
// CheckMessage runs tests/peers/check_message.py on a message file and returns what Python's email
// package made of it: structure, decoded headers, raw headers, and per part type, charset,
// Content-ID, file name, size and sha256 of the decoded payload, decoded text (see that script).
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "peer_process.h"
#include "temp_home.h"

namespace test_support {

struct SmtpServerOptions {
    enum class Mode { Plain, StartTls, ImplicitTls };
    Mode mode = Mode::Plain;
    std::string auth_user{};  // with auth_password: AUTH (PLAIN or LOGIN) required
    std::string auth_password{};
    bool reject_auth = false;         // AUTH required and always refused (535)
    bool drop_in_data = false;        // the connection is dropped once the data arrived, no reply
    bool refuse_unqualified = false;  // RCPT without "@" refused (550); see RefusedRecipients()
    std::string silent_after{};       // "mail" or "data": silent from then on, the connection open
    int port = 0;  // 0: a free port the system picks; else this port (465 and the
                   // like need the right to bind it)
};

struct ReceivedMail {
    std::string mail_from;
    std::vector<std::string> rcpt_tos;
    std::string auth_user;  // empty without AUTH
    bool tls = false;
    std::string data;  // the message as received
    std::string path;  // where the server saved it
};

class SmtpServer {
public:
    explicit SmtpServer(SmtpServerOptions options = {});
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    // Starts the server and waits until it listens; false (see Error()) when it did not.
    bool Start();
    // SIGTERM, then SIGKILL after 2 s; also done by the destructor.
    void Stop();

    int Port() const { return peer_.Port(); }
    const std::string& Error() const;
    // The server's working folder (removed with the server object): its log, its ready file, and
    // the received messages with their envelopes under "mail/".
    // Empty before Start().
    const std::string& Folder() const { return peer_.Folder(); }

    // The messages received so far, oldest first.
    std::vector<ReceivedMail> Messages() const;
    // Waits until at least `count` messages arrived or `timeout_ms` passed; returns what arrived.
    std::vector<ReceivedMail> WaitForMessages(std::size_t count, int timeout_ms = 10000) const;
    // The RCPT addresses refused for want of an "@" (refuse_unqualified), oldest first.
    std::vector<std::string> RefusedRecipients() const;

private:
    SmtpServerOptions options_;
    PeerProcess peer_{"smtp_server.py"};
    std::string error_;  // a failure before the peer was started
};

struct TestCertificateFiles {
    std::string ca_file;    // the test CA, to trust
    std::string cert_file;  // server certificate for localhost and 127.0.0.1
    std::string key_file;
    std::string error;  // non-empty when openssl failed
};
// Made once per process in a temporary folder that is removed at exit.
const TestCertificateFiles& TestCertificates();

// What Python's email package sees in a message file: the keys of tests/peers/check_message.py.
// An empty map with the key "error" set when the checker could not run.
using MessageSummary = std::map<std::string, std::string>;
MessageSummary CheckMessage(const std::string& path);

// Runs a program with arguments (RunChild of child_process.h), waits at most timeout_ms, and
// returns its exit code (-1 when it could not run, ended by a signal or was killed at the
// time-out); its standard output goes into *output, followed by its standard error with
// with_stderr (else the error output is passed on to the test's own).
int RunPeerProgram(const std::vector<std::string>& argv, std::string* output,
                   int timeout_ms = 20000, bool with_stderr = false);

// Parses a JSON object whose values are strings, numbers, booleans, null or arrays of strings into
// a flat map: arrays are joined with "\n", null is "", booleans "true"/"false". Returns nullopt for
// anything else.
std::optional<std::map<std::string, std::string>> ParsePeerJson(const std::string& text);

}  // namespace test_support
