/*
 * Runs a Python script from the tests' peers folder as a child process and waits until it reports
 * its port. Each Start makes a new temporary folder, substitutes it into the arguments and passes
 * a ready file in it. The script's output goes to a log in that folder, which is quoted in Error()
 * on failure. Stop escalates from SIGTERM to SIGKILL and is also run by the destructor.
 */
#include "peer_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "child_process.h"

namespace test_support {

namespace {

// Waits for the child at most timeout_ms; true when it ended (and was reaped).
bool WaitForExit(pid_t pid, int timeout_ms) {
    // Polls every 5 ms. ECHILD counts as ended, since there is nothing left to wait for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

PeerProcess::~PeerProcess() {
    Stop();
}

void PeerProcess::Stop() {
    // Nothing to do when no child is recorded, so repeated calls are harmless.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!WaitForExit(pid_, 2000)) {
        kill(pid_, SIGKILL);
        WaitForExit(pid_, 5000);
    }
    pid_ = -1;
}

const std::string& PeerProcess::Folder() const {
    // A static empty string lets a reference be returned before any Start.
    static const std::string none;
    return folder_ ? folder_->Path() : none;
}

bool PeerProcess::Start(std::vector<std::string> arguments) {
    if (pid_ > 0) return true;
    try {
        // Replaces any folder from an earlier start.
        folder_.emplace("peer");
    } catch (const std::exception&) {
        error_ = "could not make a temporary folder";
        return false;
    }
    for (std::string& argument : arguments) {
        const size_t at = argument.find("{folder}");
        // Only the first "{folder}" of each argument is replaced; 8 is its length. For example,
        // "--out={folder}/x" becomes "--out=<path>/x".
        if (at != std::string::npos) argument.replace(at, 8, folder_->Path());
    }
    const std::string ready = folder_->Join("ready");
    const std::string log = folder_->Join("peer.log");
    std::vector<std::string> argv = {"/usr/bin/python3", TEST_SOURCE_DIR "/peers/" + script_,
                                     "--ready-file", ready};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_ = StartChild(argv, log);
    if (pid_ < 0) {
        error_ = "could not start /usr/bin/python3";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string port = ReadFile(ready).value_or("");
        // Any text in the ready file counts as ready, and atoi takes its leading number, so
        // "40123\n" gives 40123.
        if (!port.empty()) {
            port_ = std::atoi(port.c_str());
            return true;
        }
        // The script ended before getting ready. It has been reaped here, so pid_ is cleared and
        // Stop will not signal it.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = script_ + " ended: " + ReadFile(log).value_or("");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error_ = script_ + " did not get ready within 10 s: " + ReadFile(log).value_or("");
    // A script still running after 10 s is stopped before reporting failure.
    Stop();
    return false;
}

}  // namespace test_support
