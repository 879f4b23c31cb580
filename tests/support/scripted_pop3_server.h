// A scripted POP3 server on loopback, only for replies a real server never gives (a lower-case
// "+ok", a "-ERR" greeting, silence, a connection closed in the middle of a message, overlong
// lines). It listens on 127.0.0.1 at a port the system picks and runs `script` on a thread of
// its own for each connection it accepts, one after the other; it records every line the client
// sent.
//
//   test_support::ScriptedPop3Server server([](test_support::Pop3Script& s) {
//       s.Send("+OK ready\r\n");
//       if (s.Expect("USER alice")) s.Send("+ok\r\n");   // Expect waits at most 15 s
//   });
//   ... connect to server.Address() ...
//   server.Received()   // {"USER alice", ...}, the lines without CR LF
//
// Every wait of a script is bounded; the destructor closes the listener and the connection and
// joins the thread, so a script blocked in a wait ends at once.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test_support {

class Pop3Script {
public:
    // Sends raw bytes; false when the client has gone.
    bool Send(std::string_view bytes);
    // The next line from the client (CR LF removed), or nothing when none came within
    // `timeout_ms` or the client closed the connection.
    bool NextLine(std::string* line, int timeout_ms = 15000);
    // NextLine, true when the line is exactly `line`.
    bool Expect(std::string_view line, int timeout_ms = 15000);
    // Waits until the client closes the connection (at most timeout_ms).
    void WaitForClose(int timeout_ms = 15000);
    // Sends nothing for `ms` (a stalled server); false when the server is being stopped.
    bool Pause(int ms);

private:
    friend class ScriptedPop3Server;
    Pop3Script(int fd, class ScriptedPop3Server& server) : fd_(fd), server_(server) {}
    int fd_;
    ScriptedPop3Server& server_;
    std::string pending_;
};

class ScriptedPop3Server {
public:
    using Script = std::function<void(Pop3Script&)>;
    // port 0: one the system picks. Port() is 0 when the port could not be had.
    explicit ScriptedPop3Server(Script script, int port = 0);
    ~ScriptedPop3Server();
    ScriptedPop3Server(const ScriptedPop3Server&) = delete;
    ScriptedPop3Server& operator=(const ScriptedPop3Server&) = delete;

    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Every line received so far, over all connections.
    std::vector<std::string> Received() const;
    // The number of connections whose script has ended.
    int FinishedConnections() const { return finished_.load(); }

private:
    friend class Pop3Script;
    void Run();
    void Record(std::string line);

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> finished_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    std::thread thread_;
};

}  // namespace test_support
