// Mails sent through the real library to a real SMTP server, each received message read back by
// Python's email package: headers, envelope, structure, embedded pictures and attachments.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "tests/mail/send/send_fixture.h"

using namespace send_test;
using test_support::SmtpServer;
using test_support::SmtpServerOptions;

namespace {

// Replaces each %XX with the byte of its two hex digits, so my%20photo.gif becomes "my photo.gif".
// A % with fewer than two characters after it is copied as it is.
std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The parts of a summary whose key ends in `key`, by part path.
std::map<std::string, std::string> PartValues(const test_support::MessageSummary& summary,
                                              const std::string& key) {
    // Only names starting with "part:" count, and the path is what lies between that prefix and
    // the last colon. For example, "part:0:text" with key "text" files its value under "0".
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : summary) {
        if (name.rfind("part:", 0) != 0) continue;
        const size_t colon = name.rfind(':');
        if (name.substr(colon + 1) == key) values[name.substr(5, colon - 5)] = value;
    }
    return values;
}

// sha256sum prints the 64-character hex digest first, then the file name, so the first 64
// characters compare directly with the parser's sha256 values.
std::string Sha256(const std::string& path) {
    std::string out;
    test_support::RunPeerProgram({"/usr/bin/sha256sum", path}, &out);
    return out.substr(0, 64);
}

}  // namespace

// Adds nothing to SendTest; it only gives these tests their own suite name.
class SendDelivery : public SendTest {};

TEST_F(SendDelivery, PlainMailHeadersEnvelopeStatusAndLog) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    KSSETFROMREPLYTO("default@example.com", "replies@example.com");

    Mail mail;
    mail.sender = "";  // takes the default sender
    mail.to = "Anna Berg <anna@example.com>; bob@example.org";
    mail.cc = "carol@example.net";
    mail.bcc = "hidden@example.com";
    mail.subject = "Invoice 1001";
    mail.body = "Dear customer,\r\nyour invoice is attached.\r\n";
    // KSSENDMAILWAIT writes the sender it actually used into this buffer. Here that is the default
    // set by KSSETFROMREPLYTO, because the passed sender is empty.
    char sender[128] = {};
    ASSERT_EQ(KSSENDMAILWAIT(sender, mail.to.c_str(), mail.cc.c_str(), mail.bcc.c_str(),
                             mail.subject.c_str(), mail.body.c_str(), ""),
              1);
    EXPECT_STREQ(sender, "default@example.com");
    EXPECT_EQ(KSMAILSTATUS(), 0);
    EXPECT_EQ(LastError(), kSent);

    const auto received = server.WaitForMessages(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].mail_from, "default@example.com");
    // The envelope gets To, Cc and Bcc addresses in that order, with display names stripped.
    EXPECT_EQ(received[0].rcpt_tos,
              (std::vector<std::string>{"anna@example.com", "bob@example.org", "carol@example.net",
                                        "hidden@example.com"}));
    auto summary = Parse(received[0]);
    EXPECT_EQ(summary["defects"], "");
    EXPECT_EQ(summary["structure"], "text/plain");
    EXPECT_EQ(summary["header:from"], "default@example.com");
    EXPECT_EQ(summary["header:reply-to"], "replies@example.com");
    // The semicolon between To addresses comes out as a comma and blank in the header.
    EXPECT_EQ(summary["header:to"], "Anna Berg <anna@example.com>, bob@example.org");
    EXPECT_EQ(summary["header:cc"], "carol@example.net");
    // Bcc reaches only the envelope; count is used because operator[] would insert an empty entry.
    EXPECT_EQ(summary.count("header:bcc"), 0u);
    EXPECT_EQ(summary["header:subject"], "Invoice 1001");
    EXPECT_EQ(summary.count("header:x-priority"), 0u);
    EXPECT_EQ(summary["part:0:text"], mail.body);

    // The log records the To field exactly as given, not the Cc or Bcc addresses.
    const auto log = SentLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(std::regex_match(log[0].date, std::regex(R"(\d{4}-\d{2}-\d{2})")));
    EXPECT_TRUE(std::regex_match(log[0].time, std::regex(R"(\d{2}:\d{2}:\d{2})")));
    EXPECT_EQ(log[0].sender, "default@example.com");
    EXPECT_EQ(log[0].recipient, mail.to);
    EXPECT_EQ(log[0].subject, "Invoice 1001");
    EXPECT_EQ(log[0].saved_copy, "");
    EXPECT_EQ(log[0].status, kSent);
    // A successful send raises no message box.
    EXPECT_TRUE(boxes_.Boxes().empty());
}

