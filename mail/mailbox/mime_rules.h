// Small byte rules shared by the header-field, body-text and attachment readers of the loaded
// message. Pure; keep no state.
//
// StartsWithAnyCase(line, lower_prefix): the line's first characters, as many as the prefix has,
// equal the prefix (given in small letters) with ASCII letter case ignored. A line shorter than
// the prefix never does.
//
// UndoEqualsEscapes(text): the text cut at every "=": the first piece stays as it is; every later
// piece P becomes one byte, the value of the hexadecimal digits at the start of P's first two
// characters (capital or small letters; 0 when the first is no digit), followed by P from its
// third character on. Both characters are consumed even when they are no digits, so "=41" gives
// "A", "=4x" the byte 4, "=xy" the byte 0 and an "=" at the end the byte 0.
#pragma once

#include <string>
#include <string_view>

namespace kestrom {

[[nodiscard]] bool StartsWithAnyCase(std::string_view line, std::string_view lower_prefix);

[[nodiscard]] std::string UndoEqualsEscapes(std::string_view text);

}  // namespace kestrom
