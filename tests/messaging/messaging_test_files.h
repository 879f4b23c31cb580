// Temporary folders and files for the messaging tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/smtp_server.h"

namespace messaging_test {

class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/messaging-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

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
