// Conversions between ANSI text (the active code page), UTF-16 and UTF-8, over the platform's
// MultiByteToWideChar and WideCharToMultiByte.
//
//   AnsiToWide, WideToAnsi: the whole input, zero units included.
//   Utf8ToWide, WideToUtf8: only the part before the first zero unit.
//   AnsiToUtf8 = WideToUtf8(AnsiToWide(x)); Utf8ToAnsi = WideToAnsi(Utf8ToWide(x)).
//
// Each platform-backed conversion asks for the result's size first, allocates exactly that much
// once, and converts. A failed call gives the empty text; malformed UTF-8 becomes U+FFFD and a
// character the ANSI code page lacks becomes its default character. Pure; keeps no state; safe on
// any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrom {

[[nodiscard]] std::u16string AnsiToWide(std::string_view ansi);
[[nodiscard]] std::string WideToAnsi(std::u16string_view wide);
[[nodiscard]] std::u16string Utf8ToWide(std::string_view utf8);
[[nodiscard]] std::string WideToUtf8(std::u16string_view wide);
[[nodiscard]] std::string AnsiToUtf8(std::string_view ansi);
[[nodiscard]] std::string Utf8ToAnsi(std::string_view utf8);

// Little-endian UTF-16 units from raw bytes; a last odd byte is ignored.
[[nodiscard]] std::u16string WideFromBytes(std::string_view bytes);

}  // namespace kestrom
