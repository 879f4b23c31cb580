#include "setup/setup_window.h"

#include <memory>

#include "framework/procedure/procedure.h"
#include "framework/window/qt/message_box_qt.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "mail/kestrom.h"
#include "platform/fixed_text.h"
#include "platform/message_box.h"
#include "startup/program_startup.h"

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

// The two port boxes take five digits: a port is a number from 0 to 65535, and a box of three
// digits could neither show nor keep a proxy on 8080 or a server on 2525 (Save would store the
// box's 999 in its place). 0 shows as an empty box.
// clang-format off
constexpr ControlDef kControls[] = {
    {.feq = GRPSEND_CTL, .kind = ControlKind::Group, .label = "?GRPSEND", .x = 4, .y = 4, .w = 244, .h = 120,
     .text = "Send Test Email"},
    {.feq = PMTFROM_CTL, .kind = ControlKind::Prompt, .label = "?PMTFROM", .x = 19, .y = 17, .text = "From Email:"},
    {.feq = XFROM_CTL, .kind = ControlKind::Entry, .label = "?XFROM", .x = 58, .y = 16, .w = 178, .h = 10,
     .picture = "s127"},
    {.feq = PMTTO_CTL, .kind = ControlKind::Prompt, .label = "?PMTTO", .x = 27, .y = 31, .text = "To Email:"},
    {.feq = XTO_CTL, .kind = ControlKind::Entry, .label = "?XTO", .x = 58, .y = 30, .w = 178, .h = 10,
     .picture = "s127"},
    {.feq = PMTSUBJECT_CTL, .kind = ControlKind::Prompt, .label = "?PMTSUBJECT", .x = 30, .y = 46,
     .text = "Subject"},
    {.feq = XSUBJECT_CTL, .kind = ControlKind::Entry, .label = "?XSUBJECT", .x = 58, .y = 44, .w = 178, .h = 10,
     .picture = "s127"},
    {.feq = PMTBODY_CTL, .kind = ControlKind::Prompt, .label = "?PMTBODY", .x = 38, .y = 60, .text = "Body:"},
    {.feq = XBODY_CTL, .kind = ControlKind::Text, .label = "?XBODY", .x = 58, .y = 58, .w = 178, .h = 40},
    {.feq = BTNSENDTEST_CTL, .kind = ControlKind::Button, .label = "?BTNSENDTEST", .x = 58, .y = 102, .w = 178,
     .h = 18, .text = "    CLICK HERE to send a test email", .icon = "envelope3-32.ico",
     .tip = "Send a test email as defined above"},
    {.feq = GRPSECURITY_CTL, .kind = ControlKind::Group, .label = "?GRPSECURITY", .x = 256, .y = 4, .w = 244,
     .h = 72, .text = "Email Security Settings"},
    {.feq = PMTTYPE_CTL, .kind = ControlKind::Prompt, .label = "?PMTTYPE", .x = 267, .y = 16,
     .text = "Security Type:"},
    {.feq = GTYPE_CTL, .kind = ControlKind::Option, .label = "?GTYPE", .x = 310, .y = 14, .w = 182, .h = 14,
     .use = [] { return UseLong(GTYPE); }},
    {.feq = GTYPE_RADIO1, .kind = ControlKind::Radio, .label = "?GTYPE:RADIO1", .x = 314, .y = 16,
     .text = " Annonymous", .parent = GTYPE_CTL, .value = "0"},
    {.feq = GTYPE_RADIO2, .kind = ControlKind::Radio, .label = "?GTYPE:RADIO2", .x = 380, .y = 16,
     .text = " Basic", .parent = GTYPE_CTL, .value = "1"},
    {.feq = GTYPE_RADIO3, .kind = ControlKind::Radio, .label = "?GTYPE:RADIO3", .x = 422, .y = 16, .w = 74, .h = 10,
     .text = " NTLM (Windows)", .parent = GTYPE_CTL, .value = "2"},
    {.feq = GSSL_CTL, .kind = ControlKind::Check, .label = "?GSSL", .x = 315, .y = 28,
     .text = " SSL (Secure Socket Layer) Required", .use = [] { return UseLong(GSSL); }, .value = "1|0"},
    {.feq = PMTACCTNAME_CTL, .kind = ControlKind::Prompt, .label = "?PMTACCTNAME", .x = 262, .y = 46,
     .text = "Account Name:"},
    {.feq = GACCOUNTNAME_CTL, .kind = ControlKind::Entry, .label = "?GACCOUNTNAME", .x = 314, .y = 44, .w = 178,
     .h = 10, .picture = "s63", .use = [] { return UseCString(GACCOUNTNAME); }},
    {.feq = PMTPASSWORD_CTL, .kind = ControlKind::Prompt, .label = "?PMTPASSWORD", .x = 276, .y = 60,
     .text = "Password:"},
    {.feq = GPASSWORD_CTL, .kind = ControlKind::Entry, .label = "?GPASSWORD", .x = 314, .y = 58, .w = 178, .h = 10,
     .picture = "s63", .use = [] { return UseCString(GPASSWORD); }, .flags = PASSWORD},
    {.feq = GRPSERVER_CTL, .kind = ControlKind::Group, .label = "?GRPSERVER", .x = 256, .y = 80, .w = 244, .h = 44,
     .text = "Email Server Info"},
    {.feq = PMTSERVER_CTL, .kind = ControlKind::Prompt, .label = "?PMTSERVER", .x = 268, .y = 93,
     .text = "Email Server:"},
    {.feq = GSERVER_CTL, .kind = ControlKind::Entry, .label = "?GSERVER", .x = 314, .y = 92, .w = 178, .h = 10,
     .picture = "s127", .use = [] { return UseCString(GSERVER); }},
    {.feq = PMTPORT_CTL, .kind = ControlKind::Prompt, .label = "?PMTPORT", .x = 276, .y = 108,
     .text = "Email Port:"},
    {.feq = GPORT_CTL, .kind = ControlKind::Spin, .label = "?GPORT", .x = 314, .y = 106, .w = 46, .h = 10,
     .picture = "N5b", .use = [] { return UseLong(GPORT); }},
    {.feq = LOOKUPFILE_CTL, .kind = ControlKind::Button, .label = "?LOOKUPFILE", .x = 482, .y = 137, .w = 12,
     .h = 12, .text = "..."},
    {.feq = LOOKUPFILE_2, .kind = ControlKind::Button, .label = "?LOOKUPFILE:2", .x = 482, .y = 151, .w = 12,
     .h = 12, .text = "..."},
    {.feq = GRPDEFAULT_CTL, .kind = ControlKind::Group, .label = "?GRPDEFAULT", .x = 5, .y = 130, .w = 496,
     .h = 44, .text = "Other Default Settings"},
    {.feq = PMTDEFFROM_CTL, .kind = ControlKind::Prompt, .label = "?PMTDEFFROM", .x = 13, .y = 144,
     .text = "Default From:"},
    {.feq = GFROM_CTL, .kind = ControlKind::Entry, .label = "?GFROM", .x = 59, .y = 142, .w = 178, .h = 10,
     .picture = "s127", .use = [] { return UseCString(GFROM); }},
    {.feq = PMTREPLYTO_CTL, .kind = ControlKind::Prompt, .label = "?PMTREPLYTO", .x = 25, .y = 158,
     .text = "Reply To:"},
    {.feq = GREPLYTO_CTL, .kind = ControlKind::Entry, .label = "?GREPLYTO", .x = 59, .y = 156, .w = 178, .h = 10,
     .picture = "s127", .use = [] { return UseCString(GREPLYTO); }},
    {.feq = PMTPROXYSERVER_CTL, .kind = ControlKind::Prompt, .label = "?PMTPROXYSERVER", .x = 271, .y = 144,
     .text = "Proxy Server:"},
    {.feq = GPROXYSERVER_CTL, .kind = ControlKind::Entry, .label = "?GPROXYSERVER", .x = 315, .y = 142, .w = 178,
     .h = 10, .picture = "s127", .use = [] { return UseCString(GPROXYSERVER); }},
    {.feq = PMTPROXYPORT_CTL, .kind = ControlKind::Prompt, .label = "?PMTPROXYPORT", .x = 277, .y = 158,
     .text = "Proxy Port:"},
    {.feq = GPROXYPORT_CTL, .kind = ControlKind::Spin, .label = "?GPROXYPORT", .x = 315, .y = 156, .w = 46, .h = 10,
     .picture = "n5b", .use = [] { return UseLong(GPROXYPORT); }},
    {.feq = PROMPT20_CTL, .kind = ControlKind::Prompt, .label = "?PROMPT20", .x = 6, .y = 182, .w = 329, .h = 22,
     .text = "NOTE: In most cases, the only information needed is Account Name and Password.  Try filling "
             "these fields out and sending a test email.  If unsuccessful, additional information may be "
             "required"},
    {.feq = BTNSAVE_CTL, .kind = ControlKind::Button, .label = "?BTNSAVE", .x = 371, .y = 178, .w = 60, .h = 24,
     .text = "&Save", .tip = "Save email settings and exit", .standard_icon = ICON_SAVE},
    {.feq = BTNCANCEL_CTL, .kind = ControlKind::Button, .label = "?BTNCANCEL", .x = 438, .y = 178, .w = 60,
     .h = 24, .text = "&Cancel", .tip = "Cancel changes and exit", .standard_icon = ICON_CANCEL},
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
    platform::CopyToBuffer(variable, text ? std::string_view(text) : std::string_view());
}

