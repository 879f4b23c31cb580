// Composition as Python's email package reads it.
#include <gtest/gtest.h>

#include "messaging/messaging.h"
#include "tests/messaging/messaging_test_files.h"

namespace {

using messaging::Message;
using messaging_test::TempFolder;
using test_support::MessageSummary;

// Keeps the saved bytes next to the parser's summary, so a test can check both the wire form (for
// example that a Bcc address appears nowhere in the bytes) and the headers as a reader decodes
// them.
struct Composed {
    std::string bytes;
    MessageSummary summary;
};

// Saves the message through its data source into an opened stream, writes the stream to
// message.eml (overwriting, so one folder can take several compositions) and hands that file to
// CheckMessage. Every composed message must parse with no "error" key and no defects, and must
// pass FramingFault: CRLF line ends only, no line over 998 bytes and no 8-bit byte. EXPECT rather
// than ASSERT keeps the Composed filled on a failure, so the caller's own checks still run and
// report.
Composed ComposeAndCheck(Message& message, const TempFolder& folder) {
    Composed composed;
    auto stream = messaging::CreateStream();
    // The stream must be open before SaveToObject can write into it.
    EXPECT_TRUE(stream->Open().ok());
    // The same save path that test_delivery.cpp uses for its reference copy, so both suites look
    // at the bytes that Send would transmit.
    messaging::Status saved = message.GetDataSource().SaveToObject(*stream, "_Stream");
    EXPECT_TRUE(saved.ok()) << saved.description();
    const std::string path = folder.Join("message.eml");
    EXPECT_TRUE(stream->SaveToFile(path, messaging::kSaveCreateOverWrite).ok());
    // An unreadable file leaves the bytes empty and does not stop the test; the summary checks
    // below still report.
    composed.bytes = messaging_test::ReadFile(path).value_or("");
    composed.summary = test_support::CheckMessage(path);
    // The "error" key is present only when parsing failed; its text goes into the failure message.
    EXPECT_EQ(composed.summary.count("error"), 0u) << composed.summary["error"];
    EXPECT_EQ(composed.summary["defects"], "");
    EXPECT_EQ(messaging_test::FramingFault(composed.bytes), "");
    return composed;
}

// EXPECT, because a gtest ASSERT can only be used in a function returning void.
std::shared_ptr<Message> NewMessage() {
    auto message = messaging::CreateMessage();
    EXPECT_TRUE(message);
    return message;
}

// The single non-ASCII bytes given to From and Subject come back as multi-byte UTF-8. So the
// composer reads setter texts in the ANSI code page, which is windows-1252 in this process
// (PlainBodyKeepsItsTextWithinLineLimits sees it declared).
TEST(Compose, HeadersAsAParserSeesThem) {
    TempFolder folder;
    auto message = NewMessage();
    ASSERT_TRUE(message
                    ->SetFrom("\"Jos\xE9 Garc\xED"
                              "a\" <jose@shop.example>")
                    .ok());
    ASSERT_TRUE(message->SetReplyTo("billing@shop.example").ok());
    // The ';' between addresses comes back as ','. The comma inside the quoted name stays in the
    // name and splits nothing.
    ASSERT_TRUE(message->SetTo("\"Doe, John\" <john@client.example>; ann@client.example").ok());
    ASSERT_TRUE(message->SetCC("cc1@client.example, cc2@client.example").ok());
    // Bcc recipients belong to the envelope only: below, the parser finds no Bcc header and the
    // raw bytes hold no trace of the address.
    ASSERT_TRUE(message->SetBCC("hidden@client.example").ok());
    ASSERT_TRUE(message->SetSubject("Invoice 42 \x80 10,00 for Fran\xE7ois").ok());
    ASSERT_TRUE(message->SetTextBody("Hello").ok());
    Composed composed = ComposeAndCheck(*message, folder);
    MessageSummary& s = composed.summary;

    // The parser gives the display name without the quotes it was set with.
    EXPECT_EQ(s["header:from"],
              "Jos\xC3\xA9 Garc\xC3\xAD"
              "a <jose@shop.example>");
    EXPECT_EQ(s["header:reply-to"], "billing@shop.example");
    EXPECT_EQ(s["header:to"], "\"Doe, John\" <john@client.example>, ann@client.example");
    EXPECT_EQ(s["header:cc"], "cc1@client.example, cc2@client.example");
    EXPECT_EQ(s.count("header:bcc"), 0u);
    EXPECT_EQ(composed.bytes.find("hidden@client.example"), std::string::npos);
    EXPECT_EQ(s["header:subject"], "Invoice 42 \xE2\x82\xAC 10,00 for Fran\xC3\xA7ois");
    // raw:subject is the header as written, before decoding; "=?" shows that the text went out as
    // encoded words.
    EXPECT_NE(s["raw:subject"].find("=?"), std::string::npos) << "non-ASCII text is encoded words";
    EXPECT_EQ(s["header:mime-version"], "1.0");
    EXPECT_FALSE(s["header:date"].empty());
    // The Message-ID ends in the domain of the From address.
    EXPECT_NE(s["header:message-id"].find("@shop.example>"), std::string::npos);
    // A message with only a text body is a single text/plain part, with no multipart wrapper.
    EXPECT_EQ(s["structure"], "text/plain");
}

// No text given to a header can start a header of its own, whichever property carries it.
TEST(Compose, LineBreaksInHeaderTextsStartNoHeader) {
    // A name for SCOPED_TRACE and a setter call. The lambdas capture nothing, so they convert to
    // plain function pointers.
    struct Case {
        const char* name;
        void (*apply)(Message&);
    };
    // Setter statuses are thrown away with (void). A setter may refuse such a text or clean it,
    // and either outcome passes, as long as no extra header shows up in the composed message.
    const Case cases[] = {
        {"subject CR LF",
         [](Message& m) { (void)m.SetSubject("Hi\r\nBcc: evil@attacker.example"); }},
        {"subject LF", [](Message& m) { (void)m.SetSubject("Hi\nX-Injected: 1"); }},
        {"subject CR", [](Message& m) { (void)m.SetSubject("Hi\rX-Injected: 1"); }},
        {"subject blank line", [](Message& m) { (void)m.SetSubject("Hi\r\n\r\nX-Injected: 1"); }},
        {"to", [](Message& m) { (void)m.SetTo("a@b.example\r\nX-Injected: 1"); }},
        {"from name",
         [](Message& m) { (void)m.SetFrom("\"Eve\r\nX-Injected: 1\" <eve@b.example>"); }},
        {"field",
         [](Message& m) {
             (void)m.GetFields().SetItem("urn:schemas:mailheader:X-Note", "a\r\nX-Injected: 1");
             (void)m.GetFields().Update();
         }},
    };
    // Each case gets a fresh message and folder, so nothing carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        auto message = NewMessage();
        ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
        ASSERT_TRUE(message->SetTo("client@client.example").ok());
        ASSERT_TRUE(message->SetTextBody("Body").ok());
        c.apply(*message);
        Composed composed = ComposeAndCheck(*message, folder);
        // The texts try to add X-Injected or Bcc, so the absence of both in the parsed headers
        // shows that no line break reached the header section.
        EXPECT_EQ(composed.summary.count("header:x-injected"), 0u);
        EXPECT_EQ(composed.summary.count("header:bcc"), 0u);
        // The body is unchanged, so a blank line inside a header text did not end the headers
        // early. The composer ends the body with CRLF.
        EXPECT_EQ(composed.summary["part:0:text"], "Body\r\n");
    }
}

