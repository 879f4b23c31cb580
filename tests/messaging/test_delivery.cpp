// Delivery to a real SMTP server (aiosmtpd) on loopback, and failures with real causes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "messaging/messaging.h"
#include "messaging/smtp_delivery.h"
#include "tests/messaging/delivery_helpers.h"
#include "tests/messaging/messaging_test_files.h"
#include "tests/support/scripted_smtp_server.h"
#include "tests/support/smtp_server.h"
#include "tests/support/temp_home.h"

namespace {

using messaging_test::Delivery;
using messaging_test::MailFor;
using test_support::ScriptedSmtpServer;
using test_support::SmtpServer;
using test_support::SmtpServerOptions;
using Mode = SmtpServerOptions::Mode;

TEST(Delivery, ServerGetsTheSavedBytesAndEveryRecipientInTheEnvelope) {
    SmtpServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    auto message = MailFor({.port = server.Port()});
    ASSERT_TRUE(
        message->SetTo("\"Client, Main\" <client@client.example>; second@client.example").ok());
    ASSERT_TRUE(message->SetCC("copy@client.example").ok());
    ASSERT_TRUE(message->SetBCC("hidden@archive.example, second@client.example").ok());
    // A line holding a lone dot would end the SMTP DATA unless the sender escapes it. The summary
    // at 615 shows the server got the body back line for line.
    ASSERT_TRUE(message->SetTextBody("Line one\r\n.\r\n..two dots\r\nend").ok());

    messaging_test::TempFolder folder;
    auto stream = messaging::CreateStream();
    ASSERT_TRUE(stream->Open().ok());
    // The copy is saved with a charset set on the stream and still matches the delivered bytes
    // exactly.
    ASSERT_TRUE(stream->SetCharset("ISO-8859-1").ok());
    ASSERT_TRUE(message->GetDataSource().SaveToObject(*stream, "_Stream").ok());
    const std::string copy = folder.Join("copy.eml");
    ASSERT_TRUE(stream->SaveToFile(copy, messaging::kSaveCreateOverWrite).ok());

    messaging::Status sent = message->Send();
    ASSERT_TRUE(sent.ok()) << sent.description();
    auto mails = server.WaitForMessages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mail_from, "shop@shop.example");
    EXPECT_EQ(mails[0].rcpt_tos,
              (std::vector<std::string>{"client@client.example", "second@client.example",
                                        "copy@client.example", "hidden@archive.example"}));
    // The delivered data equals the saved copy, so Send transmits the same bytes as a save does.
    EXPECT_EQ(mails[0].data, messaging_test::ReadFile(copy));
    EXPECT_EQ(mails[0].data.find("hidden@archive.example"), std::string::npos);
    test_support::MessageSummary summary = test_support::CheckMessage(mails[0].path);
    EXPECT_EQ(summary["part:0:text"], "Line one\r\n.\r\n..two dots\r\nend\r\n");
    EXPECT_EQ(summary.count("header:bcc"), 0u);
}

