// The text protocol between the mail tests and kestrom_probe, a small program linked to the real
// libkestrom.so (so the library loads when the program starts and unloads when it exits, as in
// the programs that use it).
//
// The probe's arguments are commands: an exported function's name followed by its arguments, one
// argv element each, any number of commands in a row. Text arguments are escaped with Escape
// (so any byte can pass); "@null" passes a null pointer; "@repeat:N:text" passes text repeated N
// times. Number arguments are decimal. The probe's own commands (waitidle, threads, remove,
// abandon) are listed at the top of kestrom_probe.cpp.
//
// For every command the probe prints one line: the function's name, then its result and every
// text or number it filled, tab-separated, each escaped with Escape. A null text result prints
// "@null". Buffer getters get a larger buffer pre-filled with kCanary and print "overrun" as a
// last field when a byte past the stated capacity changed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace probe {

inline constexpr char kCanary = 0x5A;
inline constexpr std::string_view kNull = "@null";

// Printable ASCII stays; "\" becomes "\\"; every other byte (tab, CR, LF, non-ASCII) "\xHH".
inline std::string Escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
                   HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "@repeat:N:" + Escape(text).
inline std::string Repeat(size_t count, std::string_view text) {
    return "@repeat:" + std::to_string(count) + ":" + Escape(text);
}

// One output line split at tabs, each field unescaped (except "@null", kept as is).
inline std::vector<std::string> SplitLine(std::string_view line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(
            Unescape(line.substr(start, tab == std::string_view::npos ? line.npos : tab - start)));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

inline std::vector<std::vector<std::string>> SplitOutput(std::string_view out) {
    std::vector<std::vector<std::string>> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string_view::npos) end = out.size();
        lines.push_back(SplitLine(out.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

}  // namespace probe
