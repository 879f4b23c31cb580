#include "messaging/curl_support.h"

#include <cstdlib>
#include <mutex>

namespace messaging {

bool EnsureCurlReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

std::string CaFileFromEnvironment() {
    const char* file = std::getenv("SSL_CERT_FILE");
    return file != nullptr ? std::string(file) : std::string();
}

void TransferErrors::Attach(CURL* handle, bool observe_replies) {
    buffer_[0] = '\0';
    server_error_.clear();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, buffer_);
    if (observe_replies) {
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &TransferErrors::OnReplyLine);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    }
}

size_t TransferErrors::OnReplyLine(char* data, size_t size, size_t count, void* self) {
    auto* errors = static_cast<TransferErrors*>(self);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.size() >= 3) {
        char first = line[0];
        if (first == '4' || first == '5') {
            errors->server_error_ = line;
        } else if ((first == '2' || first == '3') && line.rfind("221", 0) != 0) {
            errors->server_error_.clear();
        }
    }
    return size * count;
}

Status TransferErrors::Failure(CURLcode code) const {
    if (!server_error_.empty()) return Status::Failure(server_error_);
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
