// Text between the programs (ANSI bytes in the active code page) and Qt (UTF-16).
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace window {

inline QString FromAnsi(std::string_view text) {
    const std::u16string wide = platform::ToWide(platform::CP_ACP, text);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

inline std::string ToAnsi(const QString& text) {
    return platform::FromWide(platform::CP_ACP,
                              std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                  static_cast<size_t>(text.size())));
}

}  // namespace window
