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

// Collects what libcurl says about a failed transfer in its error buffer. (What an SMTP server
// replied is followed by SmtpExchange.)
class TransferErrors {
public:
    // Installs the error buffer on the handle.
    void Attach(CURL* handle);
    // The description of a failed transfer: the error buffer (said to be a broken connection where
    // it was one), else libcurl's text.
    Status Failure(CURLcode code) const;

private:
    char buffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace messaging