// A display name from an encoded word whose character set name is broken does not sink the mail:
// the name goes out as UTF-8 in a 7-bit header.
TEST_F(SendDelivery, ANameWithABrokenCharsetGoesOutAsUtf8) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    Mail mail;
    // The charset name holds a stray 8-bit byte and the quoted name holds another. The send must
    // still succeed and keep the one address.
    mail.to = "=?utf\xA6-8?q?x?=\"\x80\" <a@example.org>";
    mail.sender = "=?no-such-set?q?Shop?= <shop@example.com>";
    ASSERT_EQ(SendWait(mail), 1) << LastError();
    EXPECT_EQ(LastError(), kSent);
    const auto received = server.WaitForMessages(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].rcpt_tos, (std::vector<std::string>{"a@example.org"}));
    // The wire must stay 7-bit, so the UTF-8 name can only arrive encoded in the header.
    for (const unsigned char c : received[0].data) ASSERT_LT(c, 0x80) << "an 8-bit byte was sent";
    auto summary = Parse(received[0]);
    EXPECT_EQ(summary["defects"], "");
    // The decoded x is followed by the quoted byte, now turned into a three-byte UTF-8 sequence.
    EXPECT_EQ(summary["header:to"], "x\xE2\x82\xAC <a@example.org>");
    // An unknown charset still yields the encoded word's text as the display name.
    EXPECT_EQ(summary["header:from"], "Shop <shop@example.com>");
}

// Line breaks in the logged texts of a mail become blanks: its record stays one line.
TEST_F(SendDelivery, ASubjectWithALineBreakIsLoggedOnOneLine) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    Mail mail;
    // The CRLF after the comma does not split or lose a recipient.
    mail.to = "anna@example.com,\r\nbob@example.org";
    mail.subject = "Invoice 1001\r\nReminder";
    ASSERT_EQ(SendWait(mail), 1) << LastError();
    const auto received = server.WaitForMessages(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].rcpt_tos,
              (std::vector<std::string>{"anna@example.com", "bob@example.org"}));
    const std::string log_text = test_support::ReadFile(LogPath()).value_or("");
    // The only newline in the whole log file is its last character, so the record is exactly one
    // line.
    EXPECT_EQ(log_text.find('\n'), log_text.size() - 1);
    const auto log = SentLog();
    ASSERT_EQ(log.size(), 1u);
    // Each CRLF pair becomes a single blank, as in the subject below.
    EXPECT_EQ(log[0].recipient, "anna@example.com, bob@example.org");
    EXPECT_EQ(log[0].subject, "Invoice 1001 Reminder");
    EXPECT_EQ(log[0].status, kSent);
}

TEST_F(SendDelivery, ReplyToIsTheSenderWithoutSettingAndPortZeroBecomes25InTheSettings) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    Mail mail;
    mail.sender = "Shop <shop@example.com>";
    ASSERT_EQ(SendWait(mail), 1);
    auto summary = Parse(server.WaitForMessages(1).at(0));
    // No reply-to was set in this fixture, so the header repeats the full sender with its display
    // name.
    EXPECT_EQ(summary["header:reply-to"], "Shop <shop@example.com>");

    // A set server with port 0 is sent to port 25, and 25 is what the settings then hold; the
    // same for a proxy with port 0, which becomes 80 while its name stays as it was.
    KSSETMAILSERVER("127.0.0.1", 0);
    KSSETMAILPROXY("proxy.invalid", 0);
    SendWait(mail);  // whether anything listens on port 25 here does not matter
    char name[128] = {};
    int32_t port = -1;
    KSGETMAILSERVER(name, &port);
    EXPECT_EQ(port, 25);
    KSGETMAILPROXY(name, &port);
    EXPECT_STREQ(name, "proxy.invalid");
    EXPECT_EQ(port, 80);
}

