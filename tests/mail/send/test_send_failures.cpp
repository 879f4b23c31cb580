// Failures with real causes: servers that refuse or vanish, files that are missing or held,
// messaging objects that cannot be created; their status texts, boxes and sent-log records.
#include <cstring>

#include "messaging/objects.h"
#include "platform/thread.h"
#include "tests/mail/send/send_fixture.h"
#include "tests/support/file_holder.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/messaging_test_hooks.h"
#include "tests/support/picture_server.h"

using namespace send_test;
using test_support::SmtpServer;
using test_support::SmtpServerOptions;

namespace {

// A loopback port on which nothing listens.
int ClosedPort() {
    // The port comes from a socket made with listening set to false, so a connection to it is
    // expected to be refused. The socket object is a temporary that is destroyed when the
    // statement ends, and only its port number is kept.
    return test_support::LoopbackSocket(/*listening=*/false).Port();
}

}  // namespace

// The fixture adds nothing of its own. Every helper used below comes from SendTest: boxes_,
// folder_, SendWait, Send, WaitIdle, LastError, SentLog, LoggedStatuses, LogPath, UseServer and
// Parse.
class SendFailures : public SendTest {};

// The test is table-driven, with one server fault per case, and each case is checked for the same
// things. The status is the component's own text, one error box carries exactly that text, and one
// sent-log record carries it too.
TEST_F(SendFailures, ServerFailuresAreReportedWithTheComponentsText) {
    struct Case {
        const char* name;
        SmtpServerOptions options;  // ignored for the closed port
        bool closed_port;
        // This is a fragment that the status must contain, not the whole status. For example,
        // "onnect" matches both "Connect" and "connect", so the closed-port case does not depend
        // on the letter case of the text.
        const char* text_holds;
    } cases[] = {
        {"closed port", {}, true, "onnect"},
        {"AUTH refused", {SmtpServerOptions::Mode::Plain, "", "", true}, false, "535"},
        {"connection dropped in DATA",
         {SmtpServerOptions::Mode::Plain, "", "", false, true},
         false,
         "The server closed the connection during DATA"},
    };
    // Error display is on for every case, so each failed mail is expected to raise exactly one
    // box.
    KSMAILERRORDISPLAY(1);
    for (const auto& c : cases) {
        // The boxes and the log file are reset at the start of each case, so the counts of 1
        // checked below refer to this case's mail alone.
        boxes_.Clear();
        std::filesystem::remove(LogPath());
        // The server object is built even for the closed-port case, but Start is called only in
        // the other branch.
        SmtpServer server(c.options);
        if (c.closed_port) {
            KSSETMAILSERVER("127.0.0.1", ClosedPort());
        } else {
            ASSERT_TRUE(server.Start()) << server.Error();
            UseServer(server);
        }
        // Only the AUTH case passes a user name and 1 as the third argument, which lets the
        // server's refusal be reached. The other cases pass an empty user and 0.
        KSSETMAILSECURITY(c.options.reject_auth ? "user" : "", "wrong",
                          c.options.reject_auth ? 1 : 0, 0);

        Mail mail;
        mail.subject = c.name;
        // With SendWait, 0 is the result of a failed mail, and later tests show 1 for a delivered
        // one.
        EXPECT_EQ(SendWait(mail), 0) << c.name;
        const std::string status = LastError();
        EXPECT_NE(status, "") << c.name;
        EXPECT_NE(status, kSent) << c.name;
        // The status must be a specific text, so an empty text, the success text or the generic
        // "Unknown Error" each fail the case.
        EXPECT_NE(status, "Unknown Error") << c.name;
        EXPECT_NE(status.find(c.text_holds), std::string::npos) << c.name << ": " << status;

        const auto boxes = boxes_.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].title, kErrorTitle);
        EXPECT_EQ(boxes[0].text, status);
        EXPECT_EQ(boxes[0].style, kBoxStyle);
        const auto log = SentLog();
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log[0].subject, c.name);
        // No save folder is set in this test, so the record names no saved copy.
        EXPECT_EQ(log[0].saved_copy, "");
        EXPECT_EQ(log[0].status, status);
    }
}

