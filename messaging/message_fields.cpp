/*
 * Checks the fields that may be set on a message or a body part, and turns committed message
 * fields into header lines. CheckMessageField accepts the importance field and
 * urn:schemas:mailheader: names of valid headers other than composed ones. CheckBodyPartField
 * accepts only a text Content-ID. HeaderForField maps an importance level to a word, and a
 * mail-header field to a header whose words are capitalised.
 */
#include "messaging/message_fields.h"

#include <array>

#include "messaging/body_part.h"
#include "messaging/header_text.h"
#include "messaging/message.h"

namespace messaging {
namespace {

// Headers the composer writes itself; a field cannot set them.
bool IsComposedHeader(std::string_view name) {
    static constexpr std::array<std::string_view, 9> kComposed{
        "from", "reply-to", "to", "cc", "bcc", "subject", "date", "message-id", "mime-version"};
    // Names are compared in lower case, and every Content- header counts as composed, so
    // "Content-Type" and "content-language" are both refused.
    std::string lower = AsciiLower(name);
    for (std::string_view composed : kComposed) {
        if (lower == composed) return true;
    }
    return lower.rfind("content-", 0) == 0;
}

// 0, 1, 2 or the matching words.
std::optional<int> ImportanceLevel(const Value& value) {
    // Numbers outside 0 to 2 are refused, not clamped. Words match in any case, so "High" gives 2.
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        if (*number >= 0 && *number <= 2) return *number;
        return std::nullopt;
    }
    const std::string lower = AsciiLower(std::get<std::string>(value));
    if (lower == "low") return 0;
    if (lower == "normal") return 1;
    if (lower == "high") return 2;
    return std::nullopt;
}

std::string ValueText(const Value& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
    return std::get<std::string>(value);
}

}  // namespace

Status CheckMessageField(std::string_view name, const Value& value) {
    if (EqualsIgnoreCase(name, kImportanceField)) {
        if (!ImportanceLevel(value)) {
            // The text names only the numbers, yet the words low, normal and high are accepted
            // too.
            return Status::Failure("The importance is 0 (low), 1 (normal) or 2 (high)");
        }
        return {};
    }
    if (!StartsWithIgnoreCase(name, kMailHeaderPrefix)) {
        return Status::Failure("Unknown message field \"" + std::string(name) + "\"");
    }
    std::string_view header = name.substr(kMailHeaderPrefix.size());
    if (!IsHeaderName(header)) {
        return Status::Failure("\"" + std::string(header) + "\" is not a header name");
    }
    if (IsComposedHeader(header)) {
        return Status::Failure("The header \"" + std::string(header) +
                               "\" is set through the message's properties");
    }
    return {};
}

Status CheckBodyPartField(std::string_view name, const Value& value) {
    if (!EqualsIgnoreCase(name, kContentIdField)) {
        return Status::Failure("Unknown body part field \"" + std::string(name) + "\"");
    }
    if (!std::holds_alternative<std::string>(value)) {
        return Status::Failure("The Content-ID takes a text");
    }
    return {};
}

std::optional<HeaderField> HeaderForField(std::string_view field, const Value& value) {
    if (EqualsIgnoreCase(field, kImportanceField)) {
        static constexpr std::array<const char*, 3> kWords{"low", "normal", "high"};
        std::optional<int> level = ImportanceLevel(value);
        if (!level) return std::nullopt;
        // A value of 2 or "HIGH" gives "Importance: high".
        return HeaderField{"Importance", kWords[static_cast<std::size_t>(*level)]};
    }
    if (!StartsWithIgnoreCase(field, kMailHeaderPrefix)) return std::nullopt;
    // The first letter of each word upper case, as headers are usually written; the rest as given.
    std::string name(field.substr(kMailHeaderPrefix.size()));
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Only lower-case letters at the start or after a hyphen are raised; all others stay as
        // written. "x-mailer" gives "X-Mailer", and "x-MSMail-priority" gives "X-MSMail-Priority".
        if ((i == 0 || name[i - 1] == '-') && name[i] >= 'a' && name[i] <= 'z')
            name[i] -= 'a' - 'A';
    }
    // Numbers are written in decimal, so 3 gives "3".
    return HeaderField{std::move(name), ValueText(value)};
}

}  // namespace messaging
