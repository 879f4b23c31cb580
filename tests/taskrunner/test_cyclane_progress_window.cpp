// Cyclane's progress window as its definition draws it: caption, progress bar, the two text lines
// and the Cancel button, each read from the real program's window while an error box holds the run
// in its wait (cyclane_with_user reads them through the window layer's automation interface).
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <vector>

#include "framework/window/model/dialog_units.h"
#include "tests/taskrunner/cyclane_fixture.h"

namespace cyclane_test {
namespace {

// One control as its definition gives it, in dialog units.
struct DefinedControl {
    const char* label;
    const char* widget_class;
    int x, y, w, h;
    const char* text;   // what it shows
    const char* value;  // what the automation interface reads from it
    const char* role;   // what a screen reader is told it is, and its name
    const char* name;
};

// The window is 142 x 59 dialog units with the caption "Progress..."; until the pass begins the
// bar stands at 0 and both text lines are empty. A screen reader hears the bar by the window's
// caption.
constexpr int kWindowWidth = 142;
constexpr int kWindowHeight = 59;
constexpr DefinedControl kDefinition[] = {
    {"?PROGRESS:THERMOMETER", "QProgressBar", 15, 15, 111, 12, "0", "0", "ProgressBar",
     "Progress..."},
    {"?PROGRESS:USERSTRING", "QLabel", 0, 3, 141, 10, "", "", "StaticText", ""},
    {"?PROGRESS:PCTTEXT", "QLabel", 0, 30, 141, 10, "", "", "StaticText", ""},
    {"?PROGRESS:CANCEL", "QPushButton", 45, 42, 50, 15, "Cancel", "Cancel", "Button", "Cancel"},
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// The dialog unit of the window's font, found from the size the window's client area came out at
// (one pixel width and height give exactly that size).
std::optional<window::DialogUnits> UnitsOfWindow(int client_w, int client_h) {
    std::optional<window::DialogUnits> found;
    for (int width = 1; width <= 64; ++width) {
        for (int height = 1; height <= 128; ++height) {
            const window::DialogUnits units{width, height};
            if (units.X(kWindowWidth) != client_w || units.Y(kWindowHeight) != client_h) continue;
            if (found) return std::nullopt;  // ambiguous
            found = units;
        }
    }
    return found;
}

class CyclaneProgressWindow : public CyclaneFixture {};

TEST_F(CyclaneProgressWindow, EveryControlShowsWhatItsDefinitionGives) {
    StoreMailSettings(/*error_display=*/true);
    AddCustomers(1);
    WriteMailList(
        "Sendinv.csv",
        {{.recipient = "", .subject = "Invoice 1003", .body = "fails: its box holds the run"}});

    const auto run = RunProgram(CyclaneWithUserPath(), {Server().Folder() + "/mail", "1"});
    ASSERT_TRUE(run.Succeeded()) << run.Report();
    auto findings = UserFindings(run.out);
    ASSERT_EQ(run.out.find("boxes missing"), std::string::npos) << run.out;

    EXPECT_EQ(findings["1 caption"], "Progress...");
    EXPECT_EQ(findings["1 application"], "Cyclane");  // as the desktop and screen readers know it
    EXPECT_EQ(findings["1 role"], "Dialog");
    const auto size = Split(findings["1 window"], 'x');
    ASSERT_EQ(size.size(), 2u) << findings["1 window"];
    const auto units = UnitsOfWindow(std::stoi(size[0]), std::stoi(size[1]));
    ASSERT_TRUE(units) << "the client area " << findings["1 window"]
                       << " is not 142 x 59 dialog units";

    for (const DefinedControl& control : kDefinition) {
        SCOPED_TRACE(control.label);
        const std::string found = findings[std::string("1 control ") + control.label];
        const auto fields = Split(found, '|');
        ASSERT_EQ(fields.size(), 8u) << found;
        EXPECT_EQ(fields[0], control.widget_class);
        EXPECT_EQ(fields[1], "1") << "visible";
        EXPECT_EQ(fields[2], "1") << "enabled";
        const std::string defined =
            std::to_string(units->X(control.x)) + "," + std::to_string(units->Y(control.y)) + "," +
            std::to_string(units->X(control.w)) + "," + std::to_string(units->Y(control.h));
        EXPECT_EQ(fields[3], defined) << "pixels at the window's dialog unit";
        EXPECT_EQ(fields[4], control.text);
        EXPECT_EQ(fields[5], control.value);
        EXPECT_EQ(fields[6], control.role);
        EXPECT_EQ(fields[7], control.name);
    }
}

}  // namespace
}  // namespace cyclane_test
