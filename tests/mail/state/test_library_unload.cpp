// The mail library as a program that loads and unloads it at run time sees it: it exports its KS
// functions and nothing else, and dlclose really unloads it, so its unload steps (the settings
// stored) run at the dlclose, not only when the process ends.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/mail/settings_store_view.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

namespace {

TEST(LibraryUnload, AProgramThatUnloadsTheLibraryHasItsSettingsStoredAtTheUnload) {
    test_support::TempHome home;
    const auto run =
        test_support::RunChild({KESTROM_UNLOAD_PROBE, KESTROM_LIBRARY, "smtp.unloaded.example"},
                               {.environment = home.Environment(), .timeout_ms = 30000});
    ASSERT_TRUE(run.Succeeded()) << run.Report();
    auto findings = test_support::NamedValues(run.out);
    EXPECT_EQ(findings["mapped_while_open"], "1");
    EXPECT_EQ(findings["mapped_after_close"], "0") << "dlclose left the library loaded";
    EXPECT_EQ(findings["stored_after_close"], "smtp.unloaded.example");
    EXPECT_EQ(findings["server_after_reload"], "smtp.unloaded.example:587");
}

// Once a program has sent mail, the library stays loaded until the program ends: a send worker
// runs its code and may still be finishing when the library reports that nothing is queued. The
// settings are stored when the program ends.
TEST(LibraryUnload, AfterSendingMailTheLibraryStaysLoadedUntilTheProgramEnds) {
    test_support::TempHome home;
    // Port 587 of 127.0.0.1 takes no mail here: the mail fails at once.
    const auto run =
        test_support::RunChild({KESTROM_UNLOAD_PROBE, KESTROM_LIBRARY, "127.0.0.1", "send"},
                               {.environment = home.Environment(), .timeout_ms = 60000});
    ASSERT_TRUE(run.Succeeded()) << run.Report();
    auto findings = test_support::NamedValues(run.out);
    EXPECT_EQ(findings["mapped_after_close"], "1");
    EXPECT_EQ(findings["stored_after_close"], "none");  // not yet: the unload waits for the end
    EXPECT_EQ(findings["server_after_reload"], "127.0.0.1:587");
    EXPECT_EQ(settings_view::StoredValues(home)["RemoteServer"], settings_view::Sz("127.0.0.1"));
}

// A close watcher runs the library's code too: once one was started, the library stays loaded until
// the program ends, and the settings are stored then.
TEST(LibraryUnload, AfterACloseWatcherTheLibraryStaysLoadedUntilTheProgramEnds) {
    test_support::TempHome home;
    const auto run = test_support::RunChild(
        {KESTROM_UNLOAD_PROBE, KESTROM_LIBRARY, "smtp.watched.example", "watch"},
        {.environment = home.Environment(), .timeout_ms = 30000});
    ASSERT_TRUE(run.Succeeded()) << run.Report();
    auto findings = test_support::NamedValues(run.out);
    EXPECT_EQ(findings["mapped_after_close"], "1");
    EXPECT_EQ(findings["stored_after_close"], "none");
    EXPECT_EQ(findings["server_after_reload"], "smtp.watched.example:587");
    EXPECT_EQ(settings_view::StoredValues(home)["RemoteServer"],
              settings_view::Sz("smtp.watched.example"));
}

// What another program can bind to: the KS functions only. No internal function, no test hook and
// no C++ runtime symbol of the code compiled into the library.
TEST(LibraryUnload, TheLibraryExportsItsKsFunctionsOnly) {
    const auto nm =
        test_support::RunChild({"/usr/bin/nm", "-D", "--defined-only", KESTROM_LIBRARY});
    ASSERT_TRUE(nm.Succeeded()) << nm.err;
    std::istringstream lines(nm.out);
    std::string line;
    int exported = 0;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(line.rfind(' ') + 1);
        EXPECT_EQ(name.rfind("KS", 0), 0u) << "exported: " << line;
        ++exported;
    }
    EXPECT_GT(exported, 40);
    EXPECT_NE(nm.out.find(" T KSSENDMAILFROMFILE\n"), std::string::npos);
}

}  // namespace
