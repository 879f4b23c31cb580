// Messages whose body is lines of one shape, for what loading a message costs in memory whatever
// its lines: long lines as mail programs write them, and the shapes that cost the most per byte
// (empty lines, one-character lines, lines ended by a CR alone).
//
//   for (const auto& shape : test_support::kLineShapes)
//       Load(test_support::MessageOfShape(shape, 20 * 1000 * 1000));
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

struct LineShape {
    const char* name;
    std::string_view line;  // one body line with its line end
};

inline constexpr LineShape kLineShapes[] = {
    {"76-character lines",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/ABCDEFGHIJKL\r\n"},
    {"empty lines", "\r\n"},
    {"one-character lines", "x\r\n"},
    {"CR-only line ends", "\r"},
};

// A header line, the empty line that ends the header, then body lines of `shape` up to at least
// `bytes` bytes in all.
inline std::string MessageOfShape(const LineShape& shape, size_t bytes) {
    std::string message = "Subject: lines of one shape\r\n\r\n";
    message.reserve(bytes + shape.line.size());
    while (message.size() < bytes) message += shape.line;
    return message;
}

}  // namespace test_support
