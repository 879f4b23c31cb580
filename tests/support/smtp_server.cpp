/*
 * Starts the SMTP peer with arguments built from SmtpServerOptions and reads back what it saved
 * under mail/. Each message there is a .json envelope beside an .eml of the same name. The TLS
 * modes first need the process-wide test certificates, made once by three openssl runs inside a
 * function-local static. Messages lists the envelopes in name order, and WaitForMessages polls it.
 */
#include "smtp_server.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Without a readable or parsable envelope, path and data are still filled and the envelope fields
// stay empty.
ReceivedMail ReadReceived(const fs::path& json_path) {
    ReceivedMail mail;
    fs::path eml = json_path;
    eml.replace_extension(".eml");
    mail.path = eml.string();
    mail.data = ReadFile(mail.path).value_or("");
    if (auto envelope = ParsePeerJson(ReadFile(json_path.string()).value_or(""))) {
        mail.mail_from = (*envelope)["mail_from"];
        mail.auth_user = (*envelope)["auth_user"];
        // ParsePeerJson turns booleans into "true"/"false", and joins arrays with "\n", which is
        // split back into rcpt_tos below.
        mail.tls = (*envelope)["tls"] == "true";
        std::istringstream rcpts((*envelope)["rcpt_tos"]);
        for (std::string line; std::getline(rcpts, line);) mail.rcpt_tos.push_back(line);
    }
    return mail;
}

class CertificateFolder {
public:
    // error stays empty when every step succeeded.
    CertificateFolder() { files_.error = Make(); }
    const TestCertificateFiles& Files() const { return files_; }

private:
    std::string Make() {
        try {
            // A TempFolder that cannot be made throws; this becomes the error instead.
            folder_.emplace("test-certs");
        } catch (const std::exception&) {
            return "no temporary folder";
        }
        const std::string ca_key = folder_->Join("ca.key"), csr = folder_->Join("server.csr");
        const std::string ext = folder_->Join("server.ext");
        files_.ca_file = folder_->Join("ca.pem");
        files_.cert_file = folder_->Join("server.pem");
        files_.key_file = folder_->Join("server.key");
        // Read by the third step, which signs the server certificate.
        std::ofstream(ext) << "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                              "basicConstraints=critical,CA:FALSE\n"
                              "keyUsage=critical,digitalSignature\n"
                              "extendedKeyUsage=serverAuth\n";
        // The order matters: the CA key and self-signed CA come first, then the server key and
        // request for CN=localhost, then the CA signs that request. Each step reads files an
        // earlier one wrote.
        const std::vector<std::vector<std::string>> steps = {
            {"/usr/bin/openssl",
             "req",
             "-x509",
             "-newkey",
             "ec",
             "-pkeyopt",
             "ec_paramgen_curve:prime256v1",
             "-nodes",
             "-keyout",
             ca_key,
             "-out",
             files_.ca_file,
             "-days",
             "2",
             "-subj",
             "/CN=Loopback Test CA",
             "-addext",
             "basicConstraints=critical,CA:TRUE",
             "-addext",
             "keyUsage=critical,keyCertSign,cRLSign"},
            {"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-keyout", files_.key_file, "-out", csr, "-subj", "/CN=localhost"},
            {"/usr/bin/openssl", "x509", "-req", "-in", csr, "-CA", files_.ca_file, "-CAkey",
             ca_key, "-CAcreateserial", "-out", files_.cert_file, "-days", "2", "-extfile", ext},
        };
        for (const auto& step : steps) {
            std::string output;
            // The first failing step stops the rest. The error names its subcommand and carries
            // its output, standard error included.
            if (RunPeerProgram(step, &output, 20000, true) != 0) {
                return "openssl " + step[1] + " failed: " + output;
            }
        }
        return {};
    }

    std::optional<TempFolder> folder_;
    TestCertificateFiles files_;
};

}  // namespace

const TestCertificateFiles& TestCertificates() {
    // A function-local static is made on the first call only, and concurrent first callers wait
    // for it.
    static CertificateFolder folder;
    return folder.Files();
}

SmtpServer::SmtpServer(SmtpServerOptions options) : options_(std::move(options)) {}

const std::string& SmtpServer::Error() const {
    // error_ holds failures before the peer was started; otherwise the peer's own error is shown.
    return error_.empty() ? peer_.Error() : error_;
}

bool SmtpServer::Start() {
    std::vector<std::string> arguments = {"--dir", "{folder}/mail"};
    using Mode = SmtpServerOptions::Mode;
    // Plain needs no certificates, so openssl never runs for plain-only servers.
    if (options_.mode != Mode::Plain) {
        const TestCertificateFiles& certificates = TestCertificates();
        if (!certificates.error.empty()) {
            error_ = certificates.error;
            return false;
        }
        arguments.insert(arguments.end(),
                         {"--mode", options_.mode == Mode::StartTls ? "starttls" : "tls", "--cert",
                          certificates.cert_file, "--key", certificates.key_file});
    }
    if (!options_.auth_user.empty()) {
        arguments.insert(arguments.end(),
                         {"--auth", options_.auth_user + ":" + options_.auth_password});
    }
    if (options_.reject_auth) arguments.push_back("--reject-auth");
    if (options_.drop_in_data) arguments.push_back("--drop-in-data");
    if (options_.refuse_unqualified) arguments.push_back("--refuse-unqualified");
    if (!options_.silent_after.empty())
        arguments.insert(arguments.end(), {"--silent-after", options_.silent_after});
    if (options_.port != 0)
        arguments.insert(arguments.end(), {"--port", std::to_string(options_.port)});
    // Cleared so an earlier certificate failure does not hide the peer's own error.
    error_.clear();
    return peer_.Start(std::move(arguments));
}

void SmtpServer::Stop() {
    peer_.Stop();
}

std::vector<ReceivedMail> SmtpServer::Messages() const {
    std::vector<fs::path> envelopes;
    std::error_code error;
    // The error_code overload gives no entries instead of throwing when mail/ does not exist yet.
    for (const auto& entry : fs::directory_iterator(Folder() + "/mail", error)) {
        if (entry.path().extension() == ".json") envelopes.push_back(entry.path());
    }
    // The sort by file name sets the order of the result.
    std::sort(envelopes.begin(), envelopes.end());
    std::vector<ReceivedMail> mails;
    for (const fs::path& path : envelopes) mails.push_back(ReadReceived(path));
    return mails;
}

std::vector<ReceivedMail> SmtpServer::WaitForMessages(std::size_t count, int timeout_ms) const {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::vector<ReceivedMail> mails = Messages();
        // A read happens before the deadline check, so a timeout of 0 still returns one snapshot.
        if (mails.size() >= count || Clock::now() >= deadline) return mails;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::string> SmtpServer::RefusedRecipients() const {
    std::vector<std::string> refused;
    // A missing refused.txt gives an empty list.
    std::istringstream lines(ReadFile(Folder() + "/mail/refused.txt").value_or(""));
    for (std::string line; std::getline(lines, line);) refused.push_back(line);
    return refused;
}

}  // namespace test_support