// An address header needs an address: an empty text writes no header at all.
TEST(Compose, EmptyAddressTextsWriteNoHeader) {
    TempFolder folder;
    auto message = NewMessage();
    ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
    ASSERT_TRUE(message->SetReplyTo("").ok());
    ASSERT_TRUE(message->SetTo("client@client.example").ok());
    // " ; " holds only a separator and blanks and counts as empty. To is still checked at the end,
    // to show that the headers around the empty ones kept their own lines.
    ASSERT_TRUE(message->SetCC(" ; ").ok());
    ASSERT_TRUE(message->SetBCC("").ok());
    ASSERT_TRUE(message->SetTextBody("Body").ok());
    Composed composed = ComposeAndCheck(*message, folder);
    EXPECT_EQ(composed.summary.count("header:reply-to"), 0u);
    EXPECT_EQ(composed.summary.count("header:cc"), 0u);
    EXPECT_EQ(composed.summary.count("header:bcc"), 0u);
    EXPECT_EQ(composed.summary["header:to"], "client@client.example");
}

// The body mixes LF, CR and CRLF line ends, a line that starts with a dot and a 2500-byte line.
// The reader gets each line end as CRLF, the dot line as it was, and the long line whole.
// FramingFault still passes, so the long line is wrapped on the wire and joined again when it is
// decoded.
TEST(Compose, PlainBodyKeepsItsTextWithinLineLimits) {
    TempFolder folder;
    auto message = NewMessage();
    const std::string long_line(2500, 'x');
    ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
    ASSERT_TRUE(message->SetTo("client@client.example").ok());
    // A 1500-character subject with no blank to break at also comes back whole.
    ASSERT_TRUE(message->SetSubject(std::string(1500, 'S')).ok());
    ASSERT_TRUE(message->SetTextBody("Caf\xE9 line\nunix\rold mac\r\n.dot\r\n" + long_line).ok());
    Composed composed = ComposeAndCheck(*message, folder);
    MessageSummary& s = composed.summary;
    EXPECT_EQ(s["part:0:type"], "text/plain");
    // A body with a non-ASCII byte is declared in the process's ANSI code page.
    EXPECT_EQ(s["part:0:charset"], "windows-1252");
    EXPECT_EQ(s["part:0:text"],
              "Caf\xC3\xA9 line\r\nunix\r\nold mac\r\n.dot\r\n" + long_line + "\r\n");
    EXPECT_EQ(s["header:subject"], std::string(1500, 'S'));
}

