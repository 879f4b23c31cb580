// Pure text helpers for header values and bodies: no I/O, no MIME library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace messaging {

// Every run of CR and LF becomes one blank, so a header value cannot end its line early.
std::string FoldLineBreaks(std::string_view text);

// Every run of more than `longest` blanks and tabs is cut to its first `longest` characters.
std::string LimitBlankRuns(std::string_view text, std::size_t longest);

// A header value as RFC 2047 encoded words "=?utf-8?B?...?=" that a reader decodes back to exactly
// `utf8`: each word at most 75 characters and holding whole characters, the words joined by LF
// and a blank (a folded value). Empty for an empty text.
std::string Utf8EncodedWords(std::string_view utf8);

// CR LF, a lone CR and a lone LF all become LF.
std::string NormalizeLineEnds(std::string_view text);

// Splits an address text at every ";" and "," that is not inside a quoted string, a comment
// "( )" or angle brackets "< >"; trims blanks and tabs from each item and drops empty items.
// A backslash inside quotes or a comment escapes the next character.
std::vector<std::string> SplitAddressItems(std::string_view text);

// A header field name: one or more printable ASCII characters other than ":" and blank.
bool IsHeaderName(std::string_view name);

// ASCII lower case.
std::string AsciiLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

// A Content-ID value that is safe in a header and matches a "cid:" link to the same name: bytes
// that are not printable ASCII (UTF-8 sequences, controls) are written as %XX, the way a browser
// writes such a link.
std::string EncodeContentId(std::string_view utf8);

}  // namespace messaging