// An item of To, Cc or Bcc that holds no address (the surname of an unquoted display name) is
// refused by name before anything is sent, against a server that refuses unqualified names as
// well; the same recipients with the name quoted are delivered.
TEST_F(SendFailures, ARecipientItemWithoutAnAddressIsRefusedByName) {
    // The server refuses unqualified names. Without the up-front check, a bare surname such as
    // "Smith" would reach the server and be refused there; the check at the end shows that no mail
    // arrived at all.
    SmtpServer server({.refuse_unqualified = true});
    START_SERVER(server);
    UseServer(server);
    KSMAILERRORDISPLAY(1);
    struct Case {
        const char* name;
        const char* to;
        const char* cc;
        const char* bcc;
        const char* status;
    } cases[] = {
        {"to", "Smith, John <john@example.com>", "", "", "Invalid e-mail address: Smith"},
        {"cc", "john@example.com", "ann@example.com; Miller", "", "Invalid e-mail address: Miller"},
        {"bcc", "john@example.com", "", "Jones", "Invalid e-mail address: Jones"},
    };
    for (const Case& c : cases) {
        boxes_.Clear();
        std::filesystem::remove(LogPath());
        Mail mail;
        mail.to = c.to;
        mail.cc = c.cc;
        mail.bcc = c.bcc;
        mail.subject = c.name;
        EXPECT_EQ(SendWait(mail), 0) << c.name;
        EXPECT_EQ(LastError(), c.status) << c.name;
        const auto boxes = boxes_.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].title, kErrorTitle);
        EXPECT_EQ(boxes[0].text, c.status);
        const auto log = SentLog();
        ASSERT_EQ(log.size(), 1u) << c.name;
        // The record's recipient is the To text exactly as given, even in the cc and bcc cases
        // where the faulty item lies elsewhere.
        EXPECT_EQ(log[0].recipient, c.to);
        EXPECT_EQ(log[0].status, c.status);
    }
    // None of the three refused mails reached the server.
    EXPECT_TRUE(server.Messages().empty());

    Mail quoted;
    quoted.to = "\"Smith, John\" <john@example.com>";
    quoted.cc = "ann@example.com";
    EXPECT_EQ(SendWait(quoted), 1) << LastError();
    const auto received = server.WaitForMessages(1);
    ASSERT_EQ(received.size(), 1u);
    // The envelope recipients come in order: the To address first, then the Cc address.
    EXPECT_EQ(received[0].rcpt_tos,
              (std::vector<std::string>{"john@example.com", "ann@example.com"}));
    EXPECT_TRUE(server.RefusedRecipients().empty());
}

// A linked picture that never ends fails its mail with a text that says so (status, box, sent
// log), and the worker goes on with the mail behind it.
TEST_F(SendFailures, ALinkedPictureWithoutEndFailsItsMailAndTheNextIsSent) {
    // In Flood mode the picture server sends picture data without end. The expected text shows
    // that the fetch gives up at a 10 MB limit rather than waiting forever.
    test_support::PictureServer pictures(test_support::PictureServer::Mode::Flood);
    ASSERT_TRUE(pictures.Start()) << pictures.Error();
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    KSMAILERRORDISPLAY(1);
    Mail flooded;
    flooded.subject = "flooded";
    flooded.body = "<p>Logo: <img src=\"" + pictures.Url("logo.png") + "\"></p>";
    Mail next;
    next.subject = "next";
    // Send returns 1 when the call starts the worker. It returns 0 when the mail only joins the
    // queue of a worker that is already running, as the later tests also show.
    ASSERT_EQ(Send(flooded), 1);
    ASSERT_EQ(Send(next), 0);
    ASSERT_TRUE(WaitIdle());

    const std::string failure =
        "Could not fetch " + pictures.Url("logo.png") + ": the picture is larger than 10 MB";
    const auto boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, kErrorTitle);
    EXPECT_EQ(boxes[0].text, failure);
    // The statuses are logged in queue order: the flood failure, then the success of the mail
    // queued behind it.
    EXPECT_EQ(LoggedStatuses(), (std::vector<std::string>{failure, kSent}));
    EXPECT_EQ(SentLog()[0].subject, "flooded");
    const auto received = server.WaitForMessages(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Parse(received[0])["header:subject"], "next");
}

