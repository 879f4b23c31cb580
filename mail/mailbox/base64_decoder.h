// Base64Decode: the mail library's one base64 decoder, used for encoded words of header fields and
// for the lines of base64 part bodies.
//
// Contract (pure, keeps no state, any thread):
//   - Reads `text` from its first character up to its end or its first zero byte, as a C text.
//   - CR and LF are skipped wherever they stand. "A"-"Z", "a"-"z", "0"-"9", "+" and "/" give their
//     6-bit values, "=" is the pad; any other character (a blank or a tab too) ends the decoding.
//   - Values are taken four at a time. A full group gives three bytes. A group whose third
//     character is "=" gives its first byte, one whose fourth is "=" its first two; either ends the
//     decoding. A group with "=" in its first or second place is malformed: it gives nothing and
//     ends the decoding.
//   - The characters of an unfinished last group give nothing.
//   - Never fails: text with nothing decodable gives no bytes. The result may hold zero bytes.
//   - Base64Decode makes two passes: the first counts the output, which is then allocated once at
//     exactly that size. Base64DecodeInto decodes in one pass into a buffer the caller sized from
//     the text's length (several texts into one buffer: the lines of a part body).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrom {

[[nodiscard]] std::string Base64Decode(std::string_view text);
// The number of bytes Base64Decode gives for the text, without making them.
[[nodiscard]] size_t Base64DecodedSize(std::string_view text);
// The most bytes a text of `length` characters can give: three for every four characters.
[[nodiscard]] constexpr size_t Base64MostBytes(size_t length) {
    return length / 4 * 3;
}
// Writes the bytes Base64Decode gives for the text to `out`, in one pass, and returns their
// number; `out` has room for Base64MostBytes(text.size()).
size_t Base64DecodeInto(std::string_view text, char* out);

}  // namespace kestrom
