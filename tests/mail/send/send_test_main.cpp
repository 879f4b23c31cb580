// main() of the tests that load the real libkestrom.so into their own process.
//
// The library loads its settings when the process starts (before main) and stores them when it
// ends, so the tests must never run against the user's own home. main() therefore runs the test
// program again as a child whose HOME and XDG_CONFIG_HOME point into a fresh temporary folder,
// waits for it, removes the folder and exits with the child's status. The child runs the tests,
// trusting the test servers' certificate authority.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/smtp_server.h"

namespace {

constexpr char kChildMark[] = "KESTROM_SEND_TEST_CHILD";

int RunInPrivateHome(char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/send-home-XXXXXX";
    if (!::mkdtemp(pattern.data())) return 2;
    const std::string home = pattern;
    const std::string config = home + "/.config";
    std::filesystem::create_directories(config);

    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv(kChildMark, "1", 1);
        ::unsetenv("ANSI_CODEPAGE");
        ::execv("/proc/self/exe", argv);
        ::_exit(127);
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0) {
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    if (child < 0) return 2;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv(kChildMark)) return RunInPrivateHome(argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The messaging component reads SSL_CERT_FILE when it connects; set it once, before any
    // worker thread exists, so the TLS test servers' certificates are trusted.
    const auto& certificates = test_support::TestCertificates();
    if (!certificates.ca_file.empty()) ::setenv("SSL_CERT_FILE", certificates.ca_file.c_str(), 1);
    return RUN_ALL_TESTS();
}