// Both error display and success display are on, so each of the two mails raises a box of its own,
// in the order the mails were sent.
TEST_F(SendFailures, OneSentThenOneFailingCarryTheirOwnTexts) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    KSMAILERRORDISPLAY(1);
    KSMAILSUCCESSDISPLAY(1);
    Mail good;
    Mail bad;
    bad.to = "";  // the component refuses a mail without recipients
    // The return values are not checked here; only the boxes and statuses produced once the worker
    // is idle matter.
    Send(good);
    Send(bad);
    ASSERT_TRUE(WaitIdle());
    const auto boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, kSentTitle);
    EXPECT_EQ(boxes[0].text, kSent);
    EXPECT_EQ(boxes[1].title, kErrorTitle);
    EXPECT_NE(boxes[1].text, kSent);
    EXPECT_NE(boxes[1].text, "");
    // The log pairs each mail with its own text, so the success text is not carried over into the
    // failed mail's record.
    EXPECT_EQ(LoggedStatuses(), (std::vector<std::string>{kSent, boxes[1].text}));
    EXPECT_EQ(LastError(), boxes[1].text);
}

// With error display on, the box of a failed mail holds the worker: the next queued mail waits
// until the box is answered, and is then sent.
TEST_F(SendFailures, AFailureBoxHoldsTheNextMailUntilAnswered) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    KSMAILERRORDISPLAY(1);
    // While holding is on, each box stays open until Release is called, which keeps the worker
    // waiting on the failed mail's box.
    boxes_.Hold(true);
    Mail bad;
    bad.to = "";  // refused by the component
    bad.subject = "bad";
    Mail good;
    good.subject = "good";
    ASSERT_EQ(Send(bad), 1);
    ASSERT_TRUE(boxes_.WaitForBoxes(1, 10000));
    EXPECT_EQ(Send(good), 0);
    // KSMAILSTATUS counts the mails still queued. Here the count is 1 because the good mail waits
    // behind the open box.
    EXPECT_EQ(KSMAILSTATUS(), 1);  // the good mail still queued behind the open box
    EXPECT_EQ(LastError(), kBusy);
    // A short wait that returns no message shows the good mail was not sent while the box was
    // open.
    EXPECT_TRUE(server.WaitForMessages(1, 300).empty());
    EXPECT_FALSE(std::filesystem::exists(LogPath()));  // the record follows the answer

    // Holding is turned off before the release, so the worker is not stopped again by any later
    // box.
    boxes_.Hold(false);
    boxes_.Release();
    ASSERT_TRUE(WaitIdle());
    const auto received = server.WaitForMessages(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Parse(received[0])["header:subject"], "good");
    const auto boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, kErrorTitle);
    const auto log = SentLog();
    // The records follow the order in which the mails were answered and sent: "bad" first with its
    // box text, then "good".
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].subject, "bad");
    EXPECT_EQ(log[0].status, boxes[0].text);
    EXPECT_EQ(log[1].subject, "good");
    EXPECT_EQ(log[1].status, kSent);
}

TEST_F(SendFailures, MissingAttachmentIsPassedOverWithoutReport) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    const std::string real = folder_.Write("real.txt", "content");
    Mail mail;
    // The list splits into four items: a missing file, the real file, an empty item from ";;", and
    // a wildcard that matches nothing. Only real.txt becomes an attachment.
    mail.attachments = folder_.Join("missing.pdf") + "; " + real + ";;" + folder_.Join("*.doc");
    ASSERT_EQ(SendWait(mail), 1) << LastError();
    auto summary = Parse(server.WaitForMessages(1).at(0));
    // The structure holds the body part plus exactly one attachment, real.txt.
    EXPECT_EQ(summary["structure"], "multipart/mixed(text/plain,text/plain)");
    EXPECT_EQ(summary["part:0.2:filename"], "real.txt");
    // Only the success status is logged; neither the missing file nor the unmatched items are
    // reported.
    EXPECT_EQ(LoggedStatuses(), std::vector<std::string>{kSent});
}

