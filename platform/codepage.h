// Code pages and conversions between them, shaped like the Win32 conversion functions.
//
// The ANSI code page is Windows-1252 unless the environment variable ANSI_CODEPAGE names another
// (a number such as 1250, or an iconv name). Conversions go through iconv. A character the target
// code page lacks becomes its default character "?"; a malformed UTF-8 sequence becomes U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr unsigned CP_ACP = 0;
inline constexpr unsigned CP_UTF8 = 65001;
inline constexpr unsigned long MB_PRECOMPOSED = 0x1;

// The active ANSI code page's number (1252 by default) and its charset name ("windows-1252").
unsigned AnsiCodePage();
std::string AnsiCharsetName();

// MultiByteToWideChar: converts src_len bytes (-1: up to and including the zero) into UTF-16.
// With dst_len 0 only the needed count is returned. Returns the count of units written (or
// needed); 0 on failure or for empty input.
int MultiByteToWideChar(unsigned code_page, unsigned long flags, const char* src, int src_len,
                        char16_t* dst, int dst_len);
// WideCharToMultiByte: the reverse; unmapped characters become "?".
int WideCharToMultiByte(unsigned code_page, unsigned long flags, const char16_t* src, int src_len,
                        char* dst, int dst_len);

// Convenience forms over whole strings.
std::u16string ToWide(unsigned code_page, std::string_view text);
std::string FromWide(unsigned code_page, std::u16string_view text);
std::string AnsiToUtf8String(std::string_view ansi);
std::string Utf8ToAnsiString(std::string_view utf8);

// The length of the longest start of `text` made of whole, well-formed UTF-8 sequences (the whole
// text when it is well-formed UTF-8; plain ASCII is).
size_t Utf8WellFormedPrefix(std::string_view text);

// Appends the UTF-8 form of one code point (one to four bytes). A code point that has no UTF-8
// form, a surrogate (U+D800 to U+DFFF) or a value above U+10FFFF, is written as U+FFFD instead.
// U+0000 is a code point like any other and becomes a zero byte.
void AppendUtf8(std::string& out, char32_t code);

// Upper case of one ANSI character / text in the active code page (for case-insensitive keys).
unsigned char AnsiUpper(unsigned char c);
std::string AnsiUpper(std::string_view text);

}  // namespace platform
