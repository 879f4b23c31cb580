// Helpers of the POP3 session tests: a login for a loopback server and a network check that
// always or never finds a network.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/pop3_client.h"
#include "mail/mailbox/pop3_session.h"

namespace pop3_test {

inline std::optional<kestrom::Pop3Login> Login(const std::string& server,
                                               const std::string& user = "alice",
                                               const std::string& password = "secret") {
    return kestrom::Pop3Login{server, user, password};
}

inline uint32_t Network() {
    return 1;
}
inline uint32_t NoNetwork() {
    return 0;
}

inline std::vector<std::string> Texts(const kestrom::LineStore& store) {
    std::vector<std::string> texts;
    for (const std::string_view line : store) texts.emplace_back(line);
    return texts;
}

}  // namespace pop3_test
