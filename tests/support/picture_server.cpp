/*
 * Starts the HTTP picture server script in the chosen mode, waits until it writes its port into a
 * ready file in a fresh temporary folder, and builds request URLs on that port. The destructor
 * kills and reaps the child if one is recorded.
 */
#include "picture_server.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "child_process.h"

namespace test_support {

PictureServer::~PictureServer() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool PictureServer::Start() {
  if (pid_ > 0) return true;
  try {
    folder_.emplace("picture-server");
  } catch (const std::exception&) {
    error_ = "could not make a temporary folder";
    return false;
  }
  const std::string ready = folder_->Join("ready");
  const std::string log = folder_->Join("server.log");
  // Drip, Flood and Huge map to the script's --mode values "drip", "flood" and "huge".
  const char* mode = mode_ == Mode::Drip ? "drip" : mode_ == Mode::Flood ? "flood" : "huge";
  pid_ = StartChild({"/usr/bin/python3", TEST_SOURCE_DIR "/peers/http_picture_server.py",
                     "--mode", mode, "--ready-file", ready},
                    log);
  if (pid_ < 0) {
    error_ = "could not start /usr/bin/python3";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string port = ReadFile(ready).value_or("");
    // Any text in the ready file counts as ready; atoi reads its leading port number.
    if (!port.empty()) {
      port_ = std::atoi(port.c_str());
      return true;
    }
    // The script ended early and was reaped, so pid_ is cleared and the destructor leaves it
    // alone.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "the picture server ended: " + ReadFile(log).value_or("");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  error_ = "the picture server did not get ready within 10 s: " + ReadFile(log).value_or("");
  // pid_ still holds the child here, so the destructor kills it.
  return false;
}

std::string PictureServer::Url(const std::string& name) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
}

}  // namespace test_support
