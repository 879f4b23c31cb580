// Opening a document or address with the user's own program (xdg-open).
#pragma once

#include <string>

namespace platform {

// Greater than 32 when the opener started and reported success; 31 when there is no opener,
// 2 when it failed.
int ShellOpen(const std::string& target);

}  // namespace platform
