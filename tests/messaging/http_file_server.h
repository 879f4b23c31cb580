// A loopback HTTP server for the messaging tests: Python's http.server (Debian's /usr/bin/python3)
// serving one folder. It also answers a proxy's absolute-form request "GET http://host:port/a"
// from the file "<folder>/http:/host:port/a", which is how a test tells a proxied fetch from a
// direct one; its request log (Log(), kept beside the folder until the server is destroyed) shows
// each request line.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/messaging/messaging_test_files.h"
#include "tests/support/child_process.h"

namespace messaging_test {

class HttpFileServer {
public:
    explicit HttpFileServer(std::string folder) : folder_(std::move(folder)) {}
    ~HttpFileServer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (!log_path_.empty()) unlink(log_path_.c_str());
    }
    HttpFileServer(const HttpFileServer&) = delete;
    HttpFileServer& operator=(const HttpFileServer&) = delete;

    // Starts the server and waits at most 10 s until it says which port it listens on.
    bool Start() {
        log_path_ = folder_ + ".log";
        pid_ = test_support::StartChild({"/usr/bin/python3", "-u", "-m", "http.server", "0",
                                         "--bind", "127.0.0.1", "--directory", folder_},
                                        log_path_);
        if (pid_ < 0) return false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string log = Log();
            std::size_t at = log.find(" port ");
            if (at != std::string::npos) {
                port_ = std::atoi(log.c_str() + at + 6);
                if (port_ > 0) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    int Port() const { return port_; }
    std::string Log() const { return ReadFile(log_path_).value_or(""); }

private:
    std::string folder_;
    std::string log_path_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace messaging_test