// A hidden file never matches an item, not even one that names it exactly: it is neither attached
// nor shown as a picture by the embed directive, and nothing is reported.
TEST_F(SendFailures, HiddenFilesAreNeverAttachedNorEmbedded) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    const std::string hidden = folder_.Write("files/.hidden.txt", "private");
    const std::string hidden_picture = folder_.Write("files/.hidden.png", BinaryBytes(500, 7));
    const std::string shown = folder_.Write("files/shown.txt", "public");
    const std::string picture = folder_.Write("files/shown.png", BinaryBytes(600, 8));

    Mail mail;
    mail.subject = "attached";
    // The hidden file is named exactly, shown.txt is named exactly, and *.txt matches shown.txt
    // again but not .hidden.txt. So shown.txt is attached twice, as parts 0.2 and 0.3.
    mail.attachments = hidden + ";" + shown + ";" + folder_.Join("files/*.txt");
    ASSERT_EQ(SendWait(mail), 1) << LastError();
    mail.subject = "embedded";
    // The directive turns the attachment items into embedded pictures. Here the items are
    // separated by a comma instead of a semicolon.
    mail.body = "_embed attachments_";
    mail.attachments = hidden_picture + "," + picture;
    ASSERT_EQ(SendWait(mail), 1) << LastError();

    const auto received = server.WaitForMessages(2);
    ASSERT_EQ(received.size(), 2u);
    auto attached = Parse(received[0]);
    EXPECT_EQ(attached["structure"], "multipart/mixed(text/plain,text/plain,text/plain)");
    EXPECT_EQ(attached["part:0.2:filename"], "shown.txt");
    EXPECT_EQ(attached["part:0.3:filename"], "shown.txt");
    auto embedded = Parse(received[1]);
    // Only one image/png part appears: the one for shown.png.
    EXPECT_EQ(embedded["structure"],
              "multipart/alternative(text/plain,multipart/related(text/html,image/png))");
    // The raw message data contains the text ".hidden" nowhere, whether as a file name or a
    // reference.
    EXPECT_EQ(received[1].data.find(".hidden"), std::string::npos);
    EXPECT_EQ(LoggedStatuses(), (std::vector<std::string>{kSent, kSent}));
}

TEST_F(SendFailures, MissingPicturesAreReportedAndStayLinks) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    KSMAILERRORDISPLAY(1);
    const std::string body =
        folder_.Write("body.html", "<p>x</p><img src=\"gone1.png\"><img src=\"file://" +
                                       folder_.Join("gone2.png") + "\">");
    Mail mail;
    mail.body = body;
    // Missing pictures do not stop the mail: it is still sent, and each missing picture produces
    // its own report.
    ASSERT_EQ(SendWait(mail), 1) << LastError();
    const std::vector<std::string> expected = {"Could not find " + folder_.Join("gone1.png"),
                                               "Could not find " + folder_.Join("gone2.png"),
                                               kSent};
    EXPECT_EQ(LoggedStatuses(), expected);
    const auto boxes = boxes_.Boxes();
    // There is one box per missing picture. No box appears for the success because success display
    // is not turned on.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, expected[0]);
    EXPECT_EQ(boxes[1].text, expected[1]);
    const auto log = SentLog();
    // Each picture report is logged with the sender and recipient of the mail it belongs to.
    EXPECT_EQ(log[0].sender, mail.sender);
    EXPECT_EQ(log[0].recipient, mail.to);

    auto summary = Parse(server.WaitForMessages(1).at(0));
    // No picture was embedded, so there is no related part, only plain and HTML alternatives.
    EXPECT_EQ(summary["structure"], "multipart/alternative(text/plain,text/html)");
    // The link is left as it was written in the body.
    EXPECT_NE(summary["part:0.2:text"].find("<img src=\"gone1.png\">"), std::string::npos);
}

