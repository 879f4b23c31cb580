// The body of a queued mail: the text itself, or the text of the file its body field names.
//
// A body field that is the absolute path of an existing regular file (no "*" or "?") is read
// whole, unshared; its folder, ending in "/", is where the body's relative picture links live.
// A file that cannot be opened (another holds it, no permission) leaves the path text as the
// body. A file starting with the bytes FF FE is UTF-16 little-endian: it is converted to ANSI
// (an odd last byte is ignored; the marker itself is not part of the text). Any other content is
// the body byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace kestrom {

struct MailBody {
    std::string text;
    std::string folder;  // the body file's folder with its trailing "/", empty for a text body
};

[[nodiscard]] MailBody LoadMailBody(const std::string& body_field);

// The text a body file's bytes stand for (see above).
[[nodiscard]] std::string BodyFileText(std::string_view bytes);

}  // namespace kestrom