TEST_F(SendDelivery, Utf16BodyFileArrivesAsItsText) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    // The same marker-led UTF-16LE encoding that BodyFileText converts; the text includes
    // characters outside ASCII.
    const std::u16string text = u"Gr\u00fc\u00dfe, 5 \u20ac\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    Mail mail;
    mail.body = folder_.Write("body.txt", bytes);
    ASSERT_EQ(SendWait(mail), 1) << LastError();
    auto summary = Parse(server.WaitForMessages(1).at(0));
    EXPECT_EQ(summary["structure"], "text/plain");
    std::string received = summary["part:0:text"];  // UTF-8 as parsed; line ends as decoded
    // Carriage returns are dropped so the check does not depend on how the parser decodes line
    // ends.
    received.erase(std::remove(received.begin(), received.end(), '\r'), received.end());
    // The UTF-8 encoding of the original UTF-16 text, showing the file was converted, not sent
    // raw.
    EXPECT_EQ(received,
              "Gr\xC3\xBC\xC3\x9F"
              "e, 5 \xE2\x82\xAC\n");
}

TEST_F(SendDelivery, SecurityModes) {
    const auto& certificates = test_support::TestCertificates();
    ASSERT_EQ(certificates.error, "");
    struct Case {
        const char* name;
        SmtpServerOptions options;
        // Passed as the third and fourth arguments of KSSETMAILSECURITY; tls is whether the server
        // must see an encrypted session.
        int32_t sec_type;
        int32_t ssl;
        bool tls;
    } cases[] = {
        {"AUTH on plain SMTP", {SmtpServerOptions::Mode::Plain, "user1", "secret1"}, 1, 0, false},
        {"STARTTLS with AUTH", {SmtpServerOptions::Mode::StartTls, "user2", "secret2"}, 1, 1, true},
        {"SSL without an account has no effect", {SmtpServerOptions::Mode::Plain}, 0, 1, false},
    };
    // Each case gets a fresh server on its own port, and UseServer points the library at it before
    // the security settings change.
    for (const auto& c : cases) {
        SmtpServer server(c.options);
        ASSERT_TRUE(server.Start()) << c.name << ": " << server.Error();
        UseServer(server);
        KSSETMAILSECURITY(c.options.auth_user.c_str(), c.options.auth_password.c_str(), c.sec_type,
                          c.ssl);
        Mail mail;
        mail.subject = c.name;
        EXPECT_EQ(SendWait(mail), 1) << c.name << ": " << LastError();
        const auto received = server.WaitForMessages(1);
        ASSERT_EQ(received.size(), 1u) << c.name;
        // An empty auth_user means the session never authenticated, as in the account-less SSL
        // case.
        EXPECT_EQ(received[0].auth_user, c.options.auth_user) << c.name;
        EXPECT_EQ(received[0].tls, c.tls) << c.name;
        EXPECT_EQ(Parse(received[0])["header:subject"], c.name);
    }
}

// SSL on port 465 is TLS from the first byte; the server must listen on 465 itself.
TEST_F(SendDelivery, ImplicitTlsOnPort465) {
    // Checks first whether loopback port 465 can be bound at all. Ports below 1024 usually need
    // privileges, so the test skips instead of failing.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;  // as the server does, so a connection of an earlier run in TIME_WAIT
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);  // does not count
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(465);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bindable = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    if (!bindable) GTEST_SKIP() << "port 465 cannot be bound here";

    SmtpServerOptions options{SmtpServerOptions::Mode::ImplicitTls, "user3", "secret3"};
    options.port = 465;
    SmtpServer server(options);
    START_SERVER(server);
    KSSETMAILSERVER("127.0.0.1", 465);
    KSSETMAILSECURITY("user3", "secret3", 1, 1);
    ASSERT_EQ(SendWait(Mail{}), 1) << LastError();
    const auto received = server.WaitForMessages(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].tls);
    EXPECT_EQ(received[0].auth_user, "user3");
}

