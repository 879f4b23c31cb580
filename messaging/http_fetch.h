// Fetching an "http:" body part, directly or through the configured proxy (libcurl).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "messaging/configuration.h"
#include "messaging/status.h"

namespace messaging {

struct ProxySettings {
    std::string server;           // "host:port"; empty: no proxy
    std::string bypass;           // "<local>": hosts without a dot go direct
    bool latest_version = false;  // ask caches for a fresh copy
    std::int32_t timeout_seconds = 30;
};

ProxySettings ProxySettingsFrom(const Configuration* configuration);

// Does the bypass list send this host direct? Entries are separated by ";" or blanks; the one
// entry understood is "<local>", which matches a host name without any dot.
bool BypassesProxy(std::string_view bypass, std::string_view host);

struct FetchedBody {
    Status status;
    std::string content;
    std::string content_type;  // as the server declared it, without parameters; may be empty
};

// The most a fetched picture may hold: a larger one fails the fetch instead of filling memory.
inline constexpr std::int64_t kMaxFetchedBytes = std::int64_t{10} << 20;

// Fetches `url`. The whole fetch, from connecting to the last byte, takes at most the proxy
// settings' time-out, and the body at most kMaxFetchedBytes; a server that sends slower or more
// makes the fetch fail with a description that says so.
FetchedBody FetchHttp(const std::string& url, const ProxySettings& proxy);

}  // namespace messaging
