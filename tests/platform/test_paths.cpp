#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"

using namespace platform;

TEST(PathsTest, WildcardMatchTable) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "a.txt", true},      {"*.*", "noext", true}, {"inv*.*", "invoice", true}, {"*.*", "", true}, {"a.*", "b", false},  {"*", "noext", true},
        {"*.pdf", "inv.pdf", true},  {"*.pdf", "inv.PDF", false}, {"inv?.pdf", "inv1.pdf", true},
        {"inv?.pdf", "inv.pdf", false}, {"a*b*c", "axxbyyc", true}, {"a*b*c", "axxbyy", false},
        {"", "", true},              {"*", "", true},          {"?", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(PathsTest, FolderAndNameParts) {
    EXPECT_EQ(FolderOf("/work/Temp/a.txt"), "/work/Temp");
    EXPECT_EQ(FolderOf("a.txt"), "");
    EXPECT_EQ(FolderOf("/a.txt"), "/");
    EXPECT_EQ(FileNameOf("/work/Temp/a.txt"), "a.txt");
    EXPECT_EQ(JoinPath("/work/", "/Temp"), "/work/Temp");
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x/y"));
}

TEST(PathsTest, FindFilesMatchesPlainFilesOnlySortedByName) {
    char tmpl[] = "/tmp/paths-test-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    for (const char* name : {"b.txt", "a.txt", ".hidden.txt", "c.pdf"}) std::ofstream(dir + "/" + name) << "x";
    std::filesystem::create_directory(dir + "/sub.txt");
    ::symlink("/dev/null", (dir + "/dev.txt").c_str());

    EXPECT_EQ(FindFiles(dir + "/*.txt"), (std::vector<std::string>{dir + "/a.txt", dir + "/b.txt"}));
    std::ofstream(dir + "/noext") << "x";
    EXPECT_EQ(FindFiles(dir + "/*.*").size(), 4u);
    EXPECT_EQ(FindFiles(dir + "/c.pdf"), std::vector<std::string>{dir + "/c.pdf"});
    EXPECT_TRUE(FindFiles(dir + "/missing.pdf").empty());
    EXPECT_TRUE(FindFiles(dir + "/nofolder/*.*").empty());
    std::filesystem::remove_all(dir);
}

TEST(PathsTest, ProfilePathUsesTheConfigFolder) {
    char tmpl[] = "/tmp/paths-cfg-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    EXPECT_EQ(ProfilePath("Cyclane.INI"), dir + "/Cyclane.INI");
    EXPECT_EQ(ProfilePath("/abs/x.ini"), "/abs/x.ini");
    EXPECT_FALSE(ProgramFolder().empty());
    std::filesystem::remove_all(dir);
}