// Texts joined from padded fields hold long runs of blanks; the message still composes, with
// each run cut to what a line holds and the words around it kept.
TEST(Compose, LongRunsOfBlanksInHeaderTexts) {
    TempFolder folder;
    auto message = NewMessage();
    // Blank runs of 1200 spaces and 600 tabs each come back as exactly 76 of the same character.
    // The words on both sides are kept unchanged.
    const std::string blanks(1200, ' ');
    ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
    ASSERT_TRUE(message->SetTo("client@client.example").ok());
    ASSERT_TRUE(
        message->SetSubject("Invoice 42" + blanks + "Fran\xE7ois" + std::string(600, '\t') + "end")
            .ok());
    // A custom header set through Fields only reaches the message after Update on the next call.
    // PriorityAndNotificationFields shows that fields set without Update are not written.
    ASSERT_TRUE(
        message->GetFields().SetItem("urn:schemas:mailheader:X-Note", "a" + blanks + "b").ok());
    ASSERT_TRUE(message->GetFields().Update().ok());
    ASSERT_TRUE(message->SetTextBody("Body").ok());
    Composed composed = ComposeAndCheck(*message, folder);
    MessageSummary& s = composed.summary;
    EXPECT_EQ(s["header:subject"], "Invoice 42" + std::string(76, ' ') + "Fran\xC3\xA7ois" +
                                       std::string(76, '\t') + "end");
    EXPECT_EQ(s["header:x-note"], "a" + std::string(76, ' ') + "b");
    // Mime-Version, written after the long headers, still parses as a header of its own.
    EXPECT_EQ(s["header:mime-version"], "1.0");
}