TEST_F(SendDelivery, HtmlBodyFileWithPicturesAndAttachments) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);

    const std::string logo = folder_.Write("mail/logo.png", BinaryBytes(3000, 1));
    const std::string photo = folder_.Write("mail/sub/my photo.gif", BinaryBytes(5000, 2));
    const std::string body_path =
        folder_.Write("mail/body.html",
                      "<html><body><p>Hello</p><IMG SRC=\"logo.png\" alt=\"logo\">"
                      "<img src=\"sub/my%20photo.gif\"><img src=\"logo.png\"></body></html>");
    const std::string pdf1 = folder_.Write("docs/a.pdf", BinaryBytes(20000, 3));
    const std::string pdf2 = folder_.Write("docs/b.pdf", BinaryBytes(7, 4));
    const std::string text = folder_.Write("notes.txt", "line 1\r\nline 2\r\n");
    folder_.Write("docs/.hidden.pdf", "x");

    Mail mail;
    mail.body = body_path;
    // The list mixes semicolon and comma separators, a wildcard and a name with no file. Only the
    // three existing files become attachments, and the send is still logged as sent.
    mail.attachments = folder_.Join("docs/*.pdf") + " ; " + text + ", " + folder_.Join("none.pdf");
    ASSERT_EQ(SendWait(mail), 1) << LastError();

    auto summary = Parse(server.WaitForMessages(1).at(0));
    EXPECT_EQ(summary["defects"], "");
    // The HTML body file yields a text/plain alternative and a related part with one picture per
    // img tag: logo, photo and logo again. All of this is wrapped in mixed alongside the three
    // attachments.
    EXPECT_EQ(summary["structure"],
              "multipart/mixed(multipart/alternative(text/plain,multipart/related(text/html,"
              "image/png,image/gif,image/png)),application/pdf,application/pdf,text/plain)");

    // Every cid: link of the HTML names the Content-ID of an embedded picture. The two logo tags
    // differ, so each adds its own part under the same name.
    const auto texts = PartValues(summary, "text");
    std::string html;
    for (const auto& [path, value] : texts) {
        if (value.find("<html>") != std::string::npos) html = value;
    }
    // The upper-case tag is rewritten to a lower-case img with a cid: link, its alt kept; the %20
    // in the source becomes a blank in the link.
    EXPECT_NE(html.find("<img src=\"cid:logo.png\" alt=\"logo\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<img src=\"cid:my photo.gif\"><img src=\"cid:logo.png\">"),
              std::string::npos)
        << html;
    const auto ids = PartValues(summary, "content_id");
    const auto hashes = PartValues(summary, "sha256");
    const auto names = PartValues(summary, "filename");
    // Maps each picture's Content-ID, without angle brackets and percent-decoded, to the hash of
    // its part.
    std::map<std::string, std::string> hash_by_id;
    for (const auto& [path, id] : ids) {
        if (!id.empty()) hash_by_id[PercentDecoded(id.substr(1, id.size() - 2))] = hashes.at(path);
    }
    // Three parts carry an ID, but both logo parts share one name and collapse into a single map
    // entry, so the map holds two while the count below is three.
    EXPECT_EQ(hash_by_id.size(), 2u);
    EXPECT_EQ(
        std::count_if(ids.begin(), ids.end(), [](const auto& id) { return !id.second.empty(); }),
        3);
    EXPECT_EQ(hash_by_id["logo.png"], Sha256(logo));
    EXPECT_EQ(hash_by_id["my photo.gif"], Sha256(photo));

    // Only parts with a file name are attachments; inline pictures have none, so they drop out
    // here.
    std::vector<std::pair<std::string, std::string>> attached;
    for (const auto& [path, name] : names) {
        if (!name.empty()) attached.emplace_back(name, hashes.at(path));
    }
    EXPECT_EQ(attached,
              (std::vector<std::pair<std::string, std::string>>{
                  {"a.pdf", Sha256(pdf1)}, {"b.pdf", Sha256(pdf2)}, {"notes.txt", Sha256(text)}}));
    EXPECT_EQ(LoggedStatuses(), std::vector<std::string>{kSent});
}

