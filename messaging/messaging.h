// The messaging component: message composition, SMTP delivery and the stream that keeps a copy.
//
// Contract
// - Objects: Message, Configuration, Stream (created by CreateMessage, CreateConfiguration and
//   CreateStream, which return null when creation fails) and BodyPart (made by the message).
//   Each object is used by one thread at a time; objects of different messages are independent.
// - Calls that can fail return a Status; after a failure, Status::description() is the
//   component's readable account of it (UTF-8), e.g. the SMTP server's last error reply
//   "535 5.7.8 Authentication credentials invalid" or "Failed to connect to ... port 25 ...".
// - Fields (Configuration, Message, BodyPart) are set with GetFields().SetItem(name, value) and
// take
//   effect after GetFields().Update().
// - A message is composed as MIME (7-bit, CR LF line ends, no line over 998 bytes) when it is saved
//   into a stream (GetDataSource().SaveToObject(stream, "_Stream")) or sent (Send()); an unchanged
//   message gives the same bytes both times, so a saved copy is exactly what was sent.
// - Send() delivers over one SMTP connection per call (libcurl), with the envelope sender taken
//   from From and the recipients from To, CC and BCC.
// - Certificates are verified against the system's trust store, or against the file that the
//   environment variable SSL_CERT_FILE names when it is set.
// - Texts handed in are ANSI (the process's ANSI code page); see message.h for the details of
//   composition, configuration.h for the delivery settings and stream.h for saved copies.
#pragma once

#include "messaging/body_part.h"
#include "messaging/configuration.h"
#include "messaging/fields.h"
#include "messaging/message.h"
#include "messaging/objects.h"
#include "messaging/status.h"
#include "messaging/stream.h"