// Text that looks like the start of an encoded word ("=?x?b?") is still text: it reaches the
// reader whole, and no header line is broken around it.
TEST(Compose, HeaderTextsThatLookEncoded) {
    // Seven non-ASCII words make the headers long enough to need more than one line, so the
    // composer has to choose where to break them.
    const std::string names =
        " M\xFCller M\xFCller M\xFCller M\xFCller M\xFCller M\xFCller M\xFCller";
    const std::string names_utf8 =
        " M\xC3\xBCller M\xC3\xBCller M\xC3\xBCller M\xC3\xBCller "
        "M\xC3\xBCller M\xC3\xBCller M\xC3\xBCller";
    TempFolder folder;
    auto message = NewMessage();
    ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
    ASSERT_TRUE(message->SetTo("client@client.example").ok());
    ASSERT_TRUE(message->SetSubject("Invoice =?x?b?" + names).ok());
    ASSERT_TRUE(message->GetFields()
                    .SetItem("urn:schemas:mailheader:X-Note", "=?iso-8859-1?q?abc?=" + names)
                    .ok());
    // An address is written as it stands.
    ASSERT_TRUE(message->GetFields()
                    .SetItem(messaging::cdoReturnReceiptTo, "\"=?x?\" <r@shop.example>")
                    .ok());
    ASSERT_TRUE(message->GetFields().Update().ok());
    ASSERT_TRUE(message->SetTextBody("Body").ok());
    Composed composed = ComposeAndCheck(*message, folder);
    MessageSummary& s = composed.summary;
    EXPECT_EQ(s["header:subject"], "Invoice =?x?b?" + names_utf8);
    EXPECT_EQ(s["header:x-note"], "=?iso-8859-1?q?abc?=" + names_utf8);
    // Return-Receipt-To is an address header, so its quoted name is not treated as encoded text.
    EXPECT_EQ(s["header:return-receipt-to"], "\"=?x?\" <r@shop.example>");
    EXPECT_EQ(s["header:mime-version"], "1.0");
}

TEST(Compose, HtmlBodyWithPicturesAndAttachments) {
    TempFolder folder;
    const std::string logo = folder.Join("logo.png");
    const std::string photo = folder.Join("My Logo.gif");
    const std::string invoice = folder.Join("invoice.pdf");
    // Different suffixes make the three files differ, so each sha256 check below can only match
    // its own part.
    messaging_test::WriteFile(logo, messaging_test::BinaryPayload() + "png");
    messaging_test::WriteFile(photo, messaging_test::BinaryPayload() + "gif");
    messaging_test::WriteFile(invoice, messaging_test::BinaryPayload());

    auto message = NewMessage();
    ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
    ASSERT_TRUE(message->SetTo("client@client.example").ok());
    // Each picture becomes a related part with a Content-ID of "<name>", matching the cid:
    // references in the HTML. The space in "My Logo.gif" stays in the Content-ID.
    for (const auto& [path, name] :
         {std::pair{logo, "logo.png"}, std::pair{photo, "My Logo.gif"}}) {
        messaging::RelatedBodyPart added =
            message->AddRelatedBodyPart(path, name, messaging::kRefTypeId);
        ASSERT_TRUE(added.status.ok()) << added.status.description();
        ASSERT_TRUE(added.part);
        ASSERT_TRUE(added.part->GetFields()
                        .SetItem(messaging::kContentIdField, std::string("<") + name + ">")
                        .ok());
        ASSERT_TRUE(added.part->GetFields().Update().ok());
    }
    // The title and the style must not reach the plain-text alternative, and the entities &nbsp;,
    // &euro; and &amp; must be turned into their characters there.
    ASSERT_TRUE(
        message
            ->SetHTMLBody("<html><head><title>T</title><style>p{}</style></head><body>"
                          "<p>Dear Fran\xE7ois,</p><p>Total:&nbsp;10&euro; &amp; more<br>"
                          "Thanks</p><img src=\"cid:logo.png\"><img src=\"cid:My Logo.gif\">"
                          "</body></html>")
            .ok());
    ASSERT_TRUE(message->AddAttachment(invoice).ok());
    Composed composed = ComposeAndCheck(*message, folder);
    MessageSummary& s = composed.summary;

    EXPECT_EQ(s["structure"],
              "multipart/mixed(multipart/alternative(text/plain,multipart/related(text/html,"
              "image/png,image/gif)),application/pdf)");
    // The derived text holds characters from the decoded entities and is declared utf-8, while the
    // HTML keeps windows-1252. Paragraphs become blank-line gaps, and <br> becomes a line break.
    EXPECT_EQ(s["part:0.1.1:charset"], "utf-8");
    EXPECT_EQ(s["part:0.1.1:text"],
              "Dear Fran\xC3\xA7ois,\r\n\r\nTotal: 10\xE2\x82\xAC & more\r\nThanks\r\n");
    EXPECT_EQ(s["part:0.1.2.1:charset"], "windows-1252");
    EXPECT_NE(s["part:0.1.2.1:text"].find("Dear Fran\xC3\xA7ois"), std::string::npos);
    EXPECT_EQ(s["part:0.1.2.2:content_id"], "<logo.png>");
    EXPECT_EQ(s["part:0.1.2.2:sha256"], messaging_test::Sha256OfFile(logo));
    EXPECT_EQ(s["part:0.1.2.3:content_id"], "<My Logo.gif>");
    EXPECT_EQ(s["part:0.1.2.3:sha256"], messaging_test::Sha256OfFile(photo));
    EXPECT_EQ(s["part:0.2:filename"], "invoice.pdf");
    EXPECT_EQ(s["part:0.2:disposition"], "attachment");
    EXPECT_EQ(s["part:0.2:sha256"], messaging_test::Sha256OfFile(invoice));
}

