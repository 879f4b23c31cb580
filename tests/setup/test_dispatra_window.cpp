// Dispatra's window as the user sees it: every control against its definition, the settings it
// shows, the port boxes, the buttons that do nothing, its place in Dispatra.INI, the settings
// table it leaves alone, and a start without the mail library.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/setup/dispatra_fixture.h"

namespace dispatra_test {
namespace {

namespace fs = std::filesystem;

class DispatraWindow : public DispatraFixture {
protected:
    // Settings with a value in every field the window shows.
    void StoreFullSettings();
};

void DispatraWindow::StoreFullSettings() {
    const std::pair<const char*, const char*> settings[] = {
        {"RemoteServer", "smtp.tallyvane-test.example"},
        {"RemotePort", " 587"},
        {"UserId", "billing"},
        {"Password", "pw-123"},
        {"SecType", " 2"},
        {"SSL", " 1"},
        {"ProxyName", "proxy.tallyvane-test.example"},
        {"ProxyPort", " 3128"},
        {"From", "billing@tallyvane-test.example"},
        {"ReplyTo", "replies@tallyvane-test.example"},
    };
    for (const auto& [name, value] : settings) StoreSetting(name, value);
}

constexpr int kText = -1;  // no size given: the control takes the size of its text

// The window's controls as defined: label, position and size in dialog units, the text it shows,
// the value read from it with the settings above, tip, icon, masked, most characters.
struct ExpectedControl {
    const char* label;
    int x, y, w, h;
    const char* text;
    const char* value;
    const char* tip = "";
    bool icon = false;
    bool password = false;
    int max_length = 0;
};

const char* const kNote =
    "NOTE: In most cases, the only information needed is Account Name and Password.  Try filling "
    "these fields out "
    "and sending a test email.  If unsuccessful, additional information may be required";

const ExpectedControl kExpected[] = {
    {"?GRPSEND", 4, 4, 244, 120, "Send Test Email", "Send Test Email"},
    {"?PMTFROM", 19, 17, kText, kText, "From Email:", "From Email:"},
    {"?XFROM", 58, 16, 178, 10, "", "", "", false, false, 127},
    {"?PMTTO", 27, 31, kText, kText, "To Email:", "To Email:"},
    {"?XTO", 58, 30, 178, 10, "", "", "", false, false, 127},
    {"?PMTSUBJECT", 30, 46, kText, kText, "Subject", "Subject"},
    {"?XSUBJECT", 58, 44, 178, 10, "", "", "", false, false, 127},
    {"?PMTBODY", 38, 60, kText, kText, "Body:", "Body:"},
    {"?XBODY", 58, 58, 178, 40, "", ""},
    {"?BTNSENDTEST", 58, 102, 178, 18, "    CLICK HERE to send a test email",
     "    CLICK HERE to send a test email", "Send a test email as defined above", true},
    {"?GRPSECURITY", 256, 4, 244, 72, "Email Security Settings", "Email Security Settings"},
    {"?PMTTYPE", 267, 16, kText, kText, "Security Type:", "Security Type:"},
    {"?GTYPE", 310, 14, 182, 14, "", "2"},
    {"?GTYPE:RADIO1", 314, 16, kText, kText, " Annonymous", " Annonymous"},
    {"?GTYPE:RADIO2", 380, 16, kText, kText, " Basic", " Basic"},
    {"?GTYPE:RADIO3", 422, 16, 74, 10, " NTLM (Windows)", " NTLM (Windows)"},
    {"?GSSL", 315, 28, kText, kText, " SSL (Secure Socket Layer) Required", "1"},
    {"?PMTACCTNAME", 262, 46, kText, kText, "Account Name:", "Account Name:"},
    {"?GACCOUNTNAME", 314, 44, 178, 10, "billing", "billing", "", false, false, 63},
    {"?PMTPASSWORD", 276, 60, kText, kText, "Password:", "Password:"},
    {"?GPASSWORD", 314, 58, 178, 10, "pw-123", "pw-123", "", false, true, 63},
    {"?GRPSERVER", 256, 80, 244, 44, "Email Server Info", "Email Server Info"},
    {"?PMTSERVER", 268, 93, kText, kText, "Email Server:", "Email Server:"},
    {"?GSERVER", 314, 92, 178, 10, "smtp.tallyvane-test.example", "smtp.tallyvane-test.example", "",
     false, false, 127},
    {"?PMTPORT", 276, 108, kText, kText, "Email Port:", "Email Port:"},
    {"?GPORT", 314, 106, 46, 10, "587", "587"},
    {"?LOOKUPFILE", 482, 137, 12, 12, "...", "..."},
    {"?LOOKUPFILE:2", 482, 151, 12, 12, "...", "..."},
    {"?GRPDEFAULT", 5, 130, 496, 44, "Other Default Settings", "Other Default Settings"},
    {"?PMTDEFFROM", 13, 144, kText, kText, "Default From:", "Default From:"},
    {"?GFROM", 59, 142, 178, 10, "billing@tallyvane-test.example", "billing@tallyvane-test.example",
     "", false, false, 127},
    {"?PMTREPLYTO", 25, 158, kText, kText, "Reply To:", "Reply To:"},
    {"?GREPLYTO", 59, 156, 178, 10, "replies@tallyvane-test.example",
     "replies@tallyvane-test.example", "", false, false, 127},
    {"?PMTPROXYSERVER", 271, 144, kText, kText, "Proxy Server:", "Proxy Server:"},
    {"?GPROXYSERVER", 315, 142, 178, 10, "proxy.tallyvane-test.example",
     "proxy.tallyvane-test.example", "", false, false, 127},
    {"?PMTPROXYPORT", 277, 158, kText, kText, "Proxy Port:", "Proxy Port:"},
    {"?GPROXYPORT", 315, 156, 46, 10, "3,128", "3128"},
    {"?PROMPT20", 6, 182, 329, 22, kNote, kNote},
    {"?BTNSAVE", 371, 178, 60, 24, "&Save", "&Save", "Save email settings and exit", true},
    {"?BTNCANCEL", 438, 178, 60, 24, "&Cancel", "&Cancel", "Cancel changes and exit", true},
};

int Pixels(int dlu, int unit, int per) {
    return static_cast<int>(std::lround(static_cast<double>(dlu) * unit / per));
}

TEST_F(DispatraWindow, EveryControlIsAsDefined) {
    StoreFullSettings();
    const auto run = RunWithUser({{"controls"}, {"press", "?BTNCANCEL"}, {"closed", "10000"}});
    ASSERT_TRUE(run.Clean()) << run.Transcript();

    const Line units = run.Find("units");
    ASSERT_EQ(units.size(), 3u) << run.Transcript();
    const int average_width = std::stoi(units[1]), height = std::stoi(units[2]);
    // The window: its caption and a client area of 501 x 208 dialog units in Arial 10.
    EXPECT_EQ(run.Find("window", 1),
              (Line{"window", "Tallyvane Email Test and Setup",
                    std::to_string(Pixels(501, average_width, 4)),
                    std::to_string(Pixels(208, height, 8)), "Tallyvane Email Test and Setup"}));
    ASSERT_EQ(run.Count("control"), std::size(kExpected));
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        const ExpectedControl& want = kExpected[i];
        const Line got = run.Find("control", i);
        SCOPED_TRACE(want.label);
        ASSERT_EQ(got.size(), 18u);
        EXPECT_EQ(got[1], want.label) << "controls in definition order";
        EXPECT_EQ(got[2], "1") << "visible";
        EXPECT_EQ(got[3], "1") << "enabled";
        EXPECT_EQ(std::stoi(got[4]), Pixels(want.x, average_width, 4)) << "x";
        EXPECT_EQ(std::stoi(got[5]), Pixels(want.y, height, 8)) << "y";
        const int w = std::stoi(got[6]), h = std::stoi(got[7]);
        if (want.w != kText) {
            EXPECT_EQ(w, Pixels(want.w, average_width, 4)) << "width";
            EXPECT_EQ(h, Pixels(want.h, height, 8)) << "height";
        } else {
            EXPECT_GE(w, std::stoi(got[14])) << "the text fits on its line";
        }
        EXPECT_EQ(got[8], want.text) << "text";
        EXPECT_EQ(got[9], want.value) << "value";
        EXPECT_EQ(got[10], want.tip) << "tip";
        EXPECT_EQ(got[11], want.icon ? "1" : "0") << "icon";
        EXPECT_EQ(got[12], want.password ? "1" : "0") << "masked";
        EXPECT_EQ(std::stoi(got[13]), want.max_length) << "most characters";
    }
    // A screen reader announces each field by the prompt before it, and each button, radio and
    // check box by its caption without the blanks before it.
    const std::pair<const char*, const char*> announced[] = {
        {"?XFROM", "From Email:"},
        {"?XTO", "To Email:"},
        {"?XSUBJECT", "Subject"},
        {"?XBODY", "Body:"},
        {"?GACCOUNTNAME", "Account Name:"},
        {"?GPASSWORD", "Password:"},
        {"?GSERVER", "Email Server:"},
        {"?GPORT", "Email Port:"},
        {"?GFROM", "Default From:"},
        {"?GREPLYTO", "Reply To:"},
        {"?GPROXYSERVER", "Proxy Server:"},
        {"?GPROXYPORT", "Proxy Port:"},
        {"?GTYPE", "Security Type:"},
        {"?GTYPE:RADIO1", "Annonymous"},
        {"?GTYPE:RADIO2", "Basic"},
        {"?GTYPE:RADIO3", "NTLM (Windows)"},
        {"?GSSL", "SSL (Secure Socket Layer) Required"},
        {"?BTNSENDTEST", "CLICK HERE to send a test email"},
        {"?BTNSAVE", "Save"},
        {"?BTNCANCEL", "Cancel"},
    };
    for (const auto& [label, name] : announced) {
        for (size_t i = 0; i < std::size(kExpected); ++i) {
            if (std::string(kExpected[i].label) == label) {
                EXPECT_EQ(run.Find("control", i).at(16), name) << label;
                // Only its own prompt labels it: Save is no field of the note before it.
                const std::string labels = run.Find("control", i).at(17);
                EXPECT_TRUE(labels.empty() || labels == name) << label << " labelled by " << labels;
            }
        }
    }
    // The note wraps inside its box: two lines are enough for it.
    const Line note = run.Find("control", 37);
    ASSERT_EQ(note.size(), 18u);
    EXPECT_LE(std::stoi(note[15]), std::stoi(note[7]))
        << "the note needs more height than its box has";
}

// The port boxes show every port a server can listen on and keep it through Save; 0 is an empty
// box.
TEST_F(DispatraWindow, PortBoxesShowAndKeepThePort) {
    struct Case {
        const char* name;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"none", " 0", ""},
        {"plain", " 25", "25"},
        {"implicit TLS", " 465", "465"},
        {"submission", " 587", "587"},
        {"alternate", " 2525", "2,525"},  // a number picture groups the thousands where it can
        {"highest", " 65535", "65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreSetting("RemotePort", c.stored);
        StoreSetting("ProxyPort", c.stored);
        const auto run = RunWithUser({{"shown", "?GPORT"},
                                      {"shown", "?GPROXYPORT"},
                                      {"press", "?BTNSAVE"},
                                      {"closed", "10000"}});
        ASSERT_TRUE(run.Clean()) << run.Transcript();
        EXPECT_EQ(run.Find("shown", 0), (Line{"shown", "?GPORT", c.shown}));
        EXPECT_EQ(run.Find("shown", 1), (Line{"shown", "?GPROXYPORT", c.shown}));
        EXPECT_EQ(Stored("RemotePort"), c.stored);
        EXPECT_EQ(Stored("ProxyPort"), c.stored);
    }
}

TEST_F(DispatraWindow, APortTypedIntoItsBoxIsSaved) {
    StoreMailSettings();
    const auto run = RunWithUser({{"type", "?GPORT", "8025"},
                                  {"type", "?GPROXYPORT", "8080"},
                                  {"shown", "?GPORT"},
                                  {"press", "?BTNSAVE"},
                                  {"closed", "10000"}});
    ASSERT_TRUE(run.Clean()) << run.Transcript();
    EXPECT_EQ(run.Find("shown"), (Line{"shown", "?GPORT", "8,025"}));
    EXPECT_EQ(Stored("RemotePort"), " 8025");
    EXPECT_EQ(Stored("ProxyPort"), " 8080");
}

// A port above 65535 is refused where it is typed: the key that would make one is not taken, a
// text that holds one is not taken, and Save hands the library only ports in the range.
TEST_F(DispatraWindow, APortAbove65535IsRefusedWhereItIsTyped) {
    StoreMailSettings();
    StoreSetting("RemotePort", " 0");
    StoreSetting("ProxyPort", " 0");
    const auto run = RunWithUser({{"keys", "?GPORT", "70000"},
                                  {"shown", "?GPORT"},
                                  {"keys", "?GPROXYPORT", "65536"},
                                  {"shown", "?GPORT"},
                                  {"type", "?GPROXYPORT", "99999"},
                                  {"paste", "?GPORT", "65536"},
                                  {"shown", "?GPROXYPORT"},
                                  {"shown", "?GPORT"},
                                  {"press", "?BTNSAVE"},
                                  {"closed", "10000"}});
    ASSERT_TRUE(run.Clean()) << run.Transcript();
    // The fifth digit of 70000 is refused while it is typed; left, the box groups what it took.
    EXPECT_EQ(run.Find("shown", 0), (Line{"shown", "?GPORT", "7000"}));
    EXPECT_EQ(run.Find("shown", 1), (Line{"shown", "?GPORT", "7,000"}));
    // 99999 typed in one piece, and 65536 pasted, leave the boxes as they were.
    EXPECT_EQ(run.Find("shown", 2), (Line{"shown", "?GPROXYPORT", "6,553"}));
    EXPECT_EQ(run.Find("shown", 3), (Line{"shown", "?GPORT", "7,000"}));
    EXPECT_EQ(Stored("RemotePort"), " 7000");
    EXPECT_EQ(Stored("ProxyPort"), " 6553");
}

TEST_F(DispatraWindow, ThePasswordIsMaskedAndTakesAtMost63Characters) {
    StoreMailSettings();
    const std::string typed(70, 'p');
    const auto run = RunWithUser({{"type", "?GPASSWORD", typed},
                                  {"read", "?GPASSWORD"},
                                  {"press", "?BTNSAVE"},
                                  {"closed", "10000"}});
    ASSERT_TRUE(run.Clean()) << run.Transcript();
    EXPECT_EQ(run.Find("read"), (Line{"read", "?GPASSWORD", std::string(63, 'p')}));
    EXPECT_EQ(Stored("Password"), std::string(63, 'p'));
}

// The two "..." buttons do nothing: no box, no close, no setting handed over.
TEST_F(DispatraWindow, TheLookupButtonsDoNothing) {
    StoreMailSettings();
    const auto run = RunWithUser({{"type", "?GSERVER", "typed.example"},
                                  {"press", "?LOOKUPFILE"},
                                  {"press", "?LOOKUPFILE:2"},
                                  {"nobox", "300"},
                                  {"closed", "200"},
                                  {"read", "?GSERVER"},
                                  {"press", "?BTNCANCEL"},
                                  {"closed", "10000"}});
    ASSERT_TRUE(run.Clean()) << run.Transcript();
    EXPECT_EQ(run.Find("closed", 0), (Line{"closed", "0"})) << "still open after the lookups";
    EXPECT_EQ(run.Find("read"), (Line{"read", "?GSERVER", "typed.example"}));
    EXPECT_EQ(run.Find("closed", 1), (Line{"closed", "1"}));
    EXPECT_EQ(Stored("RemoteServer"), "127.0.0.1");
}

TEST_F(DispatraWindow, TheWindowOpensWhereItWasLeft) {
    StoreMailSettings();
    WriteIni("[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=37\r\nYPos=23\r\n");
    const auto run = RunWithUser({{"press", "?BTNCANCEL"}, {"closed", "10000"}});
    ASSERT_TRUE(run.Clean()) << run.Transcript();
    EXPECT_EQ(IniEntry("Main", "XPos"), "37");
    EXPECT_EQ(IniEntry("Main", "YPos"), "23");
    EXPECT_EQ(IniEntry("Main", "Maximize"), "No");
    EXPECT_EQ(IniEntry("Main", "Width"), std::nullopt) << "the window cannot be resized";
}

// The window opens the settings table and closes it, and never writes it.
TEST_F(DispatraWindow, TheSettingsTableIsOpenedButNeverWritten) {
    StoreMailSettings();
    ASSERT_TRUE(RunWithUser({{"press", "?BTNCANCEL"}, {"closed", "10000"}}).Clean());
    const std::string table = WorkFolder() + "/CONFIG.TPS";
    ASSERT_TRUE(fs::exists(table)) << "a missing table file is made when it is opened";
    const auto before = test_support::ReadFile(table);
    const auto run = RunWithUser(
        {{"type", "?GSERVER", "other.example"}, {"press", "?BTNSAVE"}, {"closed", "10000"}});
    ASSERT_TRUE(run.Clean()) << run.Transcript();
    EXPECT_EQ(test_support::ReadFile(table), before);
}

// Dispatra is linked to the mail library by name: without it the program does not start.
TEST_F(DispatraWindow, WithoutTheMailLibraryItDoesNotStart) {
    const fs::path built_libraries = fs::path(DispatraPath()).parent_path().parent_path() / "lib";
    test_support::TempFolder libraries("dispatra-libs");
    fs::copy_file(built_libraries / "libplatform.so",
                  fs::path(libraries.Path()) / "libplatform.so");

    const auto run =
        RunProgram(DispatraWithoutRunPathPath(), {"LD_LIBRARY_PATH=" + libraries.Path()});

    EXPECT_TRUE(run.started);
    EXPECT_NE(run.exit_code, 0);
    EXPECT_NE(run.err.find("libkestrom.so"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(WorkFolder() + "/CONFIG.TPS"));
    EXPECT_FALSE(fs::exists(Home().ConfigHome() + "/Dispatra.INI"));
}

}  // namespace
}  // namespace dispatra_test
