// Message files: the loaded message's lines written to a plain text file and read back, so a
// message can be kept on disk and read again without a POP3 session.
//
// File form: one message line per line, no framing, no character-set conversion.
//   Written: every message line followed by CR LF, the last one too.
//   Read (MessageFileLines): a line ends at a CR, and an LF right after that CR belongs to the line
//   end; a lone LF is an ordinary character (a file with LF-only ends is one long line). A Ctrl-Z
//   (0x1A) ends the file. A last line without a line end counts; an empty line is a line.
//
// Results, as the exported functions give them:
//   ExportMessage        0 written; -1 empty path or no message lines (no file touched);
//                        -2 the file cannot be created, is held by another program, is not a
//                        plain file, or cannot be written in full. The lines go to a temporary
//                        file in the target's folder that is renamed into place only when whole
//                        (platform/atomic_file.h), so a failure (a full disk) leaves the file that
//                        was there before as it was. A symbolic link at the path is followed once.
//   ImportMessageHeader  0 loaded; -1 empty path; -2 cannot be opened (missing, held by another,
//   ImportMessage        not a plain file: a FIFO or a device is never read), holds more than
//                        kMessageCeiling bytes (message_limits.h), or a read failed; -3 the file
//                        holds no line. A failure leaves the message unchanged.
// ImportMessageHeader replaces only the header lines: the file's lines before its first empty line
// (at most kHeaderLineCapacity). ImportMessage replaces the header lines the same way and the
// message lines with every line of the file, empties the boundaries and the attachment names, and
// makes every line that begins with "--" a part start (closing delimiters and signature
// separators too); no leading dot is removed. The file is read in pieces straight into the block
// where its lines stay and cut there (line_store.h), so an import holds about the file's size
// whatever its lines, and never more than the lines and one piece while it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mailbox/line_store.h"

namespace kestrom {

struct LoadedMessage;

// The lines of a message file's bytes, as views into them.
[[nodiscard]] std::vector<std::string_view> MessageFileLines(std::string_view bytes);

int32_t ExportMessage(const LineStore& message_lines, const std::string& path);
int32_t ImportMessageHeader(const std::string& path, LoadedMessage& message);
int32_t ImportMessage(const std::string& path, LoadedMessage& message);

}  // namespace kestrom
