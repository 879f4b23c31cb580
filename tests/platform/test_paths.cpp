/*
 * Tests the path helpers: WildcardMatch on names, splitting and joining paths, FindFiles in a real
 * temporary folder, and ProfilePath with XDG_CONFIG_HOME overridden. FindFiles gives full paths
 * sorted by name and lists only plain files, so a folder and a link to a device are left out even
 * when their names match.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "tests/support/temp_home.h"

using namespace platform;

// Matching is case sensitive, '?' needs exactly one character, and "*.*" also matches a name with
// no dot, even an empty one.
TEST(PathsTest, WildcardMatchTable) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "a.txt", true},
        {"*.*", "noext", true},
        {"inv*.*", "invoice", true},
        {"*.*", "", true},
        {"a.*", "b", false},
        {"*", "noext", true},
        {"*.pdf", "inv.pdf", true},
        {"*.pdf", "inv.PDF", false},
        {"inv?.pdf", "inv1.pdf", true},
        {"inv?.pdf", "inv.pdf", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"", "", true},
        {"*", "", true},
        {"?", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(PathsTest, FolderAndNameParts) {
    EXPECT_EQ(FolderOf("/work/Temp/a.txt"), "/work/Temp");
    EXPECT_EQ(FolderOf("a.txt"), "");
    EXPECT_EQ(FolderOf("/a.txt"), "/");
    EXPECT_EQ(FileNameOf("/work/Temp/a.txt"), "a.txt");
    // The slashes on both sides of the join become one.
    EXPECT_EQ(JoinPath("/work/", "/Temp"), "/work/Temp");
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x/y"));
}

TEST(PathsTest, FindFilesMatchesPlainFilesOnlySortedByName) {
    const test_support::TempFolder folder("paths-test");
    const std::string& dir = folder.Path();
    for (const char* name : {"b.txt", "a.txt", ".hidden.txt", "c.pdf"})
        std::ofstream(dir + "/" + name) << "x";
    std::filesystem::create_directory(dir + "/sub.txt");
    ::symlink("/dev/null", (dir + "/dev.txt").c_str());

    // Of the five .txt names only a.txt and b.txt are listed: .hidden.txt starts with a dot,
    // sub.txt is a folder and dev.txt links to a device.
    EXPECT_EQ(FindFiles(dir + "/*.txt"),
              (std::vector<std::string>{dir + "/a.txt", dir + "/b.txt"}));
    std::ofstream(dir + "/noext") << "x";
    // With noext added, "*.*" finds a.txt, b.txt, c.pdf and noext, four in all.
    EXPECT_EQ(FindFiles(dir + "/*.*").size(), 4u);
    EXPECT_EQ(FindFiles(dir + "/c.pdf"), std::vector<std::string>{dir + "/c.pdf"});
    EXPECT_TRUE(FindFiles(dir + "/missing.pdf").empty());
    EXPECT_TRUE(FindFiles(dir + "/nofolder/*.*").empty());
}

TEST(PathsTest, ProfilePathUsesTheConfigFolder) {
    const test_support::TempFolder folder("paths-cfg");
    const std::string& dir = folder.Path();
    const test_support::EnvironmentOverride config_home({"XDG_CONFIG_HOME=" + dir});
    EXPECT_EQ(ProfilePath("Cyclane.INI"), dir + "/Cyclane.INI");
    // An absolute name comes back unchanged; only relative names go into the config folder.
    EXPECT_EQ(ProfilePath("/abs/x.ini"), "/abs/x.ini");
    EXPECT_FALSE(ProgramFolder().empty());
}
