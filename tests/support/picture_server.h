// A loopback HTTP server whose pictures never arrive well: tests/peers/http_picture_server.py
// (Debian's /usr/bin/python3) in a child process on 127.0.0.1, stopped when destroyed.
//
//   test_support::PictureServer drip(test_support::PictureServer::Mode::Drip);
//   ASSERT_TRUE(drip.Start()) << drip.Error();   // waits at most 10 s for readiness
//   ... fetch drip.Url("logo.png") ...
//
// Drip: one byte every half second of a declared 100000; Flood: blocks without end and without
// a declared length; Huge: a declared length of 4 GiB, then blocks without end.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "temp_home.h"

namespace test_support {

class PictureServer {
 public:
  enum class Mode { Drip, Flood, Huge };
  explicit PictureServer(Mode mode) : mode_(mode) {}
  ~PictureServer();
  PictureServer(const PictureServer&) = delete;
  PictureServer& operator=(const PictureServer&) = delete;

  bool Start();
  int Port() const { return port_; }
  const std::string& Error() const { return error_; }
  // "http://127.0.0.1:<port>/<name>"
  std::string Url(const std::string& name) const;

 private:
  Mode mode_;
  std::optional<TempFolder> folder_;
  std::string error_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace test_support
