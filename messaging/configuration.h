// The configuration object: how a message is delivered.
//
// Fields, all committed by GetFields().Update() and read when the message is sent:
//   smtpserver            text    host name or IP address of the SMTP server (required to send)
//   smtpserverport        number  TCP port, 25 when missing
//   smtpusessl            number  1: TLS (port 465: TLS from the first byte; any other port:
//                                 STARTTLS, which the server must then offer); 0: none
//   smtpauthenticate      number  0: no AUTH; 1: LOGIN or PLAIN; 2: NTLM; both with sendusername
//                                 and sendpassword, and only when sendusername is not empty
//   sendusername          text
//   sendpassword          text
//   smtpconnectiontimeout number  seconds allowed to connect and for each stalled wait on the
//                                 server; 30 when missing or not positive
//   sendusing             number  2: through the SMTP server above, the only way supported
//   urlproxyserver        text    "host:port" of the HTTP proxy for "http:" body parts
//   urlproxybypass        text    "<local>": host names without a dot are fetched directly
//   urlgetlatestversion   number  1: ask every cache on the way for a fresh copy
// Setting an unknown name, or a number field to a text or the reverse, is refused. Values are
// checked when the message is sent, so that a bad one is reported with the send failure.
#pragma once

#include <cstdint>

#include "messaging/fields.h"

namespace messaging {

namespace config {
inline constexpr char smtpserver[] = "smtpserver";
inline constexpr char smtpserverport[] = "smtpserverport";
inline constexpr char smtpusessl[] = "smtpusessl";
inline constexpr char smtpauthenticate[] = "smtpauthenticate";
inline constexpr char sendusername[] = "sendusername";
inline constexpr char sendpassword[] = "sendpassword";
inline constexpr char smtpconnectiontimeout[] = "smtpconnectiontimeout";
inline constexpr char sendusing[] = "sendusing";
inline constexpr char urlproxyserver[] = "urlproxyserver";
inline constexpr char urlproxybypass[] = "urlproxybypass";
inline constexpr char urlgetlatestversion[] = "urlgetlatestversion";
}  // namespace config

// The source LOAD understands: the defaults (every field unset).
inline constexpr std::int32_t kConfigurationDefaults = -1;

class Configuration {
public:
    Configuration();

    // LOAD: forgets every field. Only the defaults (-1) can be loaded.
    Status Load(std::int32_t source);
    Fields& GetFields() { return fields_; }
    const Fields& GetFields() const { return fields_; }

private:
    Fields fields_;
};

}  // namespace messaging
