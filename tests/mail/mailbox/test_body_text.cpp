// The body-text rules over a loaded message: which part gives the plain-text or HTML body, how
// each line is decoded, and what the test functions answer. One table of messages; one of lines.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "mail/mailbox/body_text.h"
#include "mail/mailbox/loaded_message.h"
#include "tests/mail/mailbox/mailbox_messages.h"

namespace {

using kestrom::BodyKind;
using mailbox_test::Load;

// One row: the raw line without its end, whether the UTF-8 mark is passed, and the exact bytes
// DecodeMimeText must give back.
struct LineCase {
    const char* name;
    std::string_view line;
    bool utf8_mark;
    // Rows whose output holds a zero byte give the view an explicit length, because a plain
    // literal would stop at that byte.
    std::string_view decoded;
};

// An = escape always takes the two characters after it. Two hex digits in either case give their
// byte, a digit then a non-digit gives that digit, and two non-digits give zero, so =100 yields
// 0x10 and then a literal 0. A trailing = drops the line's CR LF, while a trailing =4 swallows
// only the CR.
const LineCase kLineCases[] = {
    {"plain line gets CR LF", "Dear customer,", false, "Dear customer,\r\n"},
    {"soft line break", "joined with the next=", false, "joined with the next"},
    {"only the last = is a soft break", "a==", false, std::string_view("a\0", 2)},
    {"escape", "caf=E9 =3D sign", false, "caf\xE9 = sign\r\n"},
    {"small hex letters", "=e9", false, "\xE9\r\n"},
    {"=100 is 0x10 then 0", "word=100", false,
     "word\x10"
     "0\r\n"},
    {"digit and no digit gives the digit", "=4x!", false, "\x04!\r\n"},
    {"two no digits give zero", "a=xyb", false, std::string_view("a\0b\r\n", 5)},
    {"=4 at the end eats the CR", "ab=4", false, "ab\x04\n"},
    {"nbsp and amp", "a&nbsp;b&amp;c&ampnbsp", false, "a ;b&;c&nbsp\r\n"},
    {"amp is not undone twice", "&amp;amp;", false, "&;amp;\r\n"},
    {"utf8 converted with the mark", "caf\xC3\xA9", true, "caf\xE9\r\n"},
    {"utf8 kept without the mark", "caf\xC3\xA9", false, "caf\xC3\xA9\r\n"},
    {"escapes come after the conversion", "caf=C3=A9", true, "caf\xC3\xA9\r\n"},
    {"empty line", "", false, "\r\n"},
};

// &nbsp; and &amp; become a blank and an & with their semicolon kept, in one pass that does not
// rescan its output, so &ampnbsp ends as &nbsp. With the mark, C3 A9 becomes the single byte E9
// before escapes are undone, so =C3=A9 comes out as two bytes.
TEST(DecodeMimeText, LineRules) {
    for (const LineCase& c : kLineCases) {
        EXPECT_EQ(kestrom::DecodeMimeText(c.line, c.utf8_mark), c.decoded) << c.name;
    }
}

// Two parts of one boundary: a quoted-printable plain part and an HTML part.
const char kAlternative[] =
    "Content-Type: multipart/alternative; boundary=\"alt\"\n"
    "\n"
    "--alt\n"
    "Content-Type: text/plain; charset=iso-8859-1\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "Dear customer, your invoice is =\n"
    "attached. Total: 12=2C50 =80\n"
    "--alt\n"
    "content-type: TEXT/HTML; charset=\"UTF-8\"\n"
    "\n"
    "<p>Total&nbsp;12,50&amp;=E2=82=AC caf\xC3\xA9</p>\n"
    "--alt--\n"
    "epilogue";

// A part declared base64 still counts for HasBodyText, but its body is not decoded and BodyText is
// empty.
const char kBase64PlainOnly[] =
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain; charset=UTF-8\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "SGVsbG8=\n"
    "--b--";

// The encoding field matches in any case, so the first part is passed over and the second one
// used; its iso-8859-1 charset leaves the UTF-8 bytes as they are.
const char kBase64ThenPlain[] =
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain; charset=UTF-8\n"
    "content-transfer-encoding: BASE64\n"
    "\n"
    "SGVsbG8=\n"
    "--b\n"
    "Content-Type: text/plain; charset=iso-8859-1\n"
    "\n"
    "caf\xC3\xA9\n"
    "--b--";

// The kind is read only from the header line right after the delimiter, so this part has none.
const char kTypeNotFirst[] =
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Transfer-Encoding: 7bit\n"
    "Content-Type: text/plain\n"
    "\n"
    "hidden\n"
    "--b--";

const char kUtf8Capital[] =
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain; charset=\"UTF-8\"\n"
    "\n"
    "caf\xC3\xA9\n"
    "--b--";

// Only the capital spelling UTF-8 switches conversion on; this spelling keeps both bytes.
const char kUtf8Small[] =
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain; charset=\"utf-8\"\n"
    "\n"
    "caf\xC3\xA9\n"
    "--b--";

// A charset on a folded continuation line is not seen, so nothing is converted.
const char kUtf8Folded[] =
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain;\n"
    " charset=\"UTF-8\"\n"
    "\n"
    "caf\xC3\xA9\n"
    "--b--";

// The type must follow the colon and a blank; without the blank the part has no kind.
const char kNoBlankAfterColon[] =
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Type:text/plain\n"
    "\n"
    "no kind\n"
    "--b--";

// With no closing delimiter the body runs to the last line, and its empty line comes out as CR LF.
const char kNotClosed[] =
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "\n"
    "first\n"
    "\n"
    "last";

// The part's header never reaches an empty line: the part still counts for HasBodyText, but
// BodyText gives nothing.
const char kHeaderNeverEnds[] =
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "X-Note: no empty line follows";

// The delimiter is the last line, so no type line follows it.
const char kPartStartOnLastLine[] =
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b";

// The first part's body ends at once at the next delimiter, and that empty body is the answer.
const char kEmptyBodyFirst[] =
    "Content-Type: multipart/mixed; boundary=b\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "\n"
    "second\n"
    "--b--";

// No boundary is declared, so --b is body text. The body runs to the end with base64 and the UTF-8
// charset ignored, yet =3D is still undone.
const char kSinglePart[] =
    "From: billing@example.org\n"
    "Content-Type: text/plain; charset=\"UTF-8\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "caf\xC3\xA9 =3D\n"
    "\n"
    "--b\n"
    "end";

// Without parts or a Content-Type line there is no body of either kind.
const char kNoContentType[] =
    "From: billing@example.org\n"
    "\n"
    "Body";

// Loaded from a file, the "-- " separator is a part start, so no part with a kind is found; loaded
// from the server, the one plain body keeps the separator.
const char kSignature[] =
    "From: billing@example.org\n"
    "Content-Type: text/plain\n"
    "\n"
    "Body\n"
    "-- \n"
    "Billing";

// Only a file load makes the "--" line a part start. Its type line gives the body, which stops at
// the next part start, the "-- " line.
const char kSignatureThenType[] =
    "From: billing@example.org\n"
    "\n"
    "--\n"
    "Content-Type: text/plain\n"
    "\n"
    "after\n"
    "-- \n"
    "Billing";

// One message row: the loader, the kind asked for, and the expected answers of HasBodyText and
// BodyText.
struct BodyCase {
    const char* name;
    const char* message;
    Load load;
    BodyKind kind;
    bool has;
    std::string_view text;
};

// The HTML part matches despite its lower-case field name and capital type, its quoted UTF-8
// charset converts it, and a file load gives the same text.
const BodyCase kBodyCases[] = {
    {"qp plain part", kAlternative, Load::FromServer, BodyKind::PlainText, true,
     "Dear customer, your invoice is attached. Total: 12,50 \x80\r\n"},
    {"html part: entities, escapes after the conversion", kAlternative, Load::FromServer,
     BodyKind::Html, true, "<p>Total ;12,50&;\xE2\x82\xAC caf\xE9</p>\r\n"},
    {"html part from a file: the closing delimiter ends it too", kAlternative, Load::FromFile,
     BodyKind::Html, true, "<p>Total ;12,50&;\xE2\x82\xAC caf\xE9</p>\r\n"},
    {"base64 plain part is declared but not decoded", kBase64PlainOnly, Load::FromServer,
     BodyKind::PlainText, true, ""},
    {"base64 part passed over, the next plain part taken", kBase64ThenPlain, Load::FromServer,
     BodyKind::PlainText, true, "caf\xC3\xA9\r\n"},
    {"content type not the first header line", kTypeNotFirst, Load::FromServer, BodyKind::PlainText,
     false, ""},
    {"UTF-8 on the first header line converts", kUtf8Capital, Load::FromServer, BodyKind::PlainText,
     true, "caf\xE9\r\n"},
    {"utf-8 in small letters does not", kUtf8Small, Load::FromServer, BodyKind::PlainText, true,
     "caf\xC3\xA9\r\n"},
    {"UTF-8 on a folded line does not", kUtf8Folded, Load::FromServer, BodyKind::PlainText, true,
     "caf\xC3\xA9\r\n"},
    {"no blank after the colon: no kind", kNoBlankAfterColon, Load::FromServer, BodyKind::PlainText,
     false, ""},
    {"body to the end without a closing delimiter", kNotClosed, Load::FromServer,
     BodyKind::PlainText, true, "first\r\n\r\nlast\r\n"},
    {"header block to the end: passed over", kHeaderNeverEnds, Load::FromServer,
     BodyKind::PlainText, true, ""},
    {"part start on the last line", kPartStartOnLastLine, Load::FromServer, BodyKind::PlainText,
     false, ""},
    {"the first part reaching its body counts, empty or not", kEmptyBodyFirst, Load::FromServer,
     BodyKind::PlainText, true, ""},
    {"no parts: after the header's type line, unconverted, escapes undone, to the end", kSinglePart,
     Load::FromServer, BodyKind::PlainText, true, "caf\xC3\xA9 =\r\n\r\n--b\r\nend\r\n"},
    {"no parts and no html type", kSinglePart, Load::FromServer, BodyKind::Html, false, ""},
    {"no parts and no content type", kNoContentType, Load::FromServer, BodyKind::PlainText, false,
     ""},
    {"a signature separator read from a file is a part start", kSignature, Load::FromFile,
     BodyKind::PlainText, false, ""},
    {"the same message from the server", kSignature, Load::FromServer, BodyKind::PlainText, true,
     "Body\r\n-- \r\nBilling\r\n"},
    {"a part found after a separator line", kSignatureThenType, Load::FromFile, BodyKind::PlainText,
     true, "after\r\n"},
    {"nothing loaded", "", Load::FromServer, BodyKind::PlainText, false, ""},
};

TEST(BodyText, MessageRules) {
    // One message serves every row, so each row relies on LoadLines replacing what the row before
    // loaded.
    kestrom::LoadedMessage message;
    for (const BodyCase& c : kBodyCases) {
        mailbox_test::LoadLines(message, c.message, c.load);
        EXPECT_EQ(kestrom::HasBodyText(message.message_lines, message.part_starts, c.kind), c.has)
            << c.name;
        EXPECT_EQ(kestrom::BodyText(message.message_lines, message.part_starts, c.kind), c.text)
            << c.name;
    }
}

// Each 998-byte line gives 1000 bytes with its CR LF, 40000 in all. The cut at 32767 keeps 32
// whole lines and the first 767 bytes of the 33rd, with no line end after them.
TEST(BodyText, KeepsTheFirst32767Characters) {
    kestrom::LoadedMessage message;
    std::string text = "Content-Type: text/plain\n\n";
    const std::string line(998, 'x');
    for (int i = 0; i < 40; ++i) text += line + "\n";
    mailbox_test::LoadLines(message, text, Load::FromServer);
    const std::string body =
        kestrom::BodyText(message.message_lines, message.part_starts, BodyKind::PlainText);
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += line + "\r\n";
    EXPECT_EQ(body, expected.substr(0, 32767));
}

// =00 gives a zero byte that ends the decoded line: "after" and that line's CR LF are dropped, and
// the next line decodes as usual.
TEST(BodyText, AZeroByteEndsItsLineOnly) {
    kestrom::LoadedMessage message;
    mailbox_test::LoadLines(message, "Content-Type: text/plain\n\nbefore=00after\nnext",
                            Load::FromServer);
    EXPECT_EQ(kestrom::BodyText(message.message_lines, message.part_starts, BodyKind::PlainText),
              "beforenext\r\n");
}

// Many parts opening one after the other inside one header block (a crafted message): every part
// start is followed by a type line, and the header block is one for all of them. The first part
// that reaches a body gives it; a block that declares base64 or never ends passes all of them over.
std::string ManyParts(int parts, std::string_view type_line, std::string_view rest) {
    std::string text = "Content-Type: multipart/mixed; boundary=b\n\n";
    // No empty line separates the parts, so every delimiter and type line falls into one header
    // block that only rest can end.
    for (int i = 0; i < parts; ++i) text.append("--b\n").append(type_line).append("\n");
    return text.append(rest);
}

TEST(BodyText, ManyPartsInOneHeaderBlock) {
    struct Case {
        const char* name;
        std::string_view type_line;
        std::string_view rest;
        BodyKind kind;
        std::string_view text;
    };
    // The HTML case gives each part a lower-case type with an unquoted UTF-8 charset plus a second
    // field; the leading newline of rest ends the block.
    const Case cases[] = {
        {"the block never ends", "Content-Type: text/plain", "X-Last: 1", BodyKind::PlainText, ""},
        {"the block declares base64", "Content-Type: text/plain",
         "Content-Transfer-Encoding: base64\n\nQUJD\n--b--", BodyKind::PlainText, ""},
        {"the block ends: the body up to the next delimiter", "Content-Type: text/plain",
         "X-Last: 1\n\nbody=\n line\n--b--", BodyKind::PlainText, "body line\r\n"},
        {"html parts among other lines", "content-type: text/html; charset=UTF-8\nX-Other: 1",
         "\n<p>caf\xC3\xA9</p>", BodyKind::Html, "<p>caf\xE9</p>\r\n"},
    };
    kestrom::LoadedMessage message;
    for (const Case& c : cases) {
        for (const Load load : {Load::FromServer, Load::FromFile}) {
            mailbox_test::LoadLines(message, ManyParts(20000, c.type_line, c.rest), load);
            // The check is at least 20000 because a file load also counts the closing --b-- as a
            // part start.
            ASSERT_GE(message.part_starts.Count(), 20000) << c.name;
            // HasBodyText is true in every case, even where BodyText is empty.
            EXPECT_TRUE(kestrom::HasBodyText(message.message_lines, message.part_starts, c.kind))
                << c.name;
            EXPECT_EQ(kestrom::BodyText(message.message_lines, message.part_starts, c.kind), c.text)
                << c.name;
        }
    }
}

}  // namespace
