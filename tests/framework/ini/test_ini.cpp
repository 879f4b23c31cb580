// INI files: the profile format, and a window's place stored in one run and restored in the next.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "framework/automation/automation.h"
#include "framework/ini/ini_class.h"
#include "framework/ini/profile_file.h"
#include "framework/window/thread/window.h"
#include "tests/framework/window/gui_test_support.h"
#include "tests/support/x_desktop.h"

namespace {

using namespace window;
namespace automation = window::automation;

TEST(ProfileTest, KeysAndSectionsMatchInAnyCaseAndOtherLinesStay) {
    framework::Profile profile = framework::ParseProfile(
        "; comment\r\n[Main]\r\nXPos=10\r\nyPos = 20\r\n\r\n[Other]\r\nKeep=me\r\nnot a line\r\n");
    EXPECT_EQ(profile.Get("main", "YPOS"), std::optional<std::string>("20"));
    profile.Set("MAIN", "xpos", std::string_view("15"));
    profile.Set("Main", "YPos", std::nullopt);
    profile.Set("New", "Width", std::string_view("300"));
    EXPECT_EQ(framework::FormatProfile(profile),
              "[Main]\r\nXPos=15\r\n[Other]\r\nKeep=me\r\n[New]\r\nWidth=300\r\n");
}

constexpr ControlDef kOne[] = {
    {.feq = 1, .kind = ControlKind::Prompt, .label = "?P", .x = 4, .y = 4, .text = "Place"},
};
constexpr WindowDef kFixed{.caption = "Fixed window", .w = 142, .h = 59, .controls = kOne};
constexpr WindowDef kSizable{
    .caption = "Sizable window", .w = 142, .h = 59, .flags = RESIZABLE, .controls = kOne};

class IniPlacementTest : public testing::Test {
protected:
    gui_test::ConfigHome home;
};

TEST_F(IniPlacementTest, AWindowsPlaceIsStoredAndRestored) {
    automation::Geometry moved, restored;
    int32_t first_id = 0;
    // First run: the user moves the window; closing stores the place.
    gui_test::RunProgram(
        [&] {
            framework::INICLASS ini;
            ini.INIT("Dispatra.INI");
            Window window(kFixed);
            window.OPEN();
            first_id = window.Id();
            ini.FETCH("Main", window);
            while (automation::WindowGeometry(window.Id()).x != 120)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ini.UPDATE("Main", window);
            ini.KILL();
        },
        [&] {
            const int32_t id = automation::WaitForWindow("Fixed window");
            ASSERT_NE(id, 0);
            ASSERT_TRUE(automation::Move(id, 120, 96));
            moved = automation::WindowGeometry(id);
        });
    const std::string text = [&] {
        framework::INICLASS ini;
        ini.INIT("Dispatra.INI");
        return ini.TRYFETCH("Main", "Maximize").value_or("?") + " " +
               ini.TRYFETCH("Main", "Minimize").value_or("?") + " " +
               ini.TRYFETCH("Main", "Width").value_or("none");
    }();
    EXPECT_EQ(text, "No No none");  // no size for a window that cannot be resized
    // Second run: the window opens where it was left.
    gui_test::RunProgram([&] {
        framework::INICLASS ini;
        ini.INIT("Dispatra.INI");
        Window window(kFixed);
        window.OPEN();
        ini.FETCH("Main", window);
        restored = automation::WindowGeometry(window.Id());
        ini.KILL();
    });
    EXPECT_EQ(restored.x, moved.x);
    EXPECT_EQ(restored.y, moved.y);
}

TEST_F(IniPlacementTest, ASizableWindowKeepsItsSizeAndAMaximizedOneNoPosition) {
    automation::Geometry grown, restored;
    gui_test::RunProgram([&] {
        framework::INICLASS ini;
        ini.INIT("Cyclane.INI");
        Window window(kSizable);
        window.OPEN();
        WindowPlacement placement = window.Placement();
        placement.x = 40;
        placement.y = 30;
        placement.w += 60;  // larger than it opened: a window is never made smaller than that
        placement.h += 30;
        window.ApplyPlacement(placement, true);
        grown = automation::WindowGeometry(window.Id());
        ini.UPDATE("Main", window);
    });
    gui_test::RunProgram([&] {
        framework::INICLASS ini;
        ini.INIT("Cyclane.INI");
        Window window(kSizable);
        window.OPEN();
        ini.FETCH("Main", window);
        restored = automation::WindowGeometry(window.Id());
        EXPECT_EQ(ini.TRYFETCH("Main", "Width"),
                  std::optional<std::string>(std::to_string(grown.client_w)));
        // Maximized: the position entries go.
        ini.UPDATE("Main", "Maximize", "Yes");
        WindowPlacement maximized = window.Placement();
        maximized.maximized = true;
        window.ApplyPlacement(maximized, false);
        while (!window.Placement().maximized)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ini.UPDATE("Main", window);
        EXPECT_EQ(ini.TRYFETCH("Main", "Maximize"), std::optional<std::string>("Yes"));
        EXPECT_FALSE(ini.TRYFETCH("Main", "XPos"));
        EXPECT_FALSE(ini.TRYFETCH("Main", "YPos"));
    });
    EXPECT_EQ(restored.client_w, grown.client_w);
    EXPECT_EQ(restored.client_h, grown.client_h);
    EXPECT_EQ(restored.x, grown.x);
}

// Maximized, a resizable window keeps the size it is restored to; a fixed window never has one.
TEST_F(IniPlacementTest, AMaximizedWindowKeepsItsRestoredSizeOnlyWhenResizable) {
    struct Case {
        const WindowDef* def;
        bool sized;
    };
    for (const Case& c : {Case{&kSizable, true}, Case{&kFixed, false}}) {
        SCOPED_TRACE(c.def->caption);
        std::string normal_w, normal_h;
        gui_test::RunProgram([&] {
            framework::INICLASS ini;
            ini.INIT("Cyclane.INI");
            Window window(*c.def);
            window.OPEN();
            WindowPlacement placement = window.Placement();
            placement.w += 50;
            placement.h += 20;
            window.ApplyPlacement(placement, true);
            while (c.sized && window.Placement().w != placement.w) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            normal_w = std::to_string(window.Placement().w);
            normal_h = std::to_string(window.Placement().h);
            placement.maximized = true;
            window.ApplyPlacement(placement, false);
            while (!window.Placement().maximized)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ini.UPDATE("Main", window);
            EXPECT_EQ(ini.TRYFETCH("Main", "Maximize"), std::optional<std::string>("Yes"));
            EXPECT_FALSE(ini.TRYFETCH("Main", "XPos"));
            EXPECT_FALSE(ini.TRYFETCH("Main", "YPos"));
            if (c.sized) {
                EXPECT_EQ(ini.TRYFETCH("Main", "Width"), std::optional<std::string>(normal_w));
                EXPECT_EQ(ini.TRYFETCH("Main", "Height"), std::optional<std::string>(normal_h));
            } else {
                EXPECT_FALSE(ini.TRYFETCH("Main", "Width"));
                EXPECT_FALSE(ini.TRYFETCH("Main", "Height"));
            }
        });
    }
}

// On a desktop the window manager draws a frame (a title bar) around a window only after it has
// opened, when the program has already put it back in its place. The place kept is the window's
// own area, so a window opened where it was left and closed again keeps that place instead of
// moving up by its title bar at every start (off the top of the screen after a few starts).
TEST_F(IniPlacementTest, AWindowOpenedAndClosedUnderAWindowManagerKeepsItsPlace) {
    std::optional<test_support::WindowManager> manager;
    if (gui_test::OnRealDisplay()) {
        manager.emplace();
        ASSERT_TRUE(manager->Ready())
            << "openbox is needed on the X server (scripts/install-deps.sh)";
    }
    {
        framework::INICLASS ini;
        ini.INIT("Dispatra.INI");
        ini.UPDATE("Main", "XPos", "200");
        ini.UPDATE("Main", "YPos", "150");
        ini.KILL();
    }
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        gui_test::RunProgram([&] {
            framework::INICLASS ini;
            ini.INIT("Dispatra.INI");
            Window window(kFixed);
            window.OPEN();
            ini.FETCH("Main", window);
            if (manager) {
                // Framed: the frame's corner (what Qt calls the window's place) leaves the area's.
                auto wait_until = [&](const std::function<bool()>& done) {
                    const auto deadline =
                        std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (!done() && std::chrono::steady_clock::now() < deadline) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                };
                wait_until([&] { return automation::WindowGeometry(window.Id()).y != 150; });
                // Now and then openbox places a window that is put in its place while it is
                // being mapped where it would have put it itself; put in its place again, it
                // goes there.
                for (int again = 0;
                     again < 3 && std::abs(automation::WindowGeometry(window.Id()).x - 200) > 10;
                     ++again) {
                    ini.FETCH("Main", window);
                    wait_until([&] {
                        return std::abs(automation::WindowGeometry(window.Id()).x - 200) <= 10;
                    });
                }
            }
            ini.UPDATE("Main", window);
            ini.KILL();
        });
        framework::INICLASS ini;
        ini.INIT("Dispatra.INI");
        EXPECT_EQ(ini.TRYFETCH("Main", "XPos").value_or("none"), "200");
        EXPECT_EQ(ini.TRYFETCH("Main", "YPos").value_or("none"), "150");
        ini.KILL();
    }
}

}  // namespace
