// Delivery of one composed message over one SMTP connection (libcurl).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "messaging/configuration.h"
#include "messaging/status.h"

namespace messaging {

struct SmtpSettings {
    std::string server;
    std::int32_t port = 25;
    bool use_ssl = false;           // STARTTLS required, unless implicit_tls
    bool implicit_tls = false;      // TLS from the first byte: use_ssl on port 465
    std::int32_t authenticate = 0;  // 0 none, 1 LOGIN or PLAIN, 2 NTLM
    std::string username;           // AUTH only when not empty
    std::string password;
    std::int32_t timeout_seconds = 30;
};

// Reads and checks the delivery fields of a configuration.
Status SmtpSettingsFrom(const Configuration& configuration, SmtpSettings& settings);

// The URL libcurl connects to: "smtps://host:port" for implicit TLS, else "smtp://host:port"
// (an IPv6 address in brackets).
std::string SmtpUrl(const SmtpSettings& settings);

Status DeliverBySmtp(const SmtpSettings& settings, const std::string& sender,
                     const std::vector<std::string>& recipients, const std::string& data);

}  // namespace messaging