TEST_F(SendDelivery, EmbedDirectiveShowsAttachmentsAsPictures) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    const std::string a = folder_.Write("pics/a.png", BinaryBytes(1000, 5));
    const std::string b = folder_.Write("pics/b.png", BinaryBytes(1200, 6));
    Mail mail;
    // The directive asks for every attachment to be shown as a picture with the given height
    // attribute.
    mail.body = "_embed attachments height=120 _";
    mail.attachments = folder_.Join("pics/*.png");
    ASSERT_EQ(SendWait(mail), 1) << LastError();

    auto summary = Parse(server.WaitForMessages(1).at(0));
    // No mixed wrapper appears: the attachments are sent only as embedded pictures, not also as
    // separate attachments.
    EXPECT_EQ(summary["structure"],
              "multipart/alternative(text/plain,multipart/related(text/html,image/png,image/png))");
    std::string html;
    for (const auto& [path, value] : PartValues(summary, "text")) {
        if (value.find("<html>") != std::string::npos) html = value;
    }
    // One paragraph per attachment, in file order. The height text is copied as written, hence the
    // two blanks before src.
    EXPECT_EQ(html,
              "<html>\r\n<p><img height=120  src=\"cid:a.png\"></p>"
              "<p><img height=120  src=\"cid:b.png\"></p>\r\n</html>");
    const auto ids = PartValues(summary, "content_id");
    std::vector<std::string> id_list;
    for (const auto& [path, id] : ids) {
        if (!id.empty()) id_list.push_back(id);
    }
    // The Content-IDs are the bare file names in angle brackets, with no decoding needed.
    EXPECT_EQ(id_list, (std::vector<std::string>{"<a.png>", "<b.png>"}));
}

TEST_F(SendDelivery, SavedCopiesHoldTheSentBytesUnderOneShotAndGeneratedNames) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    const std::string saved = folder_.Join("saved");
    KSSETSAVEFOLDER(saved.c_str());
    // Returns 0 and arms "first copy" as the name of the next saved copy only.
    ASSERT_EQ(KSMAILSAVENAME("first copy"), 0);

    Mail mail;
    mail.subject = "one";
    ASSERT_EQ(Send(mail), 1);
    mail.subject = "two";
    // Send only queues the mail; WaitIdle then waits until the worker has handled both.
    Send(mail);
    ASSERT_TRUE(WaitIdle());
    const auto received = server.WaitForMessages(2);
    ASSERT_EQ(received.size(), 2u);

    const auto log = SentLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].saved_copy, saved + "/first copy");
    // The saved copy is byte for byte what the server received for that mail.
    EXPECT_EQ(test_support::ReadFile(saved + "/first copy").value_or(""), received[0].data);
    const std::string second = log[1].saved_copy;
    // The second copy gets a generated name: 20 and six digits, a dash, 0 and a digit from 0 to 8,
    // six more digits, and .eml.
    EXPECT_TRUE(std::regex_match(second, std::regex(saved + R"(/20\d{6}-0[0-8]\d{6}\.eml)")))
        << second;
    EXPECT_EQ(test_support::ReadFile(second).value_or(""), received[1].data);
}

