// The MIME type that a file's extension stands for, "application/octet-stream" when unknown.
#pragma once

#include <string>
#include <string_view>

namespace messaging {

std::string ContentTypeForName(std::string_view file_name);

}  // namespace messaging
