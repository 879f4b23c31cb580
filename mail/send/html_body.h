// Text processing of a mail body: the HTML switch, the "_embed attachments" directive and the
// scan that turns local picture links of an HTML body into "cid:" references.
//
// Everything here works on the ANSI text of the body. Nothing touches a file or the messaging
// component directly: the directive receives the file search as a function, and the picture scan
// reaches the world only through PictureHooks (does a file exist, report a missing one, add the
// picture to the message), so the send worker plugs in the real file system and message object
// and the tests plug in a temporary folder.
//
// The scan, in the order the send worker relies on:
//   - "<IMG" and "<Img" become "<img" before every look (other letter cases are not tags);
//   - a tag runs from "<img" to the next ">"; a copy of it gets "SRC="/"Src=" -> "src=",
//     "CID:"/"Cid:" -> "cid:", "=3D" -> "=" and loses every "=" followed by CR LF;
//   - no "src=" in the copy ends the scan (later tags stay links);
//   - a source already starting with "cid:" is left alone;
//   - the byte after "src=" is taken as the opening quote; the source runs to the next double
//     quote (none ends the scan);
//   - a source starting with exactly "http:" is handed over unchanged; any other is a file path
//     (see PictureSourceToPath); a missing file is reported and its tag stays as written;
//   - each picture added is referred to as "cid:<reference name>", and every occurrence of its
//     tag in the body is rewritten, so identical tags share one body part.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/text/replace_all.h"

namespace kestrom {

// The phrase that turns the mail's attachments into pictures shown in the body.
inline constexpr std::string_view kEmbedDirective = "_embed attachments";

// On when the body holds "</" anywhere or starts with the directive (letter case as written).
[[nodiscard]] bool IsHtmlBody(std::string_view body);

// Splits an attachments text at every "," and ";" and trims the blanks around each item. Empty
// items are kept: they simply match no file.
[[nodiscard]] std::vector<std::string> SplitAttachmentList(std::string_view attachments);

// The plain files matching one item (wildcards in its last part), each as the item's folder part
// followed by the found name, in the order of the file search.
using FileSearch = std::function<std::vector<std::string>(std::string_view item)>;

// Carries out the directive when the body holds it and `attachments` is not empty: wraps a body
// without "<HTML>" (in any ASCII letter case) in "<html>" CR LF ... CR LF "</html>", replaces
// every occurrence of the directive's token by one "<p><img ...></p>" paragraph per matching
// file, and empties `attachments`. The token's "height=" and "width=" are found in any ASCII
// letter case. Returns true when it did so. Only call it for a body whose HTML switch is on.
bool ApplyEmbedDirective(std::string& body, std::string& attachments, const FileSearch& search);

// A picture source that is not an "http:" address, as a file path: a leading "file://" is
// removed (leaving the absolute path of a file URL), every "\" becomes "/" (bodies written with
// the other separator keep working), every "%20" becomes a blank, and a relative
// path is put after `base_folder` (the body file's folder, or the program's folder), which ends
// in "/" or is empty.
[[nodiscard]] std::string PictureSourceToPath(std::string_view source,
                                              std::string_view base_folder);

// The name a picture is referred to by: for an "http:" source the text after its last ":", for
// a file path the text after its last "/" (the whole text when there is none).
[[nodiscard]] std::string PictureReferenceName(std::string_view source);

enum class AddPictureResult {
    Added,             // the related part exists and carries its Content-ID
    PartRefused,       // the component refused the part: the mail is dropped
    ContentIdRefused,  // the part's Content-ID was refused: the mail fails
};

struct PictureHooks {
    std::function<bool(const std::string& path)> file_exists;
    // Called with "Could not find " and the path; the scan goes on.
    std::function<void(const std::string& text)> report;
    // Adds the picture (a file path or an "http:" address) as a related part named `reference`.
    std::function<AddPictureResult(const std::string& source, const std::string& reference)> add;
};

enum class EmbedResult {
    Done,      // every link found up to the end (or up to a tag that ends the scan) handled
    FailMail,  // a related part or its Content-ID was refused: the mail fails with a report
};

// Embeds the pictures an HTML body links to. `base_folder` is where relative sources live (ends
// in "/"). On FailMail the body is left part way through and must not be used. The time taken
// grows with the length of the body and the number of its tags, not with their product.
EmbedResult EmbedLinkedPictures(std::string& body, std::string_view base_folder,
                                const PictureHooks& hooks);

}  // namespace kestrom
