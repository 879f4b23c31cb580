/*
 * Refuses configuration fields whose names are not among eleven fixed names, or whose value is of
 * the wrong kind, and lets Load forget all fields. The table pairs each name with whether it takes
 * a number, and the Fields object runs this check on every SetItem.
 */
#include "messaging/configuration.h"

#include <array>

#include "messaging/header_text.h"

namespace messaging {
namespace {

struct FieldKind {
    std::string_view name;
    bool number;
};

// Names match without regard to case, so "SmtpServerPort" finds the smtpserverport entry.
constexpr std::array<FieldKind, 11> kConfigurationFields{{
    {config::smtpserver, false},
    {config::smtpserverport, true},
    {config::smtpusessl, true},
    {config::smtpauthenticate, true},
    {config::sendusername, false},
    {config::sendpassword, false},
    {config::smtpconnectiontimeout, true},
    {config::sendusing, true},
    {config::urlproxyserver, false},
    {config::urlproxybypass, false},
    {config::urlgetlatestversion, true},
}};

Status CheckConfigurationField(std::string_view name, const Value& value) {
    for (const FieldKind& kind : kConfigurationFields) {
        if (!EqualsIgnoreCase(kind.name, name)) continue;
        // A number field must hold an int32 and a text field refuses one, so setting
        // smtpserverport to the text "25" fails with "takes a number".
        if (kind.number != std::holds_alternative<std::int32_t>(value)) {
            return Status::Failure("The configuration field \"" + std::string(name) + "\" takes " +
                                   (kind.number ? "a number" : "a text"));
        }
        return {};
    }
    return Status::Failure("Unknown configuration field \"" + std::string(name) + "\"");
}

}  // namespace

Configuration::Configuration() : fields_(CheckConfigurationField) {}

Status Configuration::Load(std::int32_t source) {
    if (source != kConfigurationDefaults) {
        return Status::Failure("Only the default configuration can be loaded");
    }
    // Clear drops pending as well as committed fields, so an uncommitted SetItem does not survive
    // a Load.
    fields_.Clear();
    return {};
}

}  // namespace messaging
