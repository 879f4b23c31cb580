// Header fields of the loaded message: finding a field's line and decoding its value.
//
// FindHeaderValue(lines, prefix): the value of the first header line whose first characters,
// lower-cased, equal `prefix` (given in lower case with its colon, "subject:"): the rest of that
// line after the prefix, unchanged (the blank after the colon stays). Only that one line: folded
// continuation lines are not joined, and later lines with the same prefix are not looked at.
// Nothing when no line has the prefix.
//
// DecodeHeaderValue(v): the value with one encoded word decoded, byte for byte (no character-set
// conversion, so UTF-8 stays UTF-8):
//   1. v not beginning with "=?" is returned unchanged (so is a value beginning with a blank).
//   2. Else v is read as "=?" charset "?" letter "?" text "?=". The charset ends at the first "?"
//      from the third character on, the letter at the next "?"; R is the rest after that. A value
//      without those two "?" is returned unchanged.
//   3. T is R up to its first "?=" (all of R without one), at most its first 259 characters.
//   4. D is T decoded: by Base64Decode for every letter but "Q"/"q"; for "Q" the text is taken as
//      it is, with "_" standing for a blank (the "=XX" escapes are undone in step 6).
//   5. The text of R after its first "?=", up to the next "?=" (or the end), is appended to D.
//   6. D is cut at every "=": the first piece stays; every later piece P becomes the character
//      whose code is the hexadecimal number at the start of P's first two characters (0 when the
//      first is no hexadecimal digit) followed by P from its third character on. So "=41" is "A"
//      and an "=" at the end is a zero byte.
// Both are pure and keep no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mail/mailbox/line_store.h"

namespace kestrom {

[[nodiscard]] std::optional<std::string_view> FindHeaderValue(const LineStore& lines,
                                                              std::string_view prefix);

[[nodiscard]] std::string DecodeHeaderValue(std::string_view value);

}  // namespace kestrom
