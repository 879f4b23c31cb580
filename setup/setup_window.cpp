/*
 * Builds Dispatra's settings window and the procedure that runs it. kControls binds each setting
 * control to a global variable, and Main binds the four test-mail controls to a TestMail that
 * lives only while the window runs. ThisWindow loads the library's values into the globals in
 * PREPARE, before the window opens. On each accepted button it either moves those values back to
 * the library with the setters or refreshes them with the getters. The library calls are grouped
 * in four helpers, which PREPARE, the send, Save and Cancel share.
 */
#include "setup/setup_window.h"

#include <memory>

#include "framework/procedure/procedure.h"
#include "framework/window/model/control_rows.h"
#include "framework/window/qt/message_box_qt.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "mail/kestrom.h"
#include "platform/fixed_text.h"
#include "platform/message_box.h"
#include "startup/program_startup.h"

// Defined with the sizes the header declares. The Entry pictures keep each box inside its array:
// s127 for the 128-byte arrays and s63 for the 64-byte account and password.
char GSERVER[128] = "";
int32_t GPORT = 0;
char GACCOUNTNAME[64] = "";
char GPASSWORD[64] = "";
int32_t GTYPE = 0;
int32_t GSSL = 0;
char GPROXYSERVER[128] = "";
int32_t GPROXYPORT = 0;
char GFROM[128] = "";
char GREPLYTO[128] = "";
char GMAILLOG[256] = "";
char GSAVEFOLDER[256] = "";
char GPOP3SERVER[260] = "";
char GPOP3USER[260] = "";
char GPOP3PASSWORD[260] = "";

