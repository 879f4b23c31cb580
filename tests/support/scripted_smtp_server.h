// A loopback SMTP server with replies no real server gives (tests/peers/scripted_smtp_server.py):
// a final reply that trickles in, an AUTH LOGIN that never ends, a connection closed at a chosen
// step. For everything a real server can do, use SmtpServer (smtp_server.h).
//
//   test_support::ScriptedSmtpServer server({"--trickle-at", "END"});
//   ASSERT_TRUE(server.Start()) << server.Error();   // waits at most 10 s for readiness
//   ... send to 127.0.0.1, port server.Port() ...
//   server.Commands()   // the lines it received, the message data left out
#pragma once

#include <string>
#include <vector>

#include "peer_process.h"

namespace test_support {

class ScriptedSmtpServer {
public:
    // The script's options: --close-at STEP, --trickle-at STEP, --endless-auth (see the script).
    explicit ScriptedSmtpServer(std::vector<std::string> options) : options_(std::move(options)) {}

    bool Start() {
        std::vector<std::string> arguments = {"--log", "{folder}/commands.txt"};
        arguments.insert(arguments.end(), options_.begin(), options_.end());
        return peer_.Start(arguments);
    }
    int Port() const { return peer_.Port(); }
    const std::string& Error() const { return peer_.Error(); }
    std::vector<std::string> Commands() const;

private:
    std::vector<std::string> options_;
    PeerProcess peer_{"scripted_smtp_server.py"};
};

}  // namespace test_support