TEST_F(SendFailures, UnusableSaveFolderIsReportedOncePerRun) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    const std::string missing = folder_.Join("copies");
    KSSETSAVEFOLDER(missing.c_str());
    // The folder is removed after being set, so it is missing when the mails run.
    std::filesystem::remove_all(missing);

    Mail mail;
    Send(mail);
    // Two mails queued in one run produce a single report ahead of them. The SendWait below starts
    // a second run and reports again, giving the order report, sent, sent, report, sent.
    Send(mail);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(SendWait(mail), 1);  // a second run
    const std::string report = "eMail Save Folder invalid: " + missing;
    EXPECT_EQ(LoggedStatuses(), (std::vector<std::string>{report, kSent, kSent, report, kSent}));
    const auto log = SentLog();
    // The report record belongs to no mail, so its sender, recipient and subject are empty.
    EXPECT_EQ(log[0].sender, "");
    EXPECT_EQ(log[0].recipient, "");
    EXPECT_EQ(log[0].subject, "");
    // The first mail's record has no saved copy, yet all three mails still reach the server.
    EXPECT_EQ(log[1].saved_copy, "");
    EXPECT_EQ(server.WaitForMessages(3).size(), 3u);
    // The sends do not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(SendFailures, SaveFolderVanishingDuringARunFailsTheMailUnsent) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    const std::string copies = folder_.Join("copies");
    KSSETSAVEFOLDER(copies.c_str());
    KSMAILSUCCESSDISPLAY(1);
    boxes_.Hold(true);

    Mail mail;
    mail.subject = "kept";
    ASSERT_EQ(Send(mail), 1);
    // Success display is on, so the open box is the success box of "kept". The worker waits on it
    // while the folder is removed.
    ASSERT_TRUE(boxes_.WaitForBoxes(1, 10000));  // the first mail is sent; its box is open
    std::filesystem::remove_all(copies);
    mail.subject = "lost";
    // This returns 0 because the mail joins the queue of the worker that is held by the box.
    EXPECT_EQ(Send(mail), 0);
    boxes_.Hold(false);
    boxes_.Release();
    ASSERT_TRUE(WaitIdle());

    const auto log = SentLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].status, kSent);
    EXPECT_EQ(log[1].subject, "lost");
    EXPECT_EQ(log[1].saved_copy, "");
    EXPECT_NE(log[1].status, kSent);
    EXPECT_NE(log[1].status, "");
    EXPECT_EQ(LastError(), log[1].status);
    // The wait asks for two messages within the limit and gets only one. The "lost" mail was
    // failed before it was sent.
    const auto received = server.WaitForMessages(2, 500);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Parse(received[0])["header:subject"], "kept");
}

TEST_F(SendFailures, BodyFileHeldByAnotherOpenerIsSentAsItsPath) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    const std::string body = folder_.Write("held.html", "<p>private</p>");
    // The holder keeps the body file open. The check on the next line confirms the hold is in
    // place, so the rest of the test really checks a held file.
    test_support::FileHolder holder(body);
    ASSERT_TRUE(holder.Holding());
    Mail mail;
    mail.body = body;
    ASSERT_EQ(SendWait(mail), 1) << LastError();
    auto summary = Parse(server.WaitForMessages(1).at(0));
    // The held file is not read. Its path is sent as a plain-text body with a CRLF line end added.
    EXPECT_EQ(summary["structure"], "text/plain");
    EXPECT_EQ(summary["part:0:text"], body + "\r\n");
}

// Each case forces one kind of messaging object to fail when created. The whole queue of six mails
// is then dropped with a single box, without any log record and without any message being sent.
TEST_F(SendFailures, ObjectThatCannotBeCreatedDropsTheWholeQueue) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    struct Case {
        messaging::ObjectKind kind;
        const char* text;
        bool saving;
    } cases[] = {
        {messaging::ObjectKind::Message, "Unable to initialize Kestrom Message", false},
        {messaging::ObjectKind::Configuration, "Unable to initialize Kestrom Configuration", false},
        {messaging::ObjectKind::Stream, "Unable to initialize Kestrom Connection", true},
    };
    KSMAILERRORDISPLAY(1);
    for (const auto& c : cases) {
        boxes_.Clear();
        // Only the Stream case runs with a save folder set, as the case table gives.
        KSSETSAVEFOLDER(c.saving ? folder_.Join("copies").c_str() : "");
        // Five mails queued while no worker can start; then one call starts the worker.
        platform::SetThreadCreationFailsForTesting(true);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Send(Mail{}), 0);
        platform::SetThreadCreationFailsForTesting(false);
        // Five mails are queued and no worker is running.
        EXPECT_EQ(KSMAILSTATUS(), 5);
        messaging::test_hooks::FailNextCreations(c.kind, 1);
        // This sixth call starts the worker. Its first object creation of the chosen kind fails.
        EXPECT_EQ(Send(Mail{}), 1);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(LastError(), c.text);
        const auto boxes = boxes_.Boxes();
        // A single box stands for the whole dropped queue of six mails.
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].title, kErrorTitle);
    }
    // The count is reset to 0 so that no forced failure is left behind for later code.
    messaging::test_hooks::FailNextCreations(messaging::ObjectKind::Message, 0);
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    EXPECT_TRUE(server.WaitForMessages(1, 300).empty());
}

