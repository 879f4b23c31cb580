// The readable body of the loaded message: the plain-text or the HTML body, decoded line by line,
// and whether the message declares one. Pure functions over the message lines and part starts of
// a LoadedMessage (loaded_message.h); they keep no state.
//
// Body kinds and their kind prefixes (compared without regard to letter case, see mime_rules.h):
//   plain text  "content-type: text/plain"     HTML  "content-type: text/html"
// A Content-Type line without the blank after its colon has no kind.
//
// BodyText, message with part starts, for each part start in order (D its delimiter line, H the
// line after it, the part's first header line; a part start on the last line has no H and is
// passed over):
//   1. H must begin with the kind prefix; only H is tested.
//   2. The part's UTF-8 mark is set when H holds "UTF-8" exactly (capital letters).
//   3. The lines after H up to the first empty line are its header block; a line in it that begins
//      with "content-transfer-encoding: base64" passes the part over, as does a header block that
//      runs to the end of the message.
//   4. The body is every line after that empty line up to, not including, the first line that
//      begins with D, or to the last line; each goes through DecodeMimeText with the part's mark.
//   The first part that reaches step 4 gives the result, also an empty one.
// BodyText, message without part starts: the first line, counting from line 1, that begins with
// the kind prefix; the body is every line after the first empty line that follows it, to the end,
// decoded with the UTF-8 mark clear. No such line: empty.
// Appending: each decoded line is cut at its first zero byte, and the result at kBodyTextLimit
// characters; once full, later lines add nothing.
//
// HasBodyText: with part starts, some part's first header line begins with the kind prefix
// (encoding and body are not looked at); without, some message line does.
//
// DecodeMimeText(line, utf8_mark), in this order:
//   1. with the mark set, the line is converted from UTF-8 to ANSI (Utf8ToAnsi);
//   2. every "&nbsp" becomes a blank, then every "&amp" becomes "&" (a ";" after them stays);
//   3. a text ending with "=" loses that "=" (a soft line break); any other gets CR LF;
//   4. the "=" escapes are undone (UndoEqualsEscapes, mime_rules.h), also in text that is not
//      quoted-printable, and after the conversion: the bytes they give are not converted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mail/mailbox/line_store.h"

namespace kestrom {

enum class BodyKind { PlainText, Html };

inline constexpr size_t kBodyTextLimit = 32767;

[[nodiscard]] std::string DecodeMimeText(std::string_view line, bool utf8_mark);

[[nodiscard]] bool HasBodyText(const LineStore& lines, const LineNumbers& part_starts,
                               BodyKind kind);
[[nodiscard]] std::string BodyText(const LineStore& lines, const LineNumbers& part_starts,
                                   BodyKind kind);

}  // namespace kestrom