// A one-shot name waits, armed, through runs that save nothing; the first copy saved takes it.
TEST_F(SendDelivery, OneShotNameStaysArmedWhileNothingIsSaved) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    // Armed before any save folder is set, so the first run cannot use it.
    ASSERT_EQ(KSMAILSAVENAME("kept"), 0);
    ASSERT_EQ(SendWait(Mail{}), 1) << LastError();  // no save folder: no copy
    const std::string saved = folder_.Join("saved");
    KSSETSAVEFOLDER(saved.c_str());
    ASSERT_EQ(SendWait(Mail{}), 1) << LastError();

    const auto log = SentLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].saved_copy, "");
    EXPECT_EQ(log[1].saved_copy, saved + "/kept");
    const auto received = server.WaitForMessages(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(test_support::ReadFile(saved + "/kept").value_or(""), received[1].data);
}

TEST_F(SendDelivery, PriorityReceiptAndFailureNoticeFlags) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    KSSETFROMREPLYTO("", "answers@example.com");

    // The worker is held at the start of its run (the save-folder box), so both mails are queued
    // before it composes the first: both carry the armed flags; a third, queued later, does not.
    KSSETSAVEFOLDER("");
    // Turns on the report boxes, so the missing save folder below shows one at the start of the
    // run.
    KSMAILERRORDISPLAY(1);
    {
        // A save folder that is not there: the run starts with a report box, held open.
        const std::string missing = folder_.Join("gone");
        KSSETSAVEFOLDER(missing.c_str());
        // The folder is set and then deleted, so it is missing when the worker checks it.
        std::filesystem::remove_all(missing);
    }
    boxes_.Hold(true);
    KSHIGHPRIORITY();
    KSREQUESTRECEIPT();
    KSFAILURENOTICE();
    Mail mail;
    mail.subject = "first";
    ASSERT_EQ(Send(mail), 1);
    // Once the box is up, the worker is inside its first run and has not composed anything yet.
    ASSERT_TRUE(boxes_.WaitForBoxes(1, 10000));
    mail.subject = "second";
    // While the worker is held, Send returns 0 instead of 1, yet the mail is still sent with the
    // armed flags, as the second received message shows.
    EXPECT_EQ(Send(mail), 0);
    boxes_.Hold(false);
    boxes_.Release();
    ASSERT_TRUE(WaitIdle());
    mail.subject = "third";
    // Sent only after the worker is idle, so it runs after the flags were used up by the run that
    // composed the first two.
    Send(mail);
    ASSERT_TRUE(WaitIdle());

    const auto received = server.WaitForMessages(3);
    ASSERT_EQ(received.size(), 3u);
    struct Expect {
        const char* priority;
        const char* receipt;
        const char* notice;
    } expected[] = {
        {"2", "answers@example.com", "answers@example.com"},
        {"2", "answers@example.com", "answers@example.com"},  // MDN of the receipt request
        {"", "", ""},
    };
    // operator[] gives an empty string for a missing header, so the empty expectations mean the
    // header is absent. Priority 2 comes with High and high in the two other priority headers.
    for (size_t i = 0; i < 3; ++i) {
        auto summary = Parse(received[i]);
        EXPECT_EQ(summary["header:x-priority"], expected[i].priority) << i;
        EXPECT_EQ(summary["header:x-msmail-priority"], *expected[i].priority ? "High" : "") << i;
        EXPECT_EQ(summary["header:importance"], *expected[i].priority ? "high" : "") << i;
        EXPECT_EQ(summary["header:return-receipt-to"], expected[i].receipt) << i;
        EXPECT_EQ(summary["header:disposition-notification-to"], expected[i].notice) << i;
    }
}

// KSFAILURENOTICE arms the flag once: only the next composed mail gets
// Disposition-Notification-To, set to its sender.
TEST_F(SendDelivery, FailureNoticeGoesToTheNextComposedMailOnly) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    KSFAILURENOTICE();
    Mail mail;
    mail.sender = "me@example.com";
    ASSERT_EQ(SendWait(mail), 1);
    ASSERT_EQ(SendWait(mail), 1);
    const auto received = server.WaitForMessages(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(Parse(received[0])["header:disposition-notification-to"], "me@example.com");
    // count rather than operator[], because the header must be missing entirely and not merely
    // empty.
    EXPECT_EQ(Parse(received[1]).count("header:disposition-notification-to"), 0u);
}
