// The stream object: receives a composed message and writes it to a file.
//
// It must be opened before it can receive a message or be saved. The file it writes holds exactly
// the bytes that are sent for the message (7-bit, CR LF line ends), so it is valid text in every
// character set that agrees with US-ASCII on those bytes; CHARSET accepts only such character sets
// and names the one of the file ("us-ascii" until one is set).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "messaging/status.h"

namespace messaging {

// SAVETOFILE options.
inline constexpr std::int32_t kSaveCreateNotExist = 1;   // fails when the file exists
inline constexpr std::int32_t kSaveCreateOverWrite = 2;  // replaces an existing file

class Stream {
public:
    Status Open();
    bool IsOpen() const { return open_; }

    // CHARSET (set): refused, keeping the current name, for a name iconv does not know or a
    // character set that writes US-ASCII text differently (UTF-16, EBCDIC, ...).
    Status SetCharset(std::string_view name);
    const std::string& Charset() const { return charset_; }

    // SAVETOFILE: writes the stream's bytes to the path (through a temporary file in the same
    // folder that is renamed into place, so a reader never sees half a message).
    Status SaveToFile(const std::string& path, std::int32_t options) const;

    // What the stream holds; replaced by every message saved into it.
    const std::string& Data() const { return data_; }
    Status Write(std::string bytes);

private:
    bool open_ = false;
    std::string charset_ = "us-ascii";
    std::string data_;
};

}  // namespace messaging
