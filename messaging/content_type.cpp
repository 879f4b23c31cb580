/*
 * Maps a file name's extension to a MIME type through a fixed table of 23 lowercase extensions,
 * and falls back to application/octet-stream.
 */
#include "messaging/content_type.h"

#include <array>
#include <utility>

#include "messaging/header_text.h"

namespace messaging {

std::string ContentTypeForName(std::string_view file_name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kTypes{{
        {"gif", "image/gif"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"jpe", "image/jpeg"},
        {"png", "image/png"},
        {"bmp", "image/bmp"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"ico", "image/x-icon"},
        {"svg", "image/svg+xml"},
        {"webp", "image/webp"},
        {"pdf", "application/pdf"},
        {"zip", "application/zip"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"xml", "text/xml"},
        {"rtf", "application/rtf"},
        {"doc", "application/msword"},
        {"xls", "application/vnd.ms-excel"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    }};
    std::size_t dot = file_name.rfind('.');
    std::size_t slash = file_name.find_last_of("/\\:");
    // The dot counts only when it comes after the last "/", "\" or ":", so "v1.2/readme" has no
    // extension, while "photo.JPG" lowers to "jpg" and gives image/jpeg.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        std::string extension = AsciiLower(file_name.substr(dot + 1));
        for (const auto& [known, type] : kTypes) {
            if (extension == known) return std::string(type);
        }
    }
    // Reached when there is no dot, when the name ends in a dot (an empty extension), or when the
    // extension is not in the table.
    return "application/octet-stream";
}

}  // namespace messaging