namespace setup {

namespace {

using namespace window;
using namespace window::rows;

// The two port boxes take five digits: a port is a number from 0 to 65535, and a box of three
// digits could neither show nor keep a proxy on 8080 or a server on 2525 (Save would store the
// box's 999 in its place). 0 shows as an empty box. Their range keeps out the five-digit numbers
// above 65535, which no server listens on. The body's variable holds 1023 characters, and its
// picture keeps the box from taking more than the test mail can carry.
// clang-format off
constexpr ControlDef kControls[] = {
    Group(GRPSEND_CTL, "?GRPSEND", {4, 4, 244, 120}, "Send Test Email"),
    Prompt(PMTFROM_CTL, "?PMTFROM", {19, 17}, "From Email:"),
    Entry(XFROM_CTL, "?XFROM", {58, 16, 178, 10}).Picture("s127"),
    Prompt(PMTTO_CTL, "?PMTTO", {27, 31}, "To Email:"),
    Entry(XTO_CTL, "?XTO", {58, 30, 178, 10}).Picture("s127"),
    Prompt(PMTSUBJECT_CTL, "?PMTSUBJECT", {30, 46}, "Subject"),
    Entry(XSUBJECT_CTL, "?XSUBJECT", {58, 44, 178, 10}).Picture("s127"),
    Prompt(PMTBODY_CTL, "?PMTBODY", {38, 60}, "Body:"),
    Text(XBODY_CTL, "?XBODY", {58, 58, 178, 40}).Picture("s1023"),
    Button(BTNSENDTEST_CTL, "?BTNSENDTEST", {58, 102, 178, 18}, "    CLICK HERE to send a test email").Icon("envelope3-32.ico").Tip("Send a test email as defined above"),
    Group(GRPSECURITY_CTL, "?GRPSECURITY", {256, 4, 244, 72}, "Email Security Settings"),
    Prompt(PMTTYPE_CTL, "?PMTTYPE", {267, 16}, "Security Type:"),
    Option(GTYPE_CTL, "?GTYPE", {310, 14, 182, 14}).Use([] { return UseLong(GTYPE); }),
    Radio(GTYPE_RADIO1, "?GTYPE:RADIO1", {314, 16}, " Annonymous").In(GTYPE_CTL).Value("0"),
    Radio(GTYPE_RADIO2, "?GTYPE:RADIO2", {380, 16}, " Basic").In(GTYPE_CTL).Value("1"),
    Radio(GTYPE_RADIO3, "?GTYPE:RADIO3", {422, 16, 74, 10}, " NTLM (Windows)").In(GTYPE_CTL).Value("2"),
    Check(GSSL_CTL, "?GSSL", {315, 28}, " SSL (Secure Socket Layer) Required").Use([] { return UseLong(GSSL); }).Value("1|0"),
    Prompt(PMTACCTNAME_CTL, "?PMTACCTNAME", {262, 46}, "Account Name:"),
    Entry(GACCOUNTNAME_CTL, "?GACCOUNTNAME", {314, 44, 178, 10}).Picture("s63").Use([] { return UseCString(GACCOUNTNAME); }),
    Prompt(PMTPASSWORD_CTL, "?PMTPASSWORD", {276, 60}, "Password:"),
    Entry(GPASSWORD_CTL, "?GPASSWORD", {314, 58, 178, 10}).Picture("s63").Use([] { return UseCString(GPASSWORD); }).Flags(PASSWORD),
    Group(GRPSERVER_CTL, "?GRPSERVER", {256, 80, 244, 44}, "Email Server Info"),
    Prompt(PMTSERVER_CTL, "?PMTSERVER", {268, 93}, "Email Server:"),
    Entry(GSERVER_CTL, "?GSERVER", {314, 92, 178, 10}).Picture("s127").Use([] { return UseCString(GSERVER); }),
    Prompt(PMTPORT_CTL, "?PMTPORT", {276, 108}, "Email Port:"),
    Spin(GPORT_CTL, "?GPORT", {314, 106, 46, 10}).Picture("N5b").Use([] { return UseLong(GPORT); }).Range(0, 65535),
    Button(LOOKUPFILE_CTL, "?LOOKUPFILE", {482, 137, 12, 12}, "..."),
    Button(LOOKUPFILE_2, "?LOOKUPFILE:2", {482, 151, 12, 12}, "..."),
    Group(GRPDEFAULT_CTL, "?GRPDEFAULT", {5, 130, 496, 44}, "Other Default Settings"),
    Prompt(PMTDEFFROM_CTL, "?PMTDEFFROM", {13, 144}, "Default From:"),
    Entry(GFROM_CTL, "?GFROM", {59, 142, 178, 10}).Picture("s127").Use([] { return UseCString(GFROM); }),
    Prompt(PMTREPLYTO_CTL, "?PMTREPLYTO", {25, 158}, "Reply To:"),
    Entry(GREPLYTO_CTL, "?GREPLYTO", {59, 156, 178, 10}).Picture("s127").Use([] { return UseCString(GREPLYTO); }),
    Prompt(PMTPROXYSERVER_CTL, "?PMTPROXYSERVER", {271, 144}, "Proxy Server:"),
    Entry(GPROXYSERVER_CTL, "?GPROXYSERVER", {315, 142, 178, 10}).Picture("s127").Use([] { return UseCString(GPROXYSERVER); }),
    Prompt(PMTPROXYPORT_CTL, "?PMTPROXYPORT", {277, 158}, "Proxy Port:"),
    Spin(GPROXYPORT_CTL, "?GPROXYPORT", {315, 156, 46, 10}).Picture("n5b").Use([] { return UseLong(GPROXYPORT); }).Range(0, 65535),
    Prompt(PROMPT20_CTL, "?PROMPT20", {6, 182, 329, 22}, "NOTE: In most cases, the only information needed is Account Name and Password.  Try filling " "these fields out and sending a test email.  If unsuccessful, additional information may be " "required"),
    Button(BTNSAVE_CTL, "?BTNSAVE", {371, 178, 60, 24}, "&Save").Tip("Save email settings and exit").StandardIcon(ICON_SAVE),
    Button(BTNCANCEL_CTL, "?BTNCANCEL", {438, 178, 60, 24}, "&Cancel").Tip("Cancel changes and exit").StandardIcon(ICON_CANCEL),
};
// clang-format on

constexpr WindowDef kWindow{.caption = "Tallyvane Email Test and Setup",
                            .w = 501,
                            .h = 208,
                            .font = "Arial",
                            .font_size = 10,
                            .icon = "envelope3-32.ico",
                            .controls = kControls};

// Copies library-owned text into a program variable at once, cut to fit with its zero.
template <size_t N>
void CopyText(char (&variable)[N], const char* text) {
    // A null pointer from the library is copied as empty text.
    platform::CopyToBuffer(variable, text ? std::string_view(text) : std::string_view());
}

// Fills the settings variables from the library: text goes into the arrays passed, and the ports,
// type and SSL flag go through their pointers.
void SixGetters() {
    KSGETMAILSERVER(GSERVER, &GPORT);
    KSGETMAILSECURITY(GACCOUNTNAME, GPASSWORD, &GTYPE, &GSSL);
    KSGETMAILPROXY(GPROXYSERVER, &GPROXYPORT);
    KSGETFROMREPLYTO(GFROM, GREPLYTO);
    KSGETMAILLOG(GMAILLOG);
    KSGETSAVEFOLDER(GSAVEFOLDER);
}

// The POP3 getters return text instead of filling a buffer, so each result goes through CopyText;
// no control shows these values.
void Pop3Getters() {
    CopyText(GPOP3SERVER, KSPOP3GETSERVER());
    CopyText(GPOP3USER, KSPOP3GETUSER());
    CopyText(GPOP3PASSWORD, KSPOP3GETPASSWORD());
}

// Hands the variables back in the same order the getters read them. The test send calls only
// these, while Save calls these and then the POP3 setters.
void SixSetters() {
    KSSETMAILSERVER(GSERVER, GPORT);
    KSSETMAILSECURITY(GACCOUNTNAME, GPASSWORD, GTYPE, GSSL);
    KSSETMAILPROXY(GPROXYSERVER, GPROXYPORT);
    KSSETFROMREPLYTO(GFROM, GREPLYTO);
    KSSETMAILLOG(GMAILLOG);
    KSSETSAVEFOLDER(GSAVEFOLDER);
}

// No control edits the POP3 variables, so these setters return what Pop3Getters loaded.
void Pop3Setters() {
    KSPOP3SETSERVER(GPOP3SERVER);
    KSPOP3SETUSER(GPOP3USER);
    KSPOP3SETPASSWORD(GPOP3PASSWORD);
}

// The test message of one run of Main.
struct TestMail {
    char XFROM[128] = "";
    char XTO[128] = "";
    char XSUBJECT[128] = "";
    // Main allocates it with kBodySize bytes before binding it to the body box; the send passes
    // its raw pointer.
    std::unique_ptr<char[]> XBODY;
    // Handed over as the copy list, blind-copy list and attachment list; they stay empty.
    char XCC[128] = "";
    char XBCC[128] = "";
    char XATTACHMENTS[128] = "";
};
constexpr size_t kBodySize = 1024;  // as the body box's picture, "s1023", with room for the zero

// The window manager of Main. It holds the window and the test mail by reference, so both must
// outlive it; Main ensures this by ending it inside a block.
class ThisWindow : public framework::PROCEDURE<framework::WINDOWMANAGER> {
public:
    ThisWindow(Window& setup_window, TestMail& mail)
        : PROCEDURE("Main"), setup_window_(setup_window), mail_(mail) {}

