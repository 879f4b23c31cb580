// Names and the folder check of saved message copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "mail/send/saved_copy.h"
#include "tests/support/temp_home.h"

using namespace kestrom;

// Each name is the date as YYYYMMDD, a dash, then eight digits of hundredths of a second since
// local midnight, rounded half to even, and ".eml". For example, 12:34:56.789 is 45296.789 s,
// which is 4529678.9 hundredths, which rounds to 04529679. 23:59:59.999 gives 8639999.9, which
// rounds up to 08640000. The fields of each case are year, month, day, hour, minute, second and
// millisecond.
TEST(SendSavedName, GeneratedNameIsDateAndHundredthsOfTheDay) {
    struct Case {
        LocalDateTime when;
        const char* name;
    } cases[] = {
        {{2024, 3, 5, 0, 0, 0, 0}, "20240305-00000000.eml"},
        {{2024, 12, 31, 0, 0, 0, 14}, "20241231-00000001.eml"},
        {{2024, 1, 1, 0, 0, 0, 15}, "20240101-00000002.eml"},  // 1.5 -> 2 (even)
        {{2024, 1, 1, 0, 0, 0, 25}, "20240101-00000002.eml"},  // 2.5 -> 2 (even)
        {{2024, 1, 1, 0, 0, 0, 35}, "20240101-00000004.eml"},  // 3.5 -> 4 (even)
        {{2024, 1, 1, 0, 0, 0, 16}, "20240101-00000002.eml"},
        {{1999, 7, 9, 12, 34, 56, 789}, "19990709-04529679.eml"},
        {{2024, 2, 29, 23, 59, 59, 999}, "20240229-08640000.eml"},  // last millisecond of the day
    };
    // The expected name is streamed so that a failure shows which case broke.
    for (const auto& c : cases) EXPECT_EQ(GeneratedSaveName(c.when), c.name) << c.name;
}

// The largest count is 08640000, so the counter's first digit is always 0 and its second is 0 to
// 8.
TEST(SendSavedName, NowGivesAWellFormedName) {
    const std::string name = GeneratedSaveName(LocalDateTimeNow());
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(20\d{6}-0[0-8]\d{6}\.eml)"))) << name;
}

// An empty path, a regular file, a missing path, and any name holding * or ? are unusable. "a*b"
// really exists as a directory and is still refused, so the wildcard test goes by the name and not
// by whether the folder exists.
TEST(SendSavedName, SaveFolderCheck) {
    const test_support::TempFolder folder("send-save");
    const std::string& dir = folder.Path();
    std::filesystem::create_directory(dir + "/a*b");
    std::ofstream(dir + "/file.txt") << "x";
    struct Case {
        std::string folder;
        bool usable;
    } cases[] = {
        {"", false},
        {dir, true},
        {dir + "/", true},
        {dir + "/file.txt", false},
        {dir + "/missing", false},
        {dir + "/a*b", false},
        {dir + "/a?b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SaveFolderUsable(c.folder), c.usable) << c.folder;
    // The folder and the file name are joined with a single slash.
    EXPECT_EQ(SavedCopyPath(dir, "x.eml"), dir + "/x.eml");
}
