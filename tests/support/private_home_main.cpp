// main() of the test programs that load the real libkestrom.so into their own process
// (test_program ... PRIVATE_HOME).
//
// The library loads its settings when the process starts (before main) and stores them when it
// ends, so such a program must never run against the user's own home. main() therefore runs the
// program again as a child with the environment of a fresh TempHome (as every test gives the
// programs it starts), waits for it, removes the home and exits with the child's status. The
// child runs the tests with the standard output and error of the parent, trusting the test
// servers' certificate authority.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/smtp_server.h"
#include "tests/support/temp_home.h"

namespace {

constexpr char kChildMark[] = "KESTROM_PRIVATE_HOME_CHILD";

int RunInPrivateHome(char** argv) {
    const test_support::TempHome home;
    std::vector<std::string> environment = home.Environment();
    environment.push_back(std::string(kChildMark) + "=1");
    environment.push_back("ANSI_CODEPAGE");
    const pid_t child = ::fork();
    if (child == 0) {
        const test_support::EnvironmentOverride in_home(environment);
        ::execv("/proc/self/exe", argv);
        ::_exit(127);
    }
    if (child < 0) return 2;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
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