    uint8_t TAKEACCEPTED() override;
    uint8_t TAKEWINDOWEVENT() override;

protected:
    uint8_t PREPARE() override;
    void RELEASE() override;

private:
    Window& setup_window_;
    TestMail& mail_;
    // Set only after CONFIG has been opened, so RELEASE closes the file only when PREPARE got that
    // far.
    bool files_opened_ = false;
};

uint8_t ThisWindow::PREPARE() {
    SixGetters();
    Pop3Getters();
    KSMAILERRORDISPLAY(1);
    KSMAILSUCCESSDISPLAY(1);
    RELATE_CONFIG->OPEN();
    files_opened_ = true;
    OPEN(setup_window_);
    INIMGR.FETCH("Main", setup_window_);
    SETALERTS();
    return Level::Benign;
}

void ThisWindow::RELEASE() {
    if (files_opened_) RELATE_CONFIG->CLOSE();
    // The place is written back only when the window was opened, mirroring the FETCH in PREPARE.
    if (OPENED()) INIMGR.UPDATE("Main", setup_window_);
}

// The base handler runs first, and its level is returned for every field; the switch only adds the
// button's own work.
uint8_t ThisWindow::TAKEACCEPTED() {
    const uint8_t level = WINDOWMANAGER::TAKEACCEPTED();
    switch (framework::FIELD()) {
    case BTNSENDTEST_CTL:
        // UPDATE first, so the variables hold what the screen shows before the setters hand them
        // over and the mail is queued.
        UPDATE();
        SixSetters();
        KSSENDMAIL(mail_.XFROM, mail_.XTO, mail_.XCC, mail_.XBCC, mail_.XSUBJECT, mail_.XBODY.get(),
                   mail_.XATTACHMENTS);
        break;
    case BTNSAVE_CTL:
        UPDATE();
        SixSetters();
        // The POP3 values go back unchanged after the six settings.
        Pop3Setters();
        POST(EventCode::CloseWindow);
        break;
    case BTNCANCEL_CTL:
        // UPDATE still runs, but the getters then overwrite every settings variable with the
        // library's values, so no edit reaches the library.
        UPDATE();
        SixGetters();
        Pop3Getters();
        POST(EventCode::CloseWindow);
        break;
    default:
        break;
    }
    return level;
}

uint8_t ThisWindow::TAKEWINDOWEVENT() {
    // Only a close event is checked; a nonzero KSMAILSTATUS means the library still has mail to
    // send.
    if (framework::EVENT() == EventCode::CloseWindow && KSMAILSTATUS() != 0) {
        // No is the default: Enter alone must not throw a mail away.
        const int answer = framework::MESSAGE(
            "Email is still being sent.|Exiting now may cause this email to be lost.|Continue "
            "(Y/N)?",
            "Email Message",
            platform::MB_ICONASTERISK | platform::MB_YESNO | platform::MB_DEFBUTTON2);
        // Any answer but Yes returns Notify without calling the base handler, so the close event
        // stops here.
        if (answer != platform::IDYES) return Level::Notify;
    }
    return WINDOWMANAGER::TAKEWINDOWEVENT();
}

}  // namespace

// Main builds its Window from this; the definition is constexpr and lives for the whole program.
const WindowDef& SetupWindow() {
    return kWindow;
}

}  // namespace setup

void Main() {
    using namespace window;
    setup::TestMail mail;
    // The body is the one heap buffer, so its size is passed to the binding explicitly, whereas
    // the three arrays are bound directly.
    mail.XBODY = std::make_unique<char[]>(setup::kBodySize);
    Window setup_window(setup::SetupWindow());
    setup_window.SetUse(setup::XFROM_CTL, UseCString(mail.XFROM));
    setup_window.SetUse(setup::XTO_CTL, UseCString(mail.XTO));
    setup_window.SetUse(setup::XSUBJECT_CTL, UseCString(mail.XSUBJECT));
    setup_window.SetUse(setup::XBODY_CTL, UseCString(mail.XBODY.get(), setup::kBodySize));
    {
        // The block ends THISWINDOW, which refers to both setup_window and mail, before
        // setup_window is closed.
        setup::ThisWindow THISWINDOW(setup_window, mail);
        // The result of RUN becomes the program-wide response.
        framework::GLOBALRESPONSE = THISWINDOW.RUN();
    }
    setup_window.CLOSE();
}