// The reply is checked as a prefix of the description with rfind(reply, 0) == 0. An empty reply
// therefore passes with any description. 535 and 530 are SMTP's codes for credentials refused and
// authentication required.
TEST(Delivery, Authentication) {
    struct Case {
        const char* name;
        SmtpServerOptions server;
        Delivery delivery;
        bool sent;
        const char* reply;  // start of the failure description
    };
    const SmtpServerOptions auth{.auth_user = "shop", .auth_password = "s3cret"};
    const Case cases[] = {
        {"LOGIN or PLAIN accepted",
         auth,
         {.authenticate = 1, .user = "shop", .password = "s3cret"},
         true,
         ""},
        {"wrong password",
         auth,
         {.authenticate = 1, .user = "shop", .password = "wrong"},
         false,
         "535"},
        {"server refuses every AUTH",
         {.reject_auth = true},
         {.authenticate = 1, .user = "shop", .password = "s3cret"},
         false,
         "535"},
        {"no AUTH where the server wants one",
         auth,
         {.authenticate = 0, .user = "shop"},
         false,
         "530"},
        {"NTLM, which the server does not offer",
         auth,
         {.authenticate = 2, .user = "shop", .password = "s3cret"},
         false,
         "Login denied: the server does not offer AUTH NTLM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts its own server with that case's options.
        SmtpServer server(c.server);
        ASSERT_TRUE(server.Start()) << server.Error();
        Delivery delivery = c.delivery;
        delivery.port = server.Port();
        messaging::Status sent = MailFor(delivery)->Send();
        EXPECT_EQ(sent.ok(), c.sent) << sent.description();
        EXPECT_EQ(sent.description().rfind(c.reply, 0), 0u) << sent.description();
        if (c.sent) {
            auto mails = server.WaitForMessages(1);
            ASSERT_EQ(mails.size(), 1u);
            EXPECT_EQ(mails[0].auth_user, "shop");
        } else {
            // A failed login must leave the server without a message.
            EXPECT_TRUE(server.Messages().empty());
        }
    }
}

// SSL_CERT_FILE points at the test CA only inside this scope, so the server's test certificate
// verifies. ssl = 1 on a port other than 465 means STARTTLS, as
// TlsIsImplicitOnPort465AndStartTlsElsewhere shows.
TEST(Delivery, StartTlsWithATrustedCertificate) {
    const auto& certificates = test_support::TestCertificates();
    ASSERT_EQ(certificates.error, "");
    test_support::EnvironmentOverride trust({"SSL_CERT_FILE=" + certificates.ca_file});
    SmtpServer server({.mode = Mode::StartTls, .auth_user = "shop", .auth_password = "s3cret"});
    ASSERT_TRUE(server.Start()) << server.Error();
    auto message = MailFor(
        {.port = server.Port(), .ssl = 1, .authenticate = 1, .user = "shop", .password = "s3cret"});
    messaging::Status sent = message->Send();
    ASSERT_TRUE(sent.ok()) << sent.description();
    auto mails = server.WaitForMessages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ(mails[0].auth_user, "shop");
}

TEST(Delivery, ImplicitTls) {
    const auto& certificates = test_support::TestCertificates();
    ASSERT_EQ(certificates.error, "");
    test_support::EnvironmentOverride trust({"SSL_CERT_FILE=" + certificates.ca_file});
    SmtpServer server({.mode = Mode::ImplicitTls, .auth_user = "shop", .auth_password = "s3cret"});
    ASSERT_TRUE(server.Start()) << server.Error();
    // The server cannot listen on 465 here, so the settings that port 465 gives are used directly.
    messaging::SmtpSettings settings;
    // DeliverBySmtp is called with ready settings and a hand-written message, with no Message or
    // configuration object between them.
    settings.server = "127.0.0.1";
    settings.port = server.Port();
    settings.use_ssl = true;
    settings.implicit_tls = true;
    settings.authenticate = 1;
    settings.username = "shop";
    settings.password = "s3cret";
    settings.timeout_seconds = 10;
    messaging::Status sent = messaging::DeliverBySmtp(
        settings, "shop@shop.example", {"client@client.example"},
        "From: shop@shop.example\r\nTo: client@client.example\r\nSubject: TLS\r\n\r\nHi\r\n");
    ASSERT_TRUE(sent.ok()) << sent.description();
    auto mails = server.WaitForMessages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].tls);
}