// The file types come from the extensions: .txt gives text/plain and an unknown extension gives
// application/octet-stream. One file name holds a line break.
TEST(Compose, AttachmentNamesAndTypes) {
    TempFolder folder;
    const std::string resume = folder.Join("r\xE9sum\xE9 2024.txt");
    const std::string data = folder.Join("export.unknownext");
    const std::string two_lines = folder.Join("two\nX-Injected: lines.txt");
    messaging_test::WriteFile(resume, "caf\xE9\n");
    messaging_test::WriteFile(data, messaging_test::BinaryPayload());
    messaging_test::WriteFile(two_lines, "x");
    auto message = NewMessage();
    ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
    ASSERT_TRUE(message->SetTo("client@client.example").ok());
    ASSERT_TRUE(message->AddAttachment(resume).ok());
    ASSERT_TRUE(message->AddAttachment(data).ok());
    ASSERT_TRUE(message->AddAttachment(two_lines).ok());
    Composed composed = ComposeAndCheck(*message, folder);
    MessageSummary& s = composed.summary;
    // With no body set, the mixed message still starts with a text/plain part at 0.1, so the three
    // attachments sit at 0.2 to 0.4.
    EXPECT_EQ(s["structure"],
              "multipart/mixed(text/plain,text/plain,application/octet-stream,text/plain)");
    EXPECT_EQ(s["part:0.2:filename"], "r\xC3\xA9sum\xC3\xA9 2024.txt");
    EXPECT_EQ(s["part:0.2:sha256"], messaging_test::Sha256OfFile(resume));
    EXPECT_EQ(s["part:0.3:filename"], "export.unknownext");
    EXPECT_EQ(s["part:0.3:sha256"], messaging_test::Sha256OfFile(data));
    // The line break in the file name comes back as a space, and no header is started by it.
    EXPECT_EQ(s["part:0.4:filename"], "two X-Injected: lines.txt");
    EXPECT_EQ(s.count("header:x-injected"), 0u);

    // Adding a file that does not exist fails, even after the message has been composed, and the
    // description names the file.
    messaging::Status missing = message->AddAttachment(folder.Join("missing.pdf"));
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.description().find("missing.pdf"), std::string::npos);
}

