// Temporary folders and files for the messaging tests.
#pragma once

#include <string>

#include "tests/support/smtp_server.h"
#include "tests/support/temp_home.h"

namespace messaging_test {

// Temporary folders (Join(name) is a file in one) and whole files, as every test has them.
using test_support::ReadFile;
using test_support::TempFolder;
using test_support::WriteFile;

// sha256sum's view of a file, to compare with the checker's view of a decoded part.
inline std::string Sha256OfFile(const std::string& path) {
    std::string output;
    test_support::RunPeerProgram({"/usr/bin/sha256sum", "-b", path}, &output);
    return output.substr(0, output.find(' '));
}

// Every byte value once, and then some: a payload that any text mangling would change.
inline std::string BinaryPayload() {
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    }
    bytes += "\r\n.\r\n\n.\r\r";
    return bytes;
}

// The first framing fault of a message: a line over 998 bytes, a bare CR or a bare LF.
inline std::string FramingFault(const std::string& bytes) {
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return "bare CR";
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return "bare LF";
        if (bytes[i] == '\n') {
            if (i - 1 - line_start > 998) return "line over 998 bytes";
            line_start = i + 1;
        }
    }
    for (unsigned char c : bytes) {
        if (c >= 0x80) return "8-bit byte";
    }
    return {};
}

}  // namespace messaging_test
