// Replacing every occurrence of a text in another, as the body rules of sending and reading mail
// do it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrom {

// Replaces every occurrence of `from` in `text` by `to`, scanning left to right without looking
// at replaced text again. Returns the count of replacements; an empty `from` replaces nothing.
size_t ReplaceAll(std::string& text, std::string_view from, std::string_view to);

}  // namespace kestrom
