// What a screen reader hears over the real accessibility bus (AT-SPI on a private D-Bus session,
// read by the AT-SPI client library as a screen reader reads it): windows laid out as the
// programs' are frames or dialogs, each control has a name that says what it is and is labelled
// by its own prompt alone, no hidden control is offered as focusable, and one object is focused
// at a time. Qt puts windows on the bus only on a real display: offscreen the test is skipped,
// and it runs in the "gui" run on Xvfb.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "framework/automation/automation.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "tests/framework/window/gui_test_support.h"
#include "tests/framework/window/screen_reader_windows.h"
#include "tests/support/accessibility_bus.h"

namespace {

using namespace window;
namespace automation = window::automation;

// One bus for the process: Qt joins it when the application starts, and the application lives
// until the process ends.
test_support::AccessibilityBus& Bus() {
    static test_support::AccessibilityBus bus;
    return bus;
}

class ScreenReaderBusTest : public testing::TestWithParam<screen_reader::Case> {};

TEST_P(ScreenReaderBusTest, RolesNamesHiddenControlsAndTheFocusAreHeardAsShown) {
    if (!gui_test::OnRealDisplay())
        GTEST_SKIP() << "Qt's offscreen platform puts no window on the accessibility bus; this "
                        "test runs on a real X server (scripts/on-xvfb.sh)";
    if (!Bus().Started()) GTEST_SKIP() << "no accessibility bus: " << Bus().Error();
    const screen_reader::Case& c = GetParam();
    gui_test::RunProgram(
        [&] { screen_reader::RunWindow(c); },
        [&] {
            const int32_t id = automation::WaitForWindow(c.window->caption);
            ASSERT_NE(id, 0);
            if (c.typed_into) {
                ASSERT_TRUE(automation::Type(id, c.typed_into, "Acme"));
            }
            ASSERT_TRUE(automation::WaitForIdle(id));
            const auto tree = test_support::ReadAccessibleTree(getpid(), {c.window->caption});
            automation::Close(id);
            EXPECT_TRUE(automation::WaitForWindowClosed(id));
            ASSERT_TRUE(tree.error.empty()) << tree.error;
            const auto window = tree.Window(c.window->caption);
            ASSERT_FALSE(window.objects.empty()) << tree.Describe();
            SCOPED_TRACE(window.Describe());

            EXPECT_EQ(window.objects[0].role, c.bus_role);
            for (const auto& control : c.controls) {
                const auto* heard = window.Find(control.bus_role, control.name);
                if (!heard) {
                    ADD_FAILURE() << "no " << control.bus_role << " '" << control.name << "' ("
                                  << control.label << ")";
                    continue;
                }
                for (const std::string& label : heard->labelled_by)
                    EXPECT_EQ(label, control.name) << control.label << " is labelled by another";
            }
            EXPECT_EQ(window.HiddenButFocusable(), std::vector<std::string>{})
                << "not shown but offered as focusable";
            EXPECT_EQ(window.Focused().size(), 1u)
                << "heard as focused: " << testing::PrintToString(window.Focused());
        });
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenReaderBusTest, testing::ValuesIn(screen_reader::Cases()),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
