// libcurl handles with owners, one-time global set-up, and the failure text of a transfer.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

#include "messaging/status.h"

namespace messaging {

struct CurlEasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlEasyCleanup>;

struct CurlSlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlSlistFree>;

// curl_global_init once per process; false when it failed.
bool EnsureCurlReady();

// The trust anchors to verify servers against: the file SSL_CERT_FILE names, or empty for
// libcurl's own default (the system's store).
std::string CaFileFromEnvironment();

// Collects what a transfer says about a failure: curl's error buffer and the server's last
// error reply line (4xx or 5xx) not yet followed by a positive reply other than the 221 of QUIT.
class TransferErrors {
public:
    // Installs the error buffer and, for SMTP, the reply-line observer on the handle.
    void Attach(CURL* handle, bool observe_replies);
    // The description of a failed transfer: the server's error line where there is one, else the
    // error buffer (said to be a broken connection where it was one), else libcurl's text.
    Status Failure(CURLcode code) const;
    bool HasServerError() const { return !server_error_.empty(); }

private:
    static size_t OnReplyLine(char* data, size_t size, size_t count, void* self);
    char buffer_[CURL_ERROR_SIZE] = {};
    std::string server_error_;
};

}  // namespace messaging
