// The pure text helpers under composition and fetching.
#include <gtest/gtest.h>

#include "messaging/content_type.h"
#include "messaging/header_text.h"
#include "messaging/html_text.h"
#include "messaging/http_fetch.h"
#include "messaging/mime_composer.h"

namespace {

using messaging::SplitAddressItems;
using Items = std::vector<std::string>;

// Semicolons and commas split the text only outside quoted strings, parenthesised comments and
// angle brackets. A backslash-escaped quote does not end a quoted string, each item is trimmed,
// and empty items are dropped, so " ; , ;" gives nothing.
TEST(AddressItems, SplitOutsideQuotesCommentsAndBrackets) {
    struct Case {
        const char* text;
        Items items;
    };
    const Case cases[] = {
        {"", {}},
        {" ; , ;", {}},
        {"a@x.example", {"a@x.example"}},
        {"a@x.example; b@y.example,c@z.example", {"a@x.example", "b@y.example", "c@z.example"}},
        {"\"Doe, John; Jr\" <j@x.example>;k@y.example",
         {"\"Doe, John; Jr\" <j@x.example>", "k@y.example"}},
        {"\"a \\\" ; b\" <q@x.example>", {"\"a \\\" ; b\" <q@x.example>"}},
        {"x@y.example (Sales; North, East)", {"x@y.example (Sales; North, East)"}},
        {"<odd;but@x.example>", {"<odd;but@x.example>"}},
        {"\ta@x.example \t", {"a@x.example"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitAddressItems(c.text), c.items);
    }
}

TEST(HeaderText, LineBreaksBecomeOneBlank) {
    // A run of line breaks in any style becomes a single blank. For example, "d\r\n\r\ne" becomes
    // "d e".
    EXPECT_EQ(messaging::FoldLineBreaks("a\r\nb\nc\rd\r\n\r\ne"), "a b c d e");
    EXPECT_EQ(messaging::FoldLineBreaks("plain"), "plain");
}

TEST(HeaderText, LineEndsBecomeLf) {
    // CRLF and a lone CR each become one LF. So "d\r\r\ne" is a lone CR followed by a CRLF, and
    // gives "d\n\ne".
    EXPECT_EQ(messaging::NormalizeLineEnds("a\r\nb\rc\nd\r\r\ne"), "a\nb\nc\nd\n\ne");
}

// Spaces are kept, while each non-ASCII byte and each tab is percent-escaped on its own.
TEST(HeaderText, ContentIdEscapesWhatAHeaderCannotHold) {
    EXPECT_EQ(messaging::EncodeContentId("<My Logo.gif>"), "<My Logo.gif>");
    EXPECT_EQ(messaging::EncodeContentId("<caf\xC3\xA9.png>"), "<caf%C3%A9.png>");
    EXPECT_EQ(messaging::EncodeContentId("<a\tb>"), "<a%09b>");
}

TEST(HeaderText, EncodedWordsHoldWholeCharactersAndFitTheirLimit) {
    EXPECT_EQ(messaging::Utf8EncodedWords(""), "");
    // Even all-ASCII text comes back as an encoded word here.
    EXPECT_EQ(messaging::Utf8EncodedWords("a =?b?"), "=?utf-8?B?YSA9P2I/?=");
    // 44 ASCII bytes and a two-byte character: the character starts the second word.
    const std::string text = std::string(44, 'x') + "\xC3\xA9";
    const std::string words = messaging::Utf8EncodedWords(text);
    std::string base64;
    for (int i = 0; i < 14; ++i) base64 += "eHh4";
    EXPECT_EQ(words, "=?utf-8?B?" + base64 + "eHg=?=\n =?utf-8?B?w6k=?=");
    // Each step measures one word between "\n " separators, and end + 2 skips the separator.
    for (std::size_t start = 0, end; start < words.size(); start = end + 2) {
        end = std::min(words.find("\n ", start), words.size());
        EXPECT_LE(end - start, 75u);
    }
}

// A header name must be non-empty and hold no space, no colon and no byte above 127.
TEST(HeaderText, HeaderNames) {
    EXPECT_TRUE(messaging::IsHeaderName("X-MSMail-Priority"));
    EXPECT_FALSE(messaging::IsHeaderName(""));
    EXPECT_FALSE(messaging::IsHeaderName("X Bad"));
    EXPECT_FALSE(messaging::IsHeaderName("X:Bad"));
    EXPECT_FALSE(messaging::IsHeaderName("X-\xE9"));
}

// Head, script, style and comment content is dropped, and an unclosed style drops everything after
// it. Paragraphs end with a blank line, breaks and list items with a newline, and table cells are
// joined by a blank. Whitespace collapses, and non-empty output ends in a newline.
TEST(HtmlText, RendersTheTextAReaderWouldSee) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {"plain words", "plain words\n"},
        {"<p>One</p><p>Two</p>", "One\n\nTwo\n"},
        {"a<br>b<BR/>c", "a\nb\nc\n"},
        {"<html><head><title>x</title><style>p{color:red}</style></head><body>Hi</body></html>",
         "Hi\n"},
        {"<script>var a = '<p>';</script>Shown", "Shown\n"},
        {"<STYLE>p{}</Style>a<Script>x</SCRIPT >b<style>never closed", "ab\n"},
        {"<!-- <p>hidden</p> -->Shown", "Shown\n"},
        {"  lots \r\n of \t  space  ", "lots of space\n"},
        {"&lt;tag&gt; &amp; &quot;q&quot; &#233; &#xE9; &euro; &bogus; & alone",
         "<tag> & \"q\" \xC3\xA9 \xC3\xA9 \xE2\x82\xAC &bogus; & alone\n"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc\n"},
        {"<ul><li>one</li><li>two</li></ul>", "one\ntwo\n"},
        {"1 < 2 and <img src=\"x>y.png\"> end", "1 < 2 and end\n"},
        {"&#0; &#1114112; &#xD800;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD\n"},
        {"a&#13;b&#10;&#10;&#10;c&#32;&#32;d&#9;e&#xD;&#xA;&#12;", "a b c d e\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(messaging::HtmlToText(c.html), c.text);
    }
}

TEST(ProxyBypass, LocalMeansAHostWithoutADot) {
    struct Case {
        const char* bypass;
        const char* host;
        bool direct;
    };
    const Case cases[] = {
        {"<local>", "intranet", true},         {"<local>", "localhost", true},
        {"<LOCAL>", "printer", true},          {"<local>", "127.0.0.1", false},
        {"<local>", "www.example.com", false}, {"", "intranet", false},
        {"other; <local>", "intranet", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bypass) + " / " + c.host);
        EXPECT_EQ(messaging::BypassesProxy(c.bypass, c.host), c.direct);
    }
}

TEST(ContentTypes, ByExtension) {
    EXPECT_EQ(messaging::ContentTypeForName("Logo.GIF"), "image/gif");
    EXPECT_EQ(messaging::ContentTypeForName("photo.jpeg"), "image/jpeg");
    EXPECT_EQ(messaging::ContentTypeForName("invoice.pdf"), "application/pdf");
    // A name with no extension, or with a dot only in a folder part, gets
    // application/octet-stream.
    EXPECT_EQ(messaging::ContentTypeForName("README"), "application/octet-stream");
    EXPECT_EQ(messaging::ContentTypeForName("dir.png/file"), "application/octet-stream");
}

TEST(MessageLines, FramingFaultsAreNamed) {
    // An empty result means the text is framed correctly; otherwise the result names the first
    // kind of fault found.
    EXPECT_EQ(messaging::CheckMessageLines("a\r\nb\r\n"), "");
    EXPECT_EQ(messaging::CheckMessageLines("a\nb"), "an LF without CR");
    EXPECT_EQ(messaging::CheckMessageLines("a\rb"), "a CR without LF");
    EXPECT_EQ(messaging::CheckMessageLines("caf\xE9\r\n"), "a byte outside 7-bit ASCII");
    // The 998-byte limit counts the line without its CRLF, so 998 bytes pass and 999 bytes fail.
    EXPECT_EQ(messaging::CheckMessageLines(std::string(998, 'x') + "\r\n"), "");
    EXPECT_EQ(messaging::CheckMessageLines(std::string(999, 'x') + "\r\n"),
              "a line longer than 998 bytes");
}

}  // namespace
