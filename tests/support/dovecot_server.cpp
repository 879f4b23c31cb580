/*
 * Runs a real Dovecot POP3 server for tests out of the object's own temporary folder. Start writes
 * a password file and a configuration with a port chosen on the spot, starts Dovecot in its own
 * session together with a shell watchdog, and polls until the port accepts connections. AddMessage
 * and MessageCount work on the maildir files directly, before or during a run. Stop, also run by
 * the destructor, kills the server's process group and the watchdog and reaps both; pid_ and
 * watchdog_ hold -1 whenever there is nothing to stop.
 */
#include "dovecot_server.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "child_process.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kDovecot = "/usr/sbin/dovecot";

// Binding to port 0 lets the system pick a free loopback port, which getsockname reads back. The
// socket is closed again before Dovecot binds that port, and 0 means no port was found.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// Used as the readiness probe: true once a TCP connect to the port succeeds.
bool Listening(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// Mail processes run as nobody:nogroup; everything they touch must belong to them.
void GiveToMailUser(const fs::path& path) {
    const passwd* user = getpwnam("nobody");
    const group* group = getgrnam("nogroup");
    // Without those accounts nothing is changed. If the top path cannot be chowned, the entries
    // below it are not tried either.
    if (!user || !group) return;
    if (chown(path.c_str(), user->pw_uid, group->gr_gid) != 0) return;
    std::error_code error;
    if (fs::is_directory(path, error)) {
        for (const auto& entry : fs::recursive_directory_iterator(path, error)) {
            (void)!chown(entry.path().c_str(), user->pw_uid, group->gr_gid);
        }
    }
}

void Reap(pid_t pid) {
    // Polls at most 500 times, 10 ms apart, so about 5 s. ECHILD means the pid is no longer a
    // child to wait for, for instance because it was already reaped.
    for (int i = 0; i < 500; ++i) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

DovecotServer::DovecotServer(Users users) : users_(std::move(users)) {}

DovecotServer::~DovecotServer() {
    Stop();
}

std::string DovecotServer::MailFolder(const std::string& user) const {
    // The same folder the configuration's mail_location and home point to through %u.
    return folder_.Join("mail/" + user);
}

std::string DovecotServer::Log() const {
    return ReadFile(folder_.Join("server.log")).value_or("");
}

bool DovecotServer::AddMessage(const std::string& user, std::string_view message) {
    const fs::path folder = MailFolder(user);
    std::error_code error;
    for (const char* part : {"new", "cur", "tmp"}) fs::create_directories(folder / part, error);
    // Maildir numbers messages in file-name order; the name holds no ",W=" (taken as a size).
    char name[64];
    // The zero-padded counter makes name order match the order of adding. The third message, for
    // example, becomes "0000000003.test.loopback".
    ++added_;
    std::snprintf(name, sizeof name, "%010d.test.loopback", added_);
    // Writing into tmp and renaming into new follows maildir delivery, so a running server sees
    // the file only once it is complete.
    const fs::path temporary = folder / "tmp" / name;
    if (!WriteFile(temporary.string(), message)) return false;
    fs::rename(temporary, folder / "new" / name, error);
    if (error) return false;
    // Each new file belongs to the test's user, so the whole mail tree is handed to the mail user
    // again after every message.
    GiveToMailUser(folder_.Join("mail"));
    return true;
}

size_t DovecotServer::MessageCount(const std::string& user) const {
    size_t count = 0;
    std::error_code error;
    for (const char* part : {"new", "cur"}) {
        // With the error_code overload, a missing folder ends the loop instead of throwing, so an
        // unknown user counts 0.
        for (const auto& entry : fs::directory_iterator(fs::path(MailFolder(user)) / part, error)) {
            if (entry.is_regular_file()) ++count;
        }
    }
    return count;
}

bool DovecotServer::Start() {
    // A running server is left as it is and counts as started.
    if (pid_ > 0) return true;
    if (access(kDovecot, X_OK) != 0) {
        error_ = "Dovecot is not installed (scripts/install-deps.sh installs it)";
        return false;
    }
    // The port has to be known before the configuration is written, because the listener and
    // instance_name both contain it.
    port_ = FreePort();
    if (port_ == 0) {
        error_ = "no free port";
        return false;
    }
    const std::string root = folder_.Path();
    std::error_code error;
    // Dovecot's own processes run as other users and must reach their folders through this one.
    fs::permissions(root, fs::perms(0755), error);
    fs::remove_all(root + "/run", error);  // a stale run folder makes greetings take 5 s
    for (const char* part : {"run", "state", "mail"})
        fs::create_directories(root + "/" + part, error);
    for (const auto& [user, password] : users_) {
        for (const char* part : {"new", "cur", "tmp"}) {
            fs::create_directories(fs::path(MailFolder(user)) / part, error);
        }
    }
    GiveToMailUser(root + "/mail");

    std::string users;
    // One passwd-file line per user, for example "alice:{PLAIN}secret".
    for (const auto& [user, password] : users_) users += user + ":{PLAIN}" + password + "\n";
    WriteFile(root + "/users", users);
    // Logging to standard error lands in server.log, the file StartChild sends the child's output
    // to.
    const std::string config =
        "base_dir = " + root +
        "/run\n"
        "state_dir = " +
        root +
        "/state\n"
        "instance_name = test-" +
        std::to_string(port_) +
        "\n"
        "protocols = pop3\n"
        "listen = 127.0.0.1\n"
        "ssl = no\n"
        "disable_plaintext_auth = no\n"
        "log_path = /dev/stderr\n"
        "auth_failure_delay = 0\n"
        "mail_uid = nobody\n"
        "mail_gid = nogroup\n"
        "first_valid_uid = 0\n"
        "mail_location = maildir:" +
        root +
        "/mail/%u\n"
        "passdb {\n  driver = passwd-file\n  args = " +
        root +
        "/users\n}\n"
        "userdb {\n  driver = static\n  args = uid=nobody gid=nogroup home=" +
        root +
        "/mail/%u\n}\n"
        "service pop3-login {\n  inet_listener pop3 {\n    port = " +
        std::to_string(port_) +
        "\n  }\n}\n"
        "service anvil {\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n";
    WriteFile(root + "/dovecot.conf", config);

    // Its own session, so that one kill of the process group stops every Dovecot process.
    pid_ = StartChild({"/usr/bin/setsid", kDovecot, "-F", "-c", root + "/dovecot.conf"},
                      root + "/server.log");
    if (pid_ < 0) {
        error_ = "could not start Dovecot";
        return false;
    }
    // Kills the server when this process ends without stopping it.
    const std::string watch = "while kill -0 " + std::to_string(getpid()) +
                              " 2>/dev/null; do sleep 0.5; done; kill -KILL -- -" +
                              std::to_string(pid_);
    watchdog_ = StartChild({"/bin/sh", "-c", watch}, "/dev/null");

    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        if (Listening(port_)) return true;
        // The child was reaped by this waitpid, so pid_ is cleared first. Stop then only ends the
        // watchdog and does not signal a group that is gone.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "Dovecot ended: " + Log();
            Stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    error_ = "Dovecot did not listen within 10 s: " + Log();
    // On timeout, Stop kills the server that is still running but not listening.
    Stop();
    return false;
}

void DovecotServer::Stop() {
    if (pid_ > 0) {
        // A negative pid sends the signal to the whole process group.
        kill(-pid_, SIGKILL);
        Reap(pid_);
        pid_ = -1;
    }
    if (watchdog_ > 0) {
        // The watchdog is signalled by its own pid only, not as a group.
        kill(watchdog_, SIGKILL);
        Reap(watchdog_);
        watchdog_ = -1;
    }
}

}  // namespace test_support
