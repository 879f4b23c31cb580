// Messages configured for a loopback SMTP server, and listeners that give real failures
// (tests/support/loopback_socket.h).
#pragma once

#include <memory>
#include <string>

#include "messaging/messaging.h"
#include "tests/support/loopback_socket.h"

namespace messaging_test {

// Settings of one loopback delivery; ConfigurationFor copies each of them into the SMTP fields.
struct Delivery {
    int port = 0;
    int ssl = 0;
    int authenticate = 0;
    std::string user{};
    std::string password{};
    int timeout = 10;
};

inline std::shared_ptr<messaging::Configuration> ConfigurationFor(const Delivery& d) {
    namespace config = messaging::config;
    auto configuration = messaging::CreateConfiguration();
    if (!configuration) return nullptr;
    (void)configuration->Load(messaging::kConfigurationDefaults);
    messaging::Fields& f = configuration->GetFields();
    (void)f.SetItem(config::smtpconnectiontimeout, d.timeout);
    (void)f.SetItem(config::smtpauthenticate, d.authenticate);
    (void)f.SetItem(config::smtpserver, "127.0.0.1");
    (void)f.SetItem(config::smtpserverport, d.port);
    (void)f.SetItem(config::sendusing, 2);
    (void)f.SetItem(config::smtpusessl, d.ssl);
    if (!d.user.empty()) {
        (void)f.SetItem(config::sendusername, d.user);
        (void)f.SetItem(config::sendpassword, d.password);
    }
    (void)f.Update();
    return configuration;
}

// A message from shop@shop.example to client@client.example, set up for the delivery.
inline std::shared_ptr<messaging::Message> MailFor(const Delivery& d) {
    auto message = messaging::CreateMessage();
    if (!message) return nullptr;
    // If ConfigurationFor fails, the message is given a null configuration.
    message->SetConfiguration(ConfigurationFor(d));
    (void)message->SetFrom("Shop <shop@shop.example>");
    (void)message->SetTo("client@client.example");
    (void)message->SetSubject("Invoice");
    (void)message->SetTextBody("Please find the invoice.");
    return message;
}

using test_support::LoopbackSocket;

}  // namespace messaging_test
