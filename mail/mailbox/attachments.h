// The attachments of the loaded message: the named parts found by the name scan, their names, and
// their bodies saved as files in a folder. Pure functions over the message lines and part starts
// of a LoadedMessage (loaded_message.h), apart from the one that writes the files.
//
// Name scan, for each part start in order (a part's header block is the run of lines after its
// part start up to the first empty line):
//   - a line that begins with "content-type:" (any letter case) and holds " name=" (a blank, then
//     "name=" exactly) is the part's name line; when that Content-Type line holds none, the line
//     right after it is, if it holds " name=" (so a folded parameter on a line that begins with a
//     blank is found, one after a tab is not); else reading goes on after that line;
//   - any other line is passed over; an empty line ends the header block without a name;
//   - when the message lines run out, the whole scan ends: no later part start is looked at.
//   Only the first name line of a part counts. The name is the text after the first " name=" to
//   the end of the line, every leading and trailing double quote removed and nothing else changed
//   (a ";" or parameters after it stay; encoded words are not decoded).
//
// Body of a named part: the lines after the name line up to the first empty line finish its
// header block; the body is base64 when one of them begins with
// "content-transfer-encoding: base64" (any case; a line before the name line is not seen).
//   base64: the lines after the empty line, up to (not including) the first empty line or the
//           first line that begins with the part's delimiter line; each line cut to 259
//           characters and decoded by itself (Base64Decode).
//   text:   the lines after the empty line up to the first line that begins with the delimiter
//           line, each through DecodeMimeText with the UTF-8 mark clear.
//   When the lines run out before the body's end line, nothing is saved and the whole scan ends.
//
// Saved files. The Windows original joined folder, "\" and the name unchanged, so a hostile name
// ("../../.bashrc", "/etc/cron.d/x") wrote anywhere the user can. SafeAttachmentFileName makes
// the name one plain file name inside the folder:
//   - every "/" and "\" becomes "_" (the name is one path component, never a folder path);
//   - every "." at the start becomes "_" (so it is never "." or "..", nor a hidden file);
//   - a name that is empty or holds a zero byte gives no file name (nothing is written).
// Every other byte stays as it is; a name the file system still refuses (too long) writes nothing.
// The file is that name in the POP3 folder. An empty POP3 folder setting (a new account's default)
// names no folder: nothing is saved. The folder is opened once and every file is reached through
// it, never through a symbolic link of that name (not even one swapped in during the save). Each
// file is written whole to a temporary file in the folder and renamed into place
// (platform/atomic_file.h), so a full disk or a failed write leaves the file that was there before
// as it was. A part with an empty name or an empty body, a folder that does not exist, a file held
// by another program or one that cannot be written whole is not counted; there is no message. The
// folder is never created. Parts that save under the same file name would replace one another in
// turn: the file is written once, with the last of them, and that write counts once for each of
// them (a write that fails counts none).
//
// Cost: the scans read each line a bounded number of times, also when many parts open inside one
// header block (a crafted message may hold hundreds of thousands), and each file is written once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mailbox/line_store.h"

namespace kestrom {

// The names of the named parts, in part-start order.
[[nodiscard]] std::vector<std::string> AttachmentNames(const LineStore& lines,
                                                       const LineNumbers& part_starts);

// The name as a file name inside the folder (see above); empty when it cannot be one.
[[nodiscard]] std::string SafeAttachmentFileName(std::string_view name);

// One named part as the save functions select it: its name and its body, lines
// body_first..body_end-1 of the message, base64 or text.
struct AttachmentPart {
    std::string_view name;  // points into the message lines
    int32_t body_first = 0;
    int32_t body_end = 0;
    bool base64 = false;
};

// Walks the named parts whose name equals `only_name` exactly (every named part without it) and
// calls `take` with each whose body ends before the message does; the scan ends where the rules
// above end it.
void SelectAttachments(const LineStore& lines, const LineNumbers& part_starts,
                       const std::optional<std::string_view>& only_name,
                       const std::function<void(const AttachmentPart&)>& take);

// Decodes a selected part's body in one pass and hands its bytes to `take` in pieces of at most
// 64 KiB (a decoded text line longer than that whole), in order; false as soon as `take` refuses
// one. No text is made per base64 line and nothing the size of the whole body is held.
bool DecodeAttachment(const LineStore& lines, const AttachmentPart& part,
                      const std::function<bool(std::string_view)>& take);
// The decoded bytes of a selected part's body, whole.
[[nodiscard]] std::string AttachmentBytes(const LineStore& lines, const AttachmentPart& part);

// Saves the selected parts into `folder`; the number of files written.
int32_t SaveAttachments(const LineStore& lines, const LineNumbers& part_starts,
                        const std::string& folder,
                        const std::optional<std::string_view>& only_name);

}  // namespace kestrom
