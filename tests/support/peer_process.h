// A loopback server that a Python script of tests/peers runs (Debian's /usr/bin/python3) in a
// child process: started with "--ready-file <file>" added to its arguments, ready once the script
// has written its port into that file (tests/peers/loopback_peer.py), stopped when the object is
// destroyed. The script keeps its files in Folder(), a temporary folder of its own, made anew by
// each start.
//
//   test_support::PeerProcess peer("http_picture_server.py");
//   ASSERT_TRUE(peer.Start({"--mode", "drip"})) << peer.Error();  // at most 10 s
//   ... connect to 127.0.0.1, port peer.Port() ...
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "temp_home.h"

namespace test_support {

class PeerProcess {
public:
    explicit PeerProcess(std::string script) : script_(std::move(script)) {}
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts the script with `arguments`, in each of which "{folder}" stands for Folder(); false
    // (see Error()) when it did not get ready. A running peer is left as it is.
    bool Start(std::vector<std::string> arguments);
    // SIGTERM, then SIGKILL after 2 s; also done by the destructor.
    void Stop();
    int Port() const { return port_; }
    const std::string& Error() const { return error_; }
    // Empty before Start().
    const std::string& Folder() const;

private:
    std::string script_;
    std::optional<TempFolder> folder_;
    std::string error_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace test_support