TEST_F(SendFailures, AddressErrorsAreReportedBeforeAnythingIsQueued) {
    KSMAILERRORDISPLAY(1);
    boxes_.Hold(true);
    // The value 99 marks that Send has not returned yet, because Send never returns 99 here.
    std::atomic<int32_t> result{99};
    std::thread caller([&] {
        Mail mail;
        mail.sender = "no address here";
        result = Send(mail);
    });
    ASSERT_TRUE(boxes_.WaitForBoxes(1, 10000));
    EXPECT_EQ(result.load(), 99);  // returns only once the box is answered
    // Nothing was queued; the address check happens in the calling thread before queuing.
    EXPECT_EQ(KSMAILSTATUS(), 0);
    boxes_.Hold(false);
    boxes_.Release();
    caller.join();
    // -2 is the return value for an address error.
    EXPECT_EQ(result.load(), -2);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, "Invalid FROM Address: no address here");
    EXPECT_EQ(boxes_.Boxes()[0].title, kErrorTitle);
    EXPECT_EQ(boxes_.Boxes()[0].style, kBoxStyle);
    EXPECT_EQ(LastError(), "Invalid FROM Address: no address here");

    // Empty sender with a default sender, bad recipient: the buffer already holds the default
    // (cut to 127 characters), nothing is queued, no box without error display.
    KSMAILERRORDISPLAY(0);
    // The address is 150 letters plus "@example.com", 162 characters in all, which is longer than
    // the 127 that fit in the buffer.
    const std::string long_sender = std::string(150, 'a') + "@example.com";
    ASSERT_EQ(KSSETFROMREPLYTO(long_sender.c_str(), ""), 1);
    // The buffer is zeroed, so the sender is empty and the default sender applies.
    char sender[128];
    std::memset(sender, 0, sizeof sender);
    EXPECT_EQ(KSSENDMAIL(sender, "not valid", "", "", "", "", ""), -2);
    // The call writes the default sender into the buffer even though the mail is refused. The text
    // is cut to 127 characters, leaving room for the terminator in 128 bytes.
    EXPECT_EQ(std::string(sender), long_sender.substr(0, 127));
    EXPECT_EQ(LastError(), "Invalid TO Address: not valid");
    EXPECT_EQ(KSMAILSTATUS(), 0);
    // The count is still the single box from the first part, since error display is now off.
    EXPECT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

// The buffer can hold only 127 characters, yet the envelope carries the full 162-character default
// sender. A null sender pointer takes the same default.
TEST_F(SendFailures, TheWholeDefaultSenderIsQueuedAndANullSenderTakesItToo) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    const std::string long_sender = std::string(150, 'b') + "@example.com";
    ASSERT_EQ(KSSETFROMREPLYTO(long_sender.c_str(), ""), 1);
    char sender[128] = {};
    ASSERT_EQ(KSSENDMAILWAIT(sender, "to@example.com", "", "", "", "x", ""), 1) << LastError();
    // Every optional field is null here. Only the To address is given.
    ASSERT_EQ(
        KSSENDMAILWAIT(nullptr, "to@example.com", nullptr, nullptr, nullptr, nullptr, nullptr), 1)
        << LastError();
    const auto received = server.WaitForMessages(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].mail_from, long_sender);
    EXPECT_EQ(received[1].mail_from, long_sender);
}

// A picture that cannot be fetched fails its mail with a report; the mail is never lost unseen.
TEST_F(SendFailures, APictureThatCannotBeFetchedFailsTheMailWithAReport) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    KSMAILERRORDISPLAY(1);
    const std::string body = folder_.Write(
        "body.html",
        "<p>x</p><img src=\"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/logo.gif\">");
    Mail mail;
    mail.body = body;
    mail.subject = "picture from nowhere";
    EXPECT_EQ(SendWait(mail), 0);
    const std::string status = LastError();
    EXPECT_NE(status, "");
    EXPECT_NE(status, kSent);
    const auto boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, kErrorTitle);
    const auto log = SentLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].subject, "picture from nowhere");
    EXPECT_EQ(log[0].status, status);
    // The failed mail never reached the server.
    EXPECT_TRUE(server.WaitForMessages(1, 300).empty());
}
