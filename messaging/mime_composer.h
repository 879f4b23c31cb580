// Composition of a Message as MIME bytes with GMime.
//
// Layout:
//   text only:        text/plain
//   HTML:             multipart/alternative (text/plain made from the HTML, text/html)
//   HTML + related:   multipart/alternative (text/plain, multipart/related (text/html, parts))
//   text + related:   multipart/related (text/plain, parts)
//   + attachments:    multipart/mixed (the above, attachment, ...)
// The texts handed in (ANSI) are declared in the ANSI code page's character set; the generated
// plain text is UTF-8. Text parts are 7bit when they can be, else quoted-printable; related parts
// and attachments are base64. Every line ends in CR LF and none is longer than 998 bytes.
#pragma once

#include <string>

#include "messaging/status.h"

namespace messaging {

class Message;

// What stays the same each time one message is composed.
struct CompositionStamp {
    std::string date;           // RFC 5322 date-time
    std::string message_id;     // without angle brackets
    std::string boundary_stem;  // each multipart's boundary is the stem and its number
};

// A stamp for a message composed now, whose Message-ID takes the domain of `from_address`.
CompositionStamp NewCompositionStamp(const std::string& from_address);

Status ComposeMime(const Message& message, const CompositionStamp& stamp, std::string& out);

// The first line longer than 998 bytes, CR or LF not in a CR LF pair, or 8-bit byte, as a
// reason; empty when the bytes are a well-formed 7-bit message.
std::string CheckMessageLines(const std::string& bytes);

}  // namespace messaging
