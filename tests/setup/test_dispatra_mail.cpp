// Dispatra and the mail library: the test mail through a real SMTP server on loopback, the
// library's own boxes, Save and Cancel as the next program that loads the library sees them, and
// the close guard while a mail is still being sent.
#include <gtest/gtest.h>

#include "tests/setup/dispatra_fixture.h"
#include "tests/support/loopback_socket.h"

namespace dispatra_test {
namespace {

class DispatraMail : public DispatraFixture {};

const Step kCancel[] = {{"press", "?BTNCANCEL"}, {"closed", "10000"}};

// An empty From: the mail goes out from the default sender, and the library's success box shows.
TEST_F(DispatraMail, ATestMailWithoutFromArrivesFromTheDefaultSender) {
    StoreMailSettings();
    const auto run = RunWithUser({{"type", "?XTO", "mira@talbotjoinery.example"},
                                  {"type", "?XSUBJECT", "Setup test"},
                                  {"type", "?XBODY", "Invoices can go out."},
                                  {"press", "?BTNSENDTEST"},
                                  {"box"},
                                  {"answer", "OK"},
                                  {"idle", "10000"},
                                  kCancel[0],
                                  kCancel[1]});
    ASSERT_TRUE(run.Clean()) << run.Transcript();

    EXPECT_EQ(run.Find("box"),
              (Line{"box", "eMail Message", "Email Sent Successfully", "0x12000"}));
    const auto mails = Server().WaitForMessages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mail_from, "billing@tallyvane-test.example");
    EXPECT_EQ(mails[0].rcpt_tos, std::vector<std::string>{"mira@talbotjoinery.example"});
    EXPECT_NE(mails[0].data.find("Subject: Setup test"), std::string::npos) << mails[0].data;
    EXPECT_NE(mails[0].data.find("Invoices can go out."), std::string::npos) << mails[0].data;
    // Opening the window switched the library's error boxes on, for every later run.
    EXPECT_EQ(Stored("MailErrorDisplay"), " 1");
}

// The body box takes no more than the mail carries (1023 characters), whether typed key by key
// or pasted: what goes out is what the box shows.
TEST_F(DispatraMail, TheBodyBoxTakesNoMoreThanTheMailCarries) {
    // 15 lines of 63 characters, one more line of 63 that ends at the 1023rd character, then
    // more than the mail can carry.
    std::string carried;
    for (int line = 0; line < 15; ++line) carried += std::string(63, 'a' + line) + "\n";
    carried += std::string(63, 'z');
    ASSERT_EQ(carried.size(), 1023u);
    const std::string typed = carried + std::string(93, '#');
    auto escaped = [](std::string text) {
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.replace(at, 1, "\\n");
        return text;
    };
    auto crlf = [](std::string text) {
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.replace(at, 1, "\r\n");
        return text;
    };
    size_t sent = 0;
    for (const char* how : {"keys", "paste"}) {
        SCOPED_TRACE(how);
        StoreMailSettings();
        const auto run = RunWithUser({{"type", "?XTO", "mira@talbotjoinery.example"},
                                      {how, "?XBODY", escaped(typed)},
                                      {"read", "?XBODY"},
                                      {"press", "?BTNSENDTEST"},
                                      {"box"},
                                      {"answer", "OK"},
                                      {"idle", "10000"},
                                      kCancel[0],
                                      kCancel[1]});
        ASSERT_TRUE(run.Clean()) << run.Transcript();
        EXPECT_EQ(run.Find("read"), (Line{"read", "?XBODY", escaped(carried)}));
        EXPECT_EQ(run.Find("box")[2], "Email Sent Successfully");
        const auto mails = Server().WaitForMessages(++sent);
        ASSERT_EQ(mails.size(), sent);
        const std::string& data = mails.back().data;
        EXPECT_NE(data.find(crlf(carried)), std::string::npos) << data;
        EXPECT_EQ(data.find('#'), std::string::npos) << data;
    }
}

// A To that is no address: the library's own box, and nothing is queued or sent.
TEST_F(DispatraMail, AToThatIsNoAddressIsRefusedByTheLibrary) {
    StoreMailSettings();
    const auto run = RunWithUser({{"type", "?XTO", "mira at talbot joinery"},
                                  {"press", "?BTNSENDTEST"},
                                  {"box"},
                                  {"status"},
                                  {"answer", "OK"},
                                  {"status"},
                                  {"read", "?XTO"},
                                  kCancel[0],
                                  kCancel[1]});
    ASSERT_TRUE(run.Clean()) << run.Transcript();

    EXPECT_EQ(run.Find("box"), (Line{"box", "eMail Error Encountered",
                                     "Invalid TO Address: mira at talbot joinery", "0x12000"}));
    EXPECT_EQ(run.Find("status", 0), (Line{"status", "0"}))
        << "nothing queued while the box is open";
    EXPECT_EQ(run.Find("status", 1), (Line{"status", "0"}));
    EXPECT_EQ(run.Find("read"), (Line{"read", "?XTO", "mira at talbot joinery"}))
        << "the window stays unchanged";
    EXPECT_TRUE(Server().WaitForMessages(1, 300).empty());
}

// A test mail the server cannot take: the library's own error box says why, and the window goes
// on as it was.
TEST_F(DispatraMail, ATestMailThatFailsShowsTheLibrarysErrorBox) {
    test_support::LoopbackSocket closed(/*listening=*/false);
    StoreMailSettings(closed.Port());
    const auto run = RunWithUser({{"type", "?XTO", "rhea@okaforprint.example"},
                                  {"press", "?BTNSENDTEST"},
                                  {"box"},
                                  {"answer", "OK"},
                                  {"idle", "10000"},
                                  {"read", "?XTO"},
                                  kCancel[0],
                                  kCancel[1]});
    ASSERT_TRUE(run.Clean()) << run.Transcript();
    const Line box = run.Find("box");
    ASSERT_EQ(box.size(), 4u);
    EXPECT_EQ(box[1], "eMail Error Encountered");
    EXPECT_NE(box[2].find(std::to_string(closed.Port())), std::string::npos) << box[2];
    EXPECT_EQ(box[3], "0x12000");
    EXPECT_EQ(run.Find("read"), (Line{"read", "?XTO", "rhea@okaforprint.example"}));
}

// Save hands every setting to the library, which stores them when the program ends: the next
// program that loads the library sees them. The POP3 account, which the window does not show,
// stays exactly as it was, a long one included.
TEST_F(DispatraMail, SaveStoresTheSettingsForTheNextLoadOfTheLibrary) {
    StoreMailSettings();
    const std::string long_pop3_server = std::string(200, 'p') + ".example";
    StoreSetting("POP3Server", long_pop3_server);
    StoreSetting("POP3User", "inbox-user");
    StoreSetting("POP3Password", "inbox-secret");
    StoreSetting("SentLogFile", "/var/log/tallyvane/sent.log");
    StoreSetting("EmailFolder", WorkFolder() + "/Saved/");

    const auto run = RunWithUser({{"type", "?GSERVER", "smtp.tallyvane-test.example"},
                                  {"type", "?GPORT", "587"},
                                  {"type", "?GACCOUNTNAME", "billing"},
                                  {"type", "?GPASSWORD", "pw-123"},
                                  {"press", "?GTYPE:RADIO2"},
                                  {"press", "?GSSL"},
                                  {"type", "?GPROXYSERVER", "proxy.tallyvane-test.example"},
                                  {"type", "?GPROXYPORT", "3128"},
                                  {"type", "?GFROM", "office@tallyvane-test.example"},
                                  {"type", "?GREPLYTO", "replies@tallyvane-test.example"},
                                  {"press", "?BTNSAVE"},
                                  {"closed", "10000"}});
    ASSERT_TRUE(run.Clean()) << run.Transcript();
    EXPECT_EQ(run.Find("closed"), (Line{"closed", "1"}));

    EXPECT_EQ(LibraryGet("KSGETMAILSERVER"),
              (Line{"KSGETMAILSERVER", "1", "smtp.tallyvane-test.example", "587"}));
    EXPECT_EQ(LibraryGet("KSGETMAILSECURITY"),
              (Line{"KSGETMAILSECURITY", "1", "billing", "pw-123", "1", "1"}));
    EXPECT_EQ(LibraryGet("KSGETMAILPROXY"),
              (Line{"KSGETMAILPROXY", "1", "proxy.tallyvane-test.example", "3128"}));
    EXPECT_EQ(LibraryGet("KSGETFROMREPLYTO"),
              (Line{"KSGETFROMREPLYTO", "1", "office@tallyvane-test.example",
                    "replies@tallyvane-test.example"}));
    EXPECT_EQ(LibraryGet("KSGETMAILLOG"),
              (Line{"KSGETMAILLOG", "1", "/var/log/tallyvane/sent.log"}));
    EXPECT_EQ(LibraryGet("KSGETSAVEFOLDER"),
              (Line{"KSGETSAVEFOLDER", "1", WorkFolder() + "/Saved/"}));
    EXPECT_EQ(LibraryGet("KSPOP3GETSERVER"), (Line{"KSPOP3GETSERVER", long_pop3_server}));
    EXPECT_EQ(LibraryGet("KSPOP3GETUSER"), (Line{"KSPOP3GETUSER", "inbox-user"}));
    EXPECT_EQ(LibraryGet("KSPOP3GETPASSWORD"), (Line{"KSPOP3GETPASSWORD", "inbox-secret"}));
}

// A default sender the library refuses leaves its earlier sender and reply-to in place.
TEST_F(DispatraMail, ADefaultSenderThatIsNoAddressKeepsTheEarlierOne) {
    StoreMailSettings();
    const auto run = RunWithUser({{"type", "?GFROM", "billing desk"},
                                  {"type", "?GREPLYTO", "replies@tallyvane-test.example"},
                                  {"press", "?BTNSAVE"},
                                  {"closed", "10000"}});
    ASSERT_TRUE(run.Clean()) << run.Transcript();
    EXPECT_EQ(Stored("From"), "billing@tallyvane-test.example");
    EXPECT_EQ(Stored("ReplyTo").value_or(""), "");
}

// A test send hands the edited settings to the library; Cancel afterwards reads back what the
// send handed over, not what was typed after it, and that is what the library stores.
TEST_F(DispatraMail, CancelAfterATestSendReadsBackWhatTheSendHandedOver) {
    StoreMailSettings();
    const auto run = RunWithUser({{"type", "?GFROM", "desk@tallyvane-test.example"},
                                  {"type", "?GREPLYTO", "replies@tallyvane-test.example"},
                                  {"type", "?XTO", "owen@prycebakery.example"},
                                  {"press", "?BTNSENDTEST"},
                                  {"box"},
                                  {"answer", "OK"},
                                  {"idle", "10000"},
                                  {"type", "?GREPLYTO", "typed-later@tallyvane-test.example"},
                                  {"type", "?GACCOUNTNAME", "typed-later"},
                                  kCancel[0],
                                  kCancel[1]});
    ASSERT_TRUE(run.Clean()) << run.Transcript();
    EXPECT_EQ(run.Find("box", 0)[2], "Email Sent Successfully");

    const auto mails = Server().WaitForMessages(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mail_from, "desk@tallyvane-test.example");
    EXPECT_NE(mails[0].data.find("Reply-To: replies@tallyvane-test.example"), std::string::npos)
        << mails[0].data;

    EXPECT_EQ(LibraryGet("KSGETFROMREPLYTO"),
              (Line{"KSGETFROMREPLYTO", "1", "desk@tallyvane-test.example",
                    "replies@tallyvane-test.example"}));
    EXPECT_EQ(LibraryGet("KSGETMAILSECURITY"), (Line{"KSGETMAILSECURITY", "1", "", "", "0", "0"}));
}

// While a mail is still being sent (a server that accepts and never answers), closing asks
// first: No keeps the window, and it stays usable; Yes closes it.
TEST_F(DispatraMail, TheCloseGuardAsksWhileAMailIsPending) {
    test_support::LoopbackSocket silent(/*listening=*/true);
    StoreMailSettings(silent.Port());
    const auto run = RunWithUser({{"type", "?XTO", "lina@bergenflorist.example"},
                                  {"press", "?BTNSENDTEST"},
                                  {"wait"},
                                  {"status"},
                                  {"close"},
                                  {"box"},
                                  {"answer", "NO"},
                                  {"closed", "300"},
                                  {"type", "?XSUBJECT", "still usable"},
                                  {"read", "?XSUBJECT"},
                                  {"press", "?BTNSAVE"},
                                  {"box"},
                                  {"answer", "YES"},
                                  {"closed", "10000"}});
    ASSERT_TRUE(run.Clean()) << run.Transcript();

    EXPECT_EQ(run.Find("status"), (Line{"status", "1"})) << "the mail is pending";
    // "|" is a line break; the information icon, Yes and No with No the default.
    const Line question{"box", "Email Message",
                        "Email is still being sent.\\nExiting now may cause this email to be "
                        "lost.\\nContinue (Y/N)?",
                        "0x144"};
    EXPECT_EQ(run.Find("box", 0), question);
    EXPECT_EQ(run.Find("closed", 0), (Line{"closed", "0"})) << "No keeps the window";
    EXPECT_EQ(run.Find("read"), (Line{"read", "?XSUBJECT", "still usable"}));
    EXPECT_EQ(run.Find("box", 1), question) << "Save's close is guarded too";
    EXPECT_EQ(run.Find("closed", 1), (Line{"closed", "1"})) << "Yes closes it";
    EXPECT_EQ(run.Count("box"), 2u);
}

// Nothing pending: the window's own close box closes at once, without a question.
TEST_F(DispatraMail, NothingPendingClosesWithoutAQuestion) {
    StoreMailSettings();
    const auto run = RunWithUser({{"close"}, {"closed", "10000"}});
    ASSERT_TRUE(run.Clean()) << run.Transcript();
    EXPECT_EQ(run.Find("closed"), (Line{"closed", "1"}));
    EXPECT_EQ(run.Count("box"), 0u);
}

}  // namespace
}  // namespace dispatra_test