void SixGetters() {
    KSGETMAILSERVER(GSERVER, &GPORT);
    KSGETMAILSECURITY(GACCOUNTNAME, GPASSWORD, &GTYPE, &GSSL);
    KSGETMAILPROXY(GPROXYSERVER, &GPROXYPORT);
    KSGETFROMREPLYTO(GFROM, GREPLYTO);
    KSGETMAILLOG(GMAILLOG);
    KSGETSAVEFOLDER(GSAVEFOLDER);
}

void Pop3Getters() {
    CopyText(GPOP3SERVER, KSPOP3GETSERVER());
    CopyText(GPOP3USER, KSPOP3GETUSER());
    CopyText(GPOP3PASSWORD, KSPOP3GETPASSWORD());
}

void SixSetters() {
    KSSETMAILSERVER(GSERVER, GPORT);
    KSSETMAILSECURITY(GACCOUNTNAME, GPASSWORD, GTYPE, GSSL);
    KSSETMAILPROXY(GPROXYSERVER, GPROXYPORT);
    KSSETFROMREPLYTO(GFROM, GREPLYTO);
    KSSETMAILLOG(GMAILLOG);
    KSSETSAVEFOLDER(GSAVEFOLDER);
}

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
    std::unique_ptr<char[]> XBODY;
    // Handed over as the copy list, blind-copy list and attachment list; they stay empty.
    char XCC[128] = "";
    char XBCC[128] = "";
    char XATTACHMENTS[128] = "";
};
constexpr size_t kBodySize = 1024;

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
    if (OPENED()) INIMGR.UPDATE("Main", setup_window_);
}