TEST(Compose, PriorityAndNotificationFields) {
    TempFolder folder;
    auto message = NewMessage();
    ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
    ASSERT_TRUE(message->SetReplyTo("replies@shop.example").ok());
    ASSERT_TRUE(message->SetTo("client@client.example").ok());
    messaging::Fields& fields = message->GetFields();
    ASSERT_TRUE(fields.SetItem("urn:schemas:mailheader:X-MSMail-Priority", "High").ok());
    // Numeric values are written per header: X-Priority 2 becomes "2", while importance 2 becomes
    // "high".
    ASSERT_TRUE(fields.SetItem("urn:schemas:mailheader:X-Priority", 2).ok());
    ASSERT_TRUE(fields.SetItem("urn:schemas:httpmail:importance", 2).ok());
    ASSERT_TRUE(fields.SetItem(messaging::cdoReturnReceiptTo, "replies@shop.example").ok());
    ASSERT_TRUE(message->SetMDNRequested(1).ok());

    // Fields take effect only once updated.
    Composed before = ComposeAndCheck(*message, folder);
    // SetMDNRequested needs no Update: Disposition-Notification-To is already written, while
    // X-Priority from the pending fields is not.
    EXPECT_EQ(before.summary.count("header:x-priority"), 0u);
    EXPECT_EQ(before.summary["header:disposition-notification-to"], "replies@shop.example");

    // After Update, the same composition picks up every pending field. The message.eml file is
    // overwritten in the same folder.
    ASSERT_TRUE(fields.Update().ok());
    Composed after = ComposeAndCheck(*message, folder);
    MessageSummary& s = after.summary;
    EXPECT_EQ(s["header:x-msmail-priority"], "High");
    EXPECT_EQ(s["header:x-priority"], "2");
    EXPECT_EQ(s["header:importance"], "high");
    EXPECT_EQ(s["header:return-receipt-to"], "replies@shop.example");
    EXPECT_EQ(s["header:disposition-notification-to"], "replies@shop.example");
}

// A field for an address header that names no address (an empty sender's read receipt, a blank
// Sender) writes no header, and the header after it keeps its own line.
TEST(Compose, AddressFieldsWithoutAnAddressWriteNoHeader) {
    // "(nobody)" is only a comment and names no address. Resent-Cc, set after it, must still
    // arrive as its own header with its own value.
    TempFolder folder;
    auto message = NewMessage();
    ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
    ASSERT_TRUE(message->SetTo("client@client.example").ok());
    ASSERT_TRUE(message->SetTextBody("Body").ok());
    messaging::Fields& fields = message->GetFields();
    ASSERT_TRUE(fields.SetItem(messaging::cdoDispositionNotificationTo, "").ok());
    ASSERT_TRUE(fields.SetItem("urn:schemas:mailheader:Sender", " ; ").ok());
    ASSERT_TRUE(fields.SetItem("urn:schemas:mailheader:Resent-To", "(nobody)").ok());
    ASSERT_TRUE(fields.SetItem("urn:schemas:mailheader:Resent-Cc", "cc@client.example").ok());
    ASSERT_TRUE(fields.Update().ok());
    Composed composed = ComposeAndCheck(*message, folder);
    MessageSummary& s = composed.summary;
    EXPECT_EQ(s.count("header:disposition-notification-to"), 0u);
    EXPECT_EQ(s.count("header:sender"), 0u);
    EXPECT_EQ(s.count("header:resent-to"), 0u);
    EXPECT_EQ(s["header:resent-cc"], "cc@client.example");
    EXPECT_EQ(s["header:mime-version"], "1.0");
    EXPECT_EQ(s["structure"], "text/plain");
    EXPECT_EQ(s["part:0:text"], "Body\r\n");
}

// Each of these is refused when it is set, before any Update: Content-Type and Bcc as fields, a
// header name containing a space, importance 7 (while 2 is accepted above), and a name outside the
// urn:schemas forms.
TEST(Compose, FieldsThatAreRefused) {
    auto message = NewMessage();
    messaging::Fields& fields = message->GetFields();
    EXPECT_FALSE(fields.SetItem("urn:schemas:mailheader:Content-Type", "text/html").ok());
    EXPECT_FALSE(fields.SetItem("urn:schemas:mailheader:Bcc", "x@y.example").ok());
    EXPECT_FALSE(fields.SetItem("urn:schemas:mailheader:Bad Name", "x").ok());
    EXPECT_FALSE(fields.SetItem("urn:schemas:httpmail:importance", 7).ok());
    EXPECT_FALSE(fields.SetItem("something:else", "x").ok());
}

