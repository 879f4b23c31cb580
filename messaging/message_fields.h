// Which fields a message and a body part accept, and the headers they stand for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "messaging/status.h"

namespace messaging {

inline constexpr std::string_view kMailHeaderPrefix = "urn:schemas:mailheader:";

Status CheckMessageField(std::string_view name, const Value& value);
Status CheckBodyPartField(std::string_view name, const Value& value);

// The header a committed message field becomes: its name and its value as text (before any
// encoding), or nothing for a field that makes no header.
struct HeaderField {
    std::string name;
    std::string value;
};
std::optional<HeaderField> HeaderForField(std::string_view field, const Value& value);

}  // namespace messaging