TEST(Delivery, TlsIsImplicitOnPort465AndStartTlsElsewhere) {
    struct Case {
        int port;
        int ssl;
        const char* url;
        bool implicit_tls;
    };
    const Case cases[] = {
        {465, 1, "smtps://127.0.0.1:465", true},
        {587, 1, "smtp://127.0.0.1:587", false},
        {465, 0, "smtp://127.0.0.1:465", false},
        {25, 0, "smtp://127.0.0.1:25", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        messaging::SmtpSettings settings;
        auto configuration = messaging_test::ConfigurationFor({.port = c.port, .ssl = c.ssl});
        ASSERT_TRUE(messaging::SmtpSettingsFrom(*configuration, settings).ok());
        EXPECT_EQ(settings.implicit_tls, c.implicit_tls);
        EXPECT_EQ(messaging::SmtpUrl(settings), c.url);
    }
}

// With the test CA not trusted, the STARTTLS handshake must fail on the certificate before any
// message data is sent.
TEST(Delivery, UntrustedCertificateIsRefused) {
    test_support::EnvironmentOverride no_test_ca({"SSL_CERT_FILE"});
    SmtpServer server({.mode = Mode::StartTls});
    ASSERT_TRUE(server.Start()) << server.Error();
    messaging::Status sent = MailFor({.port = server.Port(), .ssl = 1})->Send();
    EXPECT_FALSE(sent.ok());
    EXPECT_NE(sent.description().find("certificate"), std::string::npos) << sent.description();
    EXPECT_TRUE(server.Messages().empty());
}

// The default server offers no STARTTLS. With ssl = 1 delivery stops and names STARTTLS instead of
// going on in clear text.
TEST(Delivery, StartTlsRequiredButNotOffered) {
    SmtpServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    messaging::Status sent = MailFor({.port = server.Port(), .ssl = 1})->Send();
    EXPECT_FALSE(sent.ok());
    EXPECT_NE(sent.description().find("STARTTLS"), std::string::npos) << sent.description();
    EXPECT_TRUE(server.Messages().empty());
}

// The socket reserves a free loopback port and closing it frees the port again, so the connection
// attempt finds nothing listening.
TEST(Delivery, ClosedPort) {
    messaging_test::LoopbackSocket unused(false);
    const int port = unused.Port();
    unused.Close();
    messaging::Status sent = MailFor({.port = port})->Send();
    EXPECT_FALSE(sent.ok());
    EXPECT_NE(sent.description().find("connect"), std::string::npos) << sent.description();
}

// A server that answers no more, or only by the byte, costs one time-out: the connection is
// given up at once, never held for a QUIT that would wait a second one.
TEST(Delivery, ASilentServerCostsOneTimeOut) {
    // Two seconds per wait. The limit at 813 is 2 * 1000 * 7 / 4 = 3500 ms, under the 4000 ms that
    // two time-outs would take.
    constexpr int kTimeout = 2;
    struct Case {
        const char* name;
        std::function<int(std::unique_ptr<SmtpServer>&, std::unique_ptr<ScriptedSmtpServer>&)>
            start;
        const char* description;
    };
    // Both factories return a starter that creates its kind of server in the matching pointer and
    // returns its port, leaving the other pointer null.
    auto real = [](SmtpServerOptions options) {
        return
            [options](std::unique_ptr<SmtpServer>& server, std::unique_ptr<ScriptedSmtpServer>&) {
                server = std::make_unique<SmtpServer>(options);
                EXPECT_TRUE(server->Start()) << server->Error();
                return server->Port();
            };
    };
    auto scripted = [](std::vector<std::string> options) {
        return
            [options](std::unique_ptr<SmtpServer>&, std::unique_ptr<ScriptedSmtpServer>& server) {
                server = std::make_unique<ScriptedSmtpServer>(options);
                EXPECT_TRUE(server->Start()) << server->Error();
                return server->Port();
            };
    };
    // A server that stops answering and one that sends its reply a byte at a time must both end at
    // the same step, in the same time-out. So the time-out counts for the whole reply, not for
    // each byte.
    const Case cases[] = {
        {"silent after MAIL", real({.silent_after = "mail"}),
         "The server did not answer MAIL FROM within 2 seconds"},
        {"silent after the data", real({.silent_after = "data"}),
         "The server did not confirm the message data within 2 seconds"},
        {"MAIL answered by the byte", scripted({"--trickle-at", "MAIL"}),
         "The server did not answer MAIL FROM within 2 seconds"},
        {"the data answered by the byte", scripted({"--trickle-at", "END"}),
         "The server did not confirm the message data within 2 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each server lives through its Send and stops at the end of
        // the case.
        std::unique_ptr<SmtpServer> real_server;
        std::unique_ptr<ScriptedSmtpServer> scripted_server;
        const int port = c.start(real_server, scripted_server);
        // Timing starts after the server is running, so only the delivery is measured.
        const auto start = std::chrono::steady_clock::now();
        messaging::Status sent = MailFor({.port = port, .timeout = kTimeout})->Send();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(sent.ok());
        EXPECT_EQ(sent.description(), c.description);
        // Two time-outs would take 4 s; the margin allows for a slow machine.
        EXPECT_LT(took, std::chrono::milliseconds(kTimeout * 1000 * 7 / 4));
    }
}

// Failures are told by what happened at which step, with the server's own reply where it gave
// one, not by the transfer library's inner workings ("response reading failed (errno: 115)").
TEST(Delivery, FailuresSayWhatHappenedAndWhere) {
    struct Case {
        const char* name;
        // The empty script selects aiosmtpd; a non-empty script is passed as arguments to the
        // scripted server.
        std::vector<std::string> script;  // empty: aiosmtpd dropping the connection in DATA
        Delivery delivery;
        const char* description;
    };
    // Used for the endless-auth case, whose server keeps answering the login with 334 challenges.
    // The description quotes the last reply it gave.
    const Delivery login{.authenticate = 1, .user = "shop", .password = "s3cret"};
    const Case cases[] = {
        {"dropped in DATA", {}, {}, "The server closed the connection during DATA"},
        {"closed at once",
         {"--close-at", "greeting"},
         {},
         "The server closed the connection before its greeting"},
        {"closed at EHLO",
         {"--close-at", "EHLO"},
         {},
         "The server closed the connection during EHLO"},
        {"closed at MAIL",
         {"--close-at", "MAIL"},
         {},
         "The server closed the connection during MAIL FROM"},
        {"closed at RCPT",
         {"--close-at", "RCPT"},
         {},
         "The server closed the connection during RCPT TO"},
        {"closed at the end of the data",
         {"--close-at", "END"},
         {},
         "The server closed the connection during DATA"},
        {"login challenged without end",
         {"--endless-auth"},
         login,
         "The server never accepted the login (its last reply: 334 UGFzc3dvcmQ6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Delivery delivery = c.delivery;
        std::unique_ptr<SmtpServer> real_server;
        std::unique_ptr<ScriptedSmtpServer> scripted_server;
        // The port in each case's Delivery is filled in here, after the chosen server has started.
        if (c.script.empty()) {
            real_server = std::make_unique<SmtpServer>(SmtpServerOptions{.drop_in_data = true});
            ASSERT_TRUE(real_server->Start()) << real_server->Error();
            delivery.port = real_server->Port();
        } else {
            scripted_server = std::make_unique<ScriptedSmtpServer>(c.script);
            ASSERT_TRUE(scripted_server->Start()) << scripted_server->Error();
            delivery.port = scripted_server->Port();
        }
        messaging::Status sent = MailFor(delivery)->Send();
        EXPECT_FALSE(sent.ok());
        EXPECT_EQ(sent.description(), c.description);
    }

    // With a time-out of 1 the description says "1 second", singular, while 2 gives "2 seconds" in
    // ASilentServerCostsOneTimeOut.
    messaging_test::LoopbackSocket silent(true);  // accepts, never greets
    messaging::Status sent = MailFor({.port = silent.Port(), .timeout = 1})->Send();
    EXPECT_EQ(sent.description(), "The server sent no greeting within 1 second");
}

// Each case spoils one thing in an otherwise deliverable message and expects its exact
// description.
TEST(Delivery, MessagesThatCannotBeSent) {
    struct Case {
        const char* name;
        void (*spoil)(messaging::Message&);
        const char* description;
    };
    const Case cases[] = {
        {"no recipients", [](messaging::Message& m) { (void)m.SetTo(""); },
         "The message has no recipients (To, CC or BCC)"},
        {"no sender", [](messaging::Message& m) { (void)m.SetFrom(""); },
         "The message has no sender (From) address"},
        {"no configuration", [](messaging::Message& m) { m.SetConfiguration(nullptr); },
         "The message has no configuration"},
        {"no server",
         [](messaging::Message& m) {
             (void)m.GetConfiguration()->GetFields().SetItem(messaging::config::smtpserver, "");
             (void)m.GetConfiguration()->GetFields().Update();
         },
         "No SMTP server is configured"},
        {"server name with a path",
         [](messaging::Message& m) {
             (void)m.GetConfiguration()->GetFields().SetItem(messaging::config::smtpserver, "a/b");
             (void)m.GetConfiguration()->GetFields().Update();
         },
         "The SMTP server name is not valid: a/b"},
        {"authentication type 5",
         [](messaging::Message& m) {
             (void)m.GetConfiguration()->GetFields().SetItem(messaging::config::smtpauthenticate,
                                                             5);
             (void)m.GetConfiguration()->GetFields().Update();
         },
         "The SMTP authentication type is not valid: 5"},
    };
    SmtpServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = MailFor({.port = server.Port()});
        c.spoil(*message);
        messaging::Status sent = message->Send();
        EXPECT_FALSE(sent.ok());
        EXPECT_EQ(sent.description(), c.description);
    }
    EXPECT_TRUE(server.Messages().empty());
}

}  // namespace