// The message is multipart, with an HTML body and an attachment. Identical bytes on the second
// Compose mean that generated parts, such as the Date, the Message-ID and the part boundaries, are
// kept between compositions. /etc/hostname serves as a file that exists on the test machine.
TEST(Compose, AnUnchangedMessageComposesToTheSameBytes) {
    TempFolder folder;
    auto message = NewMessage();
    ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
    ASSERT_TRUE(message->SetTo("client@client.example").ok());
    ASSERT_TRUE(message->SetHTMLBody("<p>Hi</p>").ok());
    ASSERT_TRUE(message->AddAttachment("/etc/hostname").ok());
    std::string first, second;
    ASSERT_TRUE(message->Compose(first).ok());
    ASSERT_TRUE(message->Compose(second).ok());
    EXPECT_EQ(first, second);
}

// An accepted text is checked against the parser's To header. A refused one is checked against its
// exact description when one is given, and otherwise only for a non-empty description.
TEST(Compose, AddressTexts) {
    struct Case {
        const char* text;
        bool accepted;
        const char* header;  // as the parser reads the To header, or the failure's description
    };
    const Case cases[] = {
        {"a@x.example; b@y.example", true, "a@x.example, b@y.example"},
        {"a@x.example,b@y.example;", true, "a@x.example, b@y.example"},
        {"\"Smith; Jones\" <sj@x.example>", true, "\"Smith; Jones\" <sj@x.example>"},
        {"Ann <ann@x.example> ; ; bob@y.example", true, "Ann <ann@x.example>, bob@y.example"},
        {"bad address", false, ""},
        {"ok@x.example; not an address", false, ""},
        {"a@x.example\r\nX-Injected: 1", false, ""},
        {"Team: a@x.example", false, ""},
        {"jos\xE9@x.example", false, ""},
        {"\"Eve\" <eve@x.example>, <>", false, ""},
        // Every item must hold an address: a display name left outside quotes is refused by name.
        {"Smith, John <john@example.com>", false, "Invalid e-mail address: Smith"},
        {"john@example.com, postmaster", false, "Invalid e-mail address: postmaster"},
        {"<john>", false, "Invalid e-mail address: <john>"},
        {"john@", false, "Invalid e-mail address: john@"},
        {"@example.com", false, "Invalid e-mail address: @example.com"},
        {"\"Smith, John\" <john@example.com>", true, "\"Smith, John\" <john@example.com>"},
        // A name keeps the character set of its encoded word when that set can hold it; a set
        // that is no character set, or cannot hold the name, gives way to UTF-8.
        {"=?iso-8859-1?q?Jos=E9?= <jose@x.example>", true, "Jos\xC3\xA9 <jose@x.example>"},
        {"=?utf\xA6-8?q?x?=\"\x80\" <a@example.org>", true, "x\xE2\x82\xAC <a@example.org>"},
        {"=?no-such-set?q?Ann?= <ann@x.example>", true, "Ann <ann@x.example>"},
        {"=?us-ascii?q?x?=\"\x80\" <a@example.org>", true, "x\xE2\x82\xAC <a@example.org>"},
    };
    // Each text gets a fresh message, with From already set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto message = NewMessage();
        ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
        messaging::Status set = message->SetTo(c.text);
        EXPECT_EQ(set.ok(), c.accepted);
        if (!c.accepted) {
            EXPECT_FALSE(set.description().empty());
            // An empty expected description means that any non-empty description passes.
            if (*c.header != '\0') {
                EXPECT_EQ(set.description(), c.header);
            }
            EXPECT_EQ(message->To(), "");
            continue;
        }
        // Only accepted texts are composed, each in its own folder.
        TempFolder folder;
        EXPECT_EQ(ComposeAndCheck(*message, folder).summary["header:to"], c.header);
    }
}

}  // namespace
