// What a screen reader hears, read over the real accessibility bus (AT-SPI on D-Bus) as a screen
// reader reads it.
//
// AccessibilityBus starts a private D-Bus session bus and the accessibility bus launcher on it
// (Debian's dbus and at-spi2-core), points this process at them (DBUS_SESSION_BUS_ADDRESS, and
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON so that Qt puts its windows on the bus without a screen reader
// asking), and stops them when destroyed; should the test die first, they get SIGTERM when the
// thread that made the bus ends (make it on the test's main thread). Make it before the
// process's first window: Qt reads the environment when the application starts. Every wait is
// bounded.
//
// ReadAccessibleTree asks the bus for the objects of one process's application, by way of
// tests/support/atspi_tree.py (Debian's python3-gi and gir1.2-atspi-2.0), once the windows named
// are on it.
//
//   test_support::AccessibilityBus bus;
//   if (!bus.Started()) GTEST_SKIP() << bus.Error();
//   ... open the windows (in this process) ...
//   auto tree = test_support::ReadAccessibleTree(getpid(), {"Email Settings"});
//   ASSERT_TRUE(tree.error.empty()) << tree.error;
#pragma once

#include <sys/types.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "temp_home.h"

namespace test_support {

class AccessibilityBus {
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    bool Started() const { return error_.empty(); }
    // Why the bus could not be started.
    const std::string& Error() const { return error_; }

private:
    void Stop();

    TempFolder folder_{"a11y-bus"};
    std::optional<EnvironmentOverride> environment_;
    pid_t session_bus_ = -1;
    pid_t launcher_ = -1;
    std::string error_;
};

// One object as the accessibility bus tells it.
struct AccessibleObject {
    int depth = 0;     // 0 the application, 1 a top-level window
    std::string role;  // AT-SPI's role name: "frame", "dialog", "push button", "page tab" ...
    std::string name;
    std::set<std::string> states;          // "focusable", "focused", "showing", "visible" ...
    std::vector<std::string> labelled_by;  // the names of the objects that label it

    bool Has(const std::string& state) const { return states.count(state) > 0; }
};

struct AccessibleTree {
    std::vector<AccessibleObject> objects;  // depth first, the application first
    std::string error;                      // empty when the tree was read

    // The top-level window with that name and the objects in it, the window first (no objects
    // when there is none).
    AccessibleTree Window(const std::string& name) const;
    // The first object of that role and name; null when none has them.
    const AccessibleObject* Find(const std::string& role, const std::string& name) const;
    // The objects (as "role 'name'") that are not shown but offered as focusable, leaving out the
    // parts of lists and drop lists (their rows and cells are shown as far as they are scrolled
    // into view, a drop list's choices while it is dropped down).
    std::vector<std::string> HiddenButFocusable() const;
    // The objects (as "role 'name'") told as focused.
    std::vector<std::string> Focused() const;
    // The tree as text, one object a line indented by depth, with its states: for messages.
    std::string Describe() const;
};

// The tree of the application of process `pid`, once it has a top-level window of each name in
// `windows` (at most `timeout_ms`).
AccessibleTree ReadAccessibleTree(pid_t pid, const std::vector<std::string>& windows,
                                  int timeout_ms = 20000);

}  // namespace test_support
