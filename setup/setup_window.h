// Dispatra's one window, the procedure Main: the mail library's settings on screen, a test mail,
// Save and Cancel.
//
// When the window opens, Main loads the library's settings into the program variables below
// (the six getters, then the three POP3 getters) and switches the library's error and success
// boxes on. "CLICK HERE to send a test email" hands the edited settings to the library (the six
// setters) and queues the test mail with KSSENDMAIL; the library reports through its own boxes.
// Save hands every setting back, the POP3 ones as they were loaded, and closes; Cancel reads the
// library's settings back and closes. While the library still has mail to send, closing asks
// first. The library writes its settings to the registry when the program ends. CONFIG is
// opened and closed with the window and never read or written; the window's place is kept in
// section "Main" of "Dispatra.INI".
#pragma once

#include <cstdint>
#include <span>

#include "framework/window/model/window_definition.h"

// Program variables, bound to the window's controls (the last five are shown by none).
extern char GSERVER[128];
extern int32_t GPORT;
extern char GACCOUNTNAME[64];
extern char GPASSWORD[64];
extern int32_t GTYPE;  // 0 anonymous, 1 basic, 2 NTLM
extern int32_t GSSL;   // 1 when SSL is required
extern char GPROXYSERVER[128];
extern int32_t GPROXYPORT;
extern char GFROM[128];
extern char GREPLYTO[128];
extern char GMAILLOG[256];
extern char GSAVEFOLDER[256];
// The POP3 values hold all the library returns (259 characters), so that Save hands back
// exactly what was loaded.
extern char GPOP3SERVER[260];
extern char GPOP3USER[260];
extern char GPOP3PASSWORD[260];

namespace setup {

// Control numbers of the window, in definition order.
enum : int32_t {
    GRPSEND_CTL = 1,
    PMTFROM_CTL,
    XFROM_CTL,
    PMTTO_CTL,
    XTO_CTL,
    PMTSUBJECT_CTL,
    XSUBJECT_CTL,
    PMTBODY_CTL,
    XBODY_CTL,
    BTNSENDTEST_CTL,
    GRPSECURITY_CTL,
    PMTTYPE_CTL,
    GTYPE_CTL,
    GTYPE_RADIO1,
    GTYPE_RADIO2,
    GTYPE_RADIO3,
    GSSL_CTL,
    PMTACCTNAME_CTL,
    GACCOUNTNAME_CTL,
    PMTPASSWORD_CTL,
    GPASSWORD_CTL,
    GRPSERVER_CTL,
    PMTSERVER_CTL,
    GSERVER_CTL,
    PMTPORT_CTL,
    GPORT_CTL,
    LOOKUPFILE_CTL,
    LOOKUPFILE_2,
    GRPDEFAULT_CTL,
    PMTDEFFROM_CTL,
    GFROM_CTL,
    PMTREPLYTO_CTL,
    GREPLYTO_CTL,
    PMTPROXYSERVER_CTL,
    GPROXYSERVER_CTL,
    PMTPROXYPORT_CTL,
    GPROXYPORT_CTL,
    PROMPT20_CTL,
    BTNSAVE_CTL,
    BTNCANCEL_CTL,
};

// The window's definition.
const window::WindowDef& SetupWindow();

}  // namespace setup

// The procedure: the window with its manager THISWINDOW, from opening to closing.
void Main();

// The whole program: start-up with "Dispatra.INI" and the CONFIG table, Main, shut-down. Returns
// the program's exit status.
int RunDispatra();
