// A real POP3 server on loopback for tests: Dovecot (packages dovecot-core, dovecot-pop3d) with a
// configuration of its own in a temporary folder.
//
//   test_support::DovecotServer server({{"alice", "secret"}});   // users and passwords
//   ASSERT_TRUE(server.AddMessage("alice", "Subject: hi\r\n\r\nbody\r\n"));
//   ASSERT_TRUE(server.Start()) << server.Error();   // waits at most 10 s until it listens
//   ... connect to server.Address() ("127.0.0.1:<port>") ...
//   server.MessageCount("alice")                      // messages in the mailbox on disk
//
// Messages are numbered in the order they were added (also when added while the server runs).
// The server runs as root with mail_uid nobody, without login delays and on a port the system
// picked free. It is stopped (its whole process group killed) when the object is destroyed, and
// also when the test process dies: a small watchdog process kills it then.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "temp_home.h"

namespace test_support {

class DovecotServer {
public:
    using Users = std::vector<std::pair<std::string, std::string>>;

    explicit DovecotServer(Users users = {{"alice", "secret"}});
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    bool Start();
    void Stop();

    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    const std::string& Error() const { return error_; }
    // The server's log (its standard error).
    std::string Log() const;

    // Puts a message into the user's mailbox as it would be delivered; line ends may be LF or
    // CR LF. False when it could not be written.
    bool AddMessage(const std::string& user, std::string_view message);
    // The number of messages in the user's mailbox on disk.
    size_t MessageCount(const std::string& user) const;

private:
    std::string MailFolder(const std::string& user) const;

    Users users_;
    TempFolder folder_{"dovecot"};
    std::string error_;
    pid_t pid_ = -1;
    pid_t watchdog_ = -1;
    int port_ = 0;
    int added_ = 0;
};

}  // namespace test_support
