/*
 * Sets up libcurl once per process, takes the CA file from SSL_CERT_FILE, and turns a failed
 * transfer's error buffer or code into a Status. Attach must come before the transfer, so that
 * Failure can read the buffer.
 */
#include "messaging/curl_support.h"

#include <cstdlib>
#include <mutex>

namespace messaging {

bool EnsureCurlReady() {
    static std::once_flag once;
    static bool ready = false;
    // A failed init is remembered, and later calls return false without trying again.
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

std::string CaFileFromEnvironment() {
    const char* file = std::getenv("SSL_CERT_FILE");
    return file != nullptr ? std::string(file) : std::string();
}

void TransferErrors::Attach(CURL* handle) {
    buffer_[0] = '\0';
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, buffer_);
}

Status TransferErrors::Failure(CURLcode code) const {
    // Receive, send, empty-reply and partial-file errors are reported as a broken connection, with
    // the detail in parentheses.
    const bool broken = code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR ||
                        code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE;
    if (broken) {
        return Status::Failure(std::string("The connection to the server was broken (") +
                               (buffer_[0] != '\0' ? buffer_ : curl_easy_strerror(code)) + ")");
    }
    if (buffer_[0] != '\0') return Status::Failure(buffer_);
    return Status::Failure(curl_easy_strerror(code));
}

}  // namespace messaging
