/*
 * Spots MIME boundaries and part starts while message lines are appended. Each stored line is
 * checked for a Content-Type boundary parameter. Its value is kept in `boundaries` and indexed in
 * a hash set of views into that store, and the line is then checked as a delimiter against the
 * set. ClearMessage empties the set together with the store its views point into.
 */
#include "mail/mailbox/loaded_message.h"

namespace kestrom {
namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where "boundary=" begins in the line, letter case ignored.
size_t FindBoundaryParameter(std::string_view line) {
    constexpr std::string_view kParameter = "boundary=";
    // The bound `at + 9 <= size` keeps every comparison inside the line, so a line shorter than
    // the parameter returns npos.
    for (size_t at = 0; at + kParameter.size() <= line.size(); ++at) {
        size_t i = 0;
        while (i < kParameter.size() && LowerAscii(line[at + i]) == kParameter[i]) ++i;
        if (i == kParameter.size()) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> BoundaryInLine(std::string_view line) {
    constexpr std::string_view kField = "CONTENT-TYPE:";
    if (line.size() < kField.size()) return std::nullopt;
    for (size_t i = 0; i < kField.size(); ++i) {
        if (UpperAscii(line[i]) != kField[i]) return std::nullopt;
    }
    const size_t parameter = FindBoundaryParameter(line);
    if (parameter == std::string_view::npos) return std::nullopt;
    // Adding 9 skips "boundary=" itself. For `Content-Type: x; boundary="ab"` the rest is `"ab"`,
    // and the two loops leave `ab`.
    std::string_view boundary = line.substr(parameter + 9);
    while (!boundary.empty() && boundary.front() == '"') boundary.remove_prefix(1);
    while (!boundary.empty() && boundary.back() == '"') boundary.remove_suffix(1);
    return boundary;
}

void LoadedMessage::Clear() {
    header_lines.Clear();
    ClearMessage();
}

void LoadedMessage::ClearMessage() {
    message_lines.Clear();
    boundaries.Clear();
    known_boundaries_.clear();
    part_starts.Clear();
    attachment_names.Clear();
}

bool LoadedMessage::AppendMessageLine(std::string_view line) {
    if (!message_lines.Append(line)) return false;
    // The line as stored: a line received into the store's room was moved by the Append.
    line = message_lines.Line(message_lines.Count());
    if (const auto boundary = BoundaryInLine(line)) {
        if (boundaries.Append(*boundary))
            known_boundaries_.insert(boundaries.Line(boundaries.Count()));
    }
    // A line of exactly "--" is looked up as the empty text, which matches only when an empty
    // boundary was recorded.
    if (!known_boundaries_.empty() && line.substr(0, 2) == "--" &&
        known_boundaries_.contains(line.substr(2))) {
        part_starts.Append(message_lines.Count());
    }
    return true;
}

}  // namespace kestrom
