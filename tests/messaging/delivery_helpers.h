// Messages configured for a loopback SMTP server, and listeners that give real failures.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "messaging/messaging.h"

namespace messaging_test {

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
  message->SetConfiguration(ConfigurationFor(d));
  (void)message->SetFrom("Shop <shop@shop.example>");
  (void)message->SetTo("client@client.example");
  (void)message->SetSubject("Invoice");
  (void)message->SetTextBody("Please find the invoice.");
  return message;
}

// A loopback TCP socket; with listen() it accepts connections into its backlog but never reads
// or writes: a server that stays silent.
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (listening) ::listen(fd_, 8);
  }
  ~LoopbackSocket() { Close(); }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  int Port() const { return port_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace messaging_test
