// A loopback HTTP server whose pictures never arrive well (tests/peers/http_picture_server.py).
//
//   test_support::PictureServer drip(test_support::PictureServer::Mode::Drip);
//   ASSERT_TRUE(drip.Start()) << drip.Error();   // waits at most 10 s for readiness
//   ... fetch drip.Url("logo.png") ...
//
// Drip: one byte every half second of a declared 100000; Flood: blocks without end and without
// a declared length; Huge: a declared length of 4 GiB, then blocks without end.
#pragma once

#include <string>

#include "peer_process.h"

namespace test_support {

class PictureServer {
public:
    enum class Mode { Drip, Flood, Huge };
    explicit PictureServer(Mode mode) : mode_(mode) {}

    bool Start() {
        return peer_.Start({"--mode", mode_ == Mode::Drip    ? "drip"
                                      : mode_ == Mode::Flood ? "flood"
                                                             : "huge"});
    }
    const std::string& Error() const { return peer_.Error(); }
    // "http://127.0.0.1:<port>/<name>"
    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(peer_.Port()) + "/" + name;
    }

private:
    Mode mode_;
    PeerProcess peer_{"http_picture_server.py"};
};

}  // namespace test_support