uint8_t ThisWindow::TAKEACCEPTED() {
    const uint8_t level = WINDOWMANAGER::TAKEACCEPTED();
    switch (framework::FIELD()) {
    case BTNSENDTEST_CTL:
        UPDATE();
        SixSetters();
        KSSENDMAIL(mail_.XFROM, mail_.XTO, mail_.XCC, mail_.XBCC, mail_.XSUBJECT, mail_.XBODY.get(),
                   mail_.XATTACHMENTS);
        break;
    case BTNSAVE_CTL:
        UPDATE();
        SixSetters();
        Pop3Setters();
        POST(EventCode::CloseWindow);
        break;
    case BTNCANCEL_CTL:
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
    if (framework::EVENT() == EventCode::CloseWindow && KSMAILSTATUS() != 0) {
        // No is the default: Enter alone must not throw a mail away.
        const int answer = framework::MESSAGE(
            "Email is still being sent.|Exiting now may cause this email to be lost.|Continue "
            "(Y/N)?",
            "Email Message",
            platform::MB_ICONASTERISK | platform::MB_YESNO | platform::MB_DEFBUTTON2);
        if (answer != platform::IDYES) return Level::Notify;
    }
    return WINDOWMANAGER::TAKEWINDOWEVENT();
}

}  // namespace

const WindowDef& SetupWindow() {
    return kWindow;
}

}  // namespace setup

void Main() {
    using namespace window;
    setup::TestMail mail;
    mail.XBODY = std::make_unique<char[]>(setup::kBodySize);
    Window setup_window(setup::SetupWindow());
    setup_window.SetUse(setup::XFROM_CTL, UseCString(mail.XFROM));
    setup_window.SetUse(setup::XTO_CTL, UseCString(mail.XTO));
    setup_window.SetUse(setup::XSUBJECT_CTL, UseCString(mail.XSUBJECT));
    setup_window.SetUse(setup::XBODY_CTL, UseCString(mail.XBODY.get(), setup::kBodySize));
    {
        setup::ThisWindow THISWINDOW(setup_window, mail);
        framework::GLOBALRESPONSE = THISWINDOW.RUN();
    }
    setup_window.CLOSE();
}
