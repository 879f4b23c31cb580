// A desktop on the test's X server (the "gui" run on Xvfb): a window manager, and the user's keys
// and pointer through the X server's test extension (xdotool), which reach the program as a real
// keyboard and mouse do: through the server's focus and stacking, not into a chosen widget.
// xdotool and xprop come with scripts/install-deps.sh.
//
// Example:
//   test_support::WindowManager manager;
//   ASSERT_TRUE(manager.Ready());
//   test_support::PressKeys("shift+Tab");
//   test_support::ClickAt(120, 80);
//   EXPECT_EQ(test_support::WindowsFromTop().front(), "Customer form");
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

namespace test_support {

// The window manager (Debian's openbox) on the X server of DISPLAY for as long as the object
// lives; ready once it has run its start-up command. It frames, stacks, focuses and minimises
// the windows as a desktop does.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Ready() const { return ready_; }

private:
    TempFolder folder_{"window-manager"};
    pid_t pid_ = -1;
    bool ready_ = false;
};

// xdotool with these arguments, waited for at most 10 s.
ChildResult XDoTool(const std::vector<std::string>& arguments);
// Presses keys by their X names, one after the other ("Return", "Tab", "shift+Tab", "Down",
// "Escape"): they go to the window that has the X server's focus.
bool PressKeys(const std::string& keys);
// Moves the pointer to a screen position and clicks its left button there.
bool ClickAt(int x, int y);
// The titles of the top-level windows as the window manager stacks them, the one on top first.
std::vector<std::string> WindowsFromTop();
// Whether a top-level window with exactly that title is on the screen (mapped, not minimised).
bool WindowOnScreen(const std::string& title);
// Minimises the top-level window with exactly that title, or brings it back and activates it,
// as its title bar's button and the task bar do.
bool MinimiseWindow(const std::string& title);
bool RestoreWindow(const std::string& title);

}  // namespace test_support
