/*
 * Fetches one http: address into memory with libcurl, for use as a body part. ProxySettingsFrom
 * reads the proxy, cache and time-out settings from the configuration. FetchHttp takes the host
 * from the address and asks BypassesProxy whether that host skips the proxy. It then sets up one
 * easy handle with a time-out on the whole fetch and a size cap, and collects the body through
 * AppendBody. On failure the body is emptied and the status says whether the size cap, the
 * time-out or another transfer error ended the fetch.
 */
#include "messaging/http_fetch.h"

#include "messaging/curl_support.h"
#include "messaging/header_text.h"

namespace messaging {
namespace {

// Used whenever the configuration gives no positive time-out, so a fetch always has a bound.
constexpr std::int32_t kDefaultTimeoutSeconds = 30;

struct CurlUrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Shared between FetchHttp and AppendBody through CURLOPT_WRITEDATA. too_large tells a cap abort
// apart from other failures, because libcurl reports a refused write as CURLE_WRITE_ERROR.
struct BodySink {
    std::string* content;
    bool too_large = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    // The check comes before appending, so content never grows past kMaxFetchedBytes. With exactly
    // 10 MB held, even a 1-byte chunk is refused. This catches bodies of undeclared length, which
    // CURLOPT_MAXFILESIZE_LARGE cannot reject up front.
    if (sink->content->size() + n > static_cast<size_t>(kMaxFetchedBytes)) {
        sink->too_large = true;
        return 0;  // ends the transfer
    }
    sink->content->append(data, n);
    return n;
}

// What a fetch that ran out of time got: nothing from the server, or part of the picture.
Status TimedOut(CURL* curl, std::int32_t seconds) {
    // A response code of 0 means no status line arrived. Otherwise the text gives the bytes
    // received and, when a length was declared, the total, for example "(4096 of 20000 bytes
    // received)".
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    const std::string limit = std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    if (response == 0) return Status::Failure("the server did not answer within " + limit);
    curl_off_t received = 0, declared = -1;
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    std::string got = std::to_string(received);
    if (declared >= 0) got += " of " + std::to_string(declared);
    return Status::Failure("the picture did not arrive in full within " + limit + " (" + got +
                           " bytes received)");
}

std::string HostOf(const std::string& url) {
    // If parsing the address or extracting its host fails, the result is an empty string, which
    // FetchHttp reports as not a valid address.
    std::unique_ptr<CURLU, CurlUrlCleanup> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {};
    char* host = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return {};
    std::string text(host);
    curl_free(host);
    return text;
}

}  // namespace

ProxySettings ProxySettingsFrom(const Configuration* configuration) {
    ProxySettings proxy;
    if (configuration == nullptr) return proxy;
    const Fields& fields = configuration->GetFields();
    proxy.server = TextItem(fields, config::urlproxyserver);
    proxy.bypass = TextItem(fields, config::urlproxybypass);
    proxy.latest_version = NumberItem(fields, config::urlgetlatestversion, 0) != 0;
    // The time-out comes from the SMTP connection time-out setting; 0 or a negative value falls
    // back to 30 seconds.
    proxy.timeout_seconds = NumberItem(fields, config::smtpconnectiontimeout, 0);
    if (proxy.timeout_seconds <= 0) proxy.timeout_seconds = kDefaultTimeoutSeconds;
    return proxy;
}

bool BypassesProxy(std::string_view bypass, std::string_view host) {
    std::size_t i = 0;
    while (i < bypass.size()) {
        std::size_t end = bypass.find_first_of("; \t", i);
        if (end == std::string_view::npos) end = bypass.size();
        std::string_view entry = bypass.substr(i, end - i);
        if (EqualsIgnoreCase(entry, "<local>") && !host.empty() &&
            host.find('.') == std::string_view::npos) {
            return true;
        }
        i = end + 1;
    }
    return false;
}

FetchedBody FetchHttp(const std::string& url, const ProxySettings& proxy) {
    FetchedBody fetched;
    if (!EnsureCurlReady()) {
        fetched.status = Status::Failure("The network library could not be initialised");
        return fetched;
    }
    const std::string host = HostOf(url);
    if (host.empty()) {
        fetched.status = Status::Failure("Not a valid address: " + url);
        return fetched;
    }
    std::string proxy_url;
    if (!proxy.server.empty() && !BypassesProxy(proxy.bypass, host)) {
        proxy_url = "http://" + proxy.server;
        // A proxy given without a port is on the web's port, not libcurl's default 1080.
        if (proxy.server.find(':') == std::string::npos) proxy_url += ":80";
    }

    TransferErrors errors;
    // Declared before the handle, so the header list is destroyed after it and outlives the
    // transfer that uses it.
    CurlList headers;
    if (proxy.latest_version) {
        headers.reset(curl_slist_append(nullptr, "Cache-Control: no-cache"));
        if (headers) curl_slist_append(headers.get(), "Pragma: no-cache");
    }
    CurlHandle handle(curl_easy_init());
    if (!handle) {
        fetched.status = Status::Failure("The network library could not be initialised");
        return fetched;
    }
    CURL* curl = handle.get();
    errors.Attach(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Only plain http is accepted for the first request, but a redirect may lead to https; at most
    // 5 redirects are followed.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // HTTP statuses of 400 and up become transfer failures, so an error page is never kept as the
    // body. NOSIGNAL stops libcurl from using signals for its time-outs.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy_url.c_str());  // "" means direct
    const std::string ca_file = CaFileFromEnvironment();
    if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
    const long timeout = proxy.timeout_seconds;
    // The whole fetch is bounded, not only its start and its stalls: a server that drips a byte
    // at a time would otherwise hold the send worker, and every mail behind this one, for ever.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    // Rejects at once a body whose declared length exceeds the cap; AppendBody covers bodies with
    // no declared length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxFetchedBytes));
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    BodySink sink{&fetched.content};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        // The cap is tested first because an abort by AppendBody surfaces as a write error.
        // kMaxFetchedBytes >> 20 gives "10 MB".
        if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
            fetched.status = Status::Failure("the picture is larger than " +
                                             std::to_string(kMaxFetchedBytes >> 20) + " MB");
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            fetched.status = TimedOut(curl, proxy.timeout_seconds);
        } else {
            fetched.status = errors.Failure(code);
        }
        fetched.content.clear();
        return fetched;
    }
    char* type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) {
        std::string text(type);
        // Parameters and trailing blanks are dropped and the rest is lowered, so "Image/PNG;
        // charset=x" becomes "image/png". With no declared type, content_type stays empty.
        text = text.substr(0, text.find(';'));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        fetched.content_type = AsciiLower(text);
    }
    return fetched;
}

}  // namespace messaging
