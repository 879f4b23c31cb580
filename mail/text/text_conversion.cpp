/*
 * Converts between the active ANSI code page, UTF-16 and UTF-8 by calling the platform converter
 * twice, once to size the result and once to fill it. The UTF-8 sides first cut their input at its
 * first zero unit, and the mixed conversions pass through UTF-16.
 */
#include "mail/text/text_conversion.h"

#include <climits>

#include "platform/codepage.h"

namespace kestrom {
namespace {

// The platform calls count in int; longer inputs are beyond what they can take at once.
bool FitsPlatformCall(size_t length) {
    // Zero length is refused too, so an empty input gives an empty result without any platform
    // call.
    return length > 0 && length <= static_cast<size_t>(INT_MAX);
}

template <typename Unit>
std::basic_string_view<Unit> BeforeFirstZero(std::basic_string_view<Unit> text) {
    const size_t zero = text.find(Unit{0});
    return zero == std::basic_string_view<Unit>::npos ? text : text.substr(0, zero);
}

std::u16string ToWide(unsigned code_page, unsigned long flags, std::string_view text) {
    if (!FitsPlatformCall(text.size())) return std::u16string();
    const int length = static_cast<int>(text.size());
    // A null buffer with size 0 asks only for the count of units needed.
    const int needed =
        platform::MultiByteToWideChar(code_page, flags, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::u16string();
    std::u16string result(static_cast<size_t>(needed), u'\0');
    const int written =
        platform::MultiByteToWideChar(code_page, flags, text.data(), length, result.data(), needed);
    if (written <= 0) return std::u16string();
    // Shrinks to the count actually written, in case the second call wrote fewer than the first
    // reported.
    result.resize(static_cast<size_t>(written));
    return result;
}

std::string FromWide(unsigned code_page, std::u16string_view text) {
    if (!FitsPlatformCall(text.size())) return std::string();
    const int length = static_cast<int>(text.size());
    const int needed = platform::WideCharToMultiByte(code_page, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::string();
    std::string result(static_cast<size_t>(needed), '\0');
    const int written =
        platform::WideCharToMultiByte(code_page, 0, text.data(), length, result.data(), needed);
    if (written <= 0) return std::string();
    result.resize(static_cast<size_t>(written));
    return result;
}

}  // namespace

std::u16string AnsiToWide(std::string_view ansi) {
    return ToWide(platform::CP_ACP, platform::MB_PRECOMPOSED, ansi);
}

std::string WideToAnsi(std::u16string_view wide) {
    return FromWide(platform::CP_ACP, wide);
}

std::u16string Utf8ToWide(std::string_view utf8) {
    // The input is cut before conversion, so a zero byte ends the text rather than becoming part
    // of the result.
    return ToWide(platform::CP_UTF8, 0, BeforeFirstZero(utf8));
}

std::string WideToUtf8(std::u16string_view wide) {
    return FromWide(platform::CP_UTF8, BeforeFirstZero(wide));
}

std::string AnsiToUtf8(std::string_view ansi) {
    return WideToUtf8(AnsiToWide(ansi));
}

std::string Utf8ToAnsi(std::string_view utf8) {
    return WideToAnsi(Utf8ToWide(utf8));
}

std::u16string WideFromBytes(std::string_view bytes) {
    // Bytes pair low byte first: 0x41 0x00 gives u'A'. A last odd byte falls outside size/2 and is
    // dropped.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return units;
}

}  // namespace kestrom
