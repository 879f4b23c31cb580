// The network check made before the mail library connects to a POP3 server, in place of
// IsNetworkAlive of "SENSAPI.DLL" loaded at run time.
//
// NetworkIsAlive loads `library` (dlopen; by default our libsensapi.so, found beside the
// platform library), looks up IsNetworkAlive, calls it with a zeroed 32-bit flags variable,
// unloads the library and returns the flags: the kinds of connection present, 0 for none. The
// function's own true-or-false result is not used. A library that cannot be loaded, or that has
// no IsNetworkAlive, means no network: 0.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr const char* kNetworkQueryLibrary = "libsensapi.so";

[[nodiscard]] uint32_t NetworkIsAlive(const char* library = kNetworkQueryLibrary);

}  // namespace platform
