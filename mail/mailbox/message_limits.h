// What one message may cost: the ceiling on a message loaded from a POP3 server (when the server
// announced no size for it) or read from a file. Past it the load fails and nothing of the
// message is kept.
#pragma once

#include <cstddef>

namespace kestrom {

// The largest message the library loads, in bytes as they arrive (from the server or the file).
inline constexpr std::size_t kMessageCeiling = std::size_t{256} * 1024 * 1024;

}  // namespace kestrom
