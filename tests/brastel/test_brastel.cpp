#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "brastel/brastel.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

TEST(BrastelTest, DeletesEveryPlainFileOfTheFolderAndLeavesFolders) {
    const test_support::TempFolder folder("brastel-test");
    const fs::path work = folder.Path();
    const fs::path temp = work / "Temp";
    fs::create_directories(temp / "keep");
    for (const char* name : {"inv1.pdf", "report", "a.b.c", ".hidden"})
        std::ofstream(temp / name) << "x";
    std::ofstream(temp / "keep" / "inner.pdf") << "x";
    std::ofstream(work / "Sendinv.csv") << "x";
    const fs::path readonly = temp / "locked.pdf";
    std::ofstream(readonly) << "x";
    ::chmod(readonly.c_str(), 0444);

    // The 5 are inv1.pdf, report, a.b.c, .hidden and the read-only locked.pdf, so "*.*" also
    // matches names without a dot or with a leading one.
    EXPECT_EQ(KSDELETE((temp.string() + "/*.*").c_str(), 0, 0), 5);
    EXPECT_TRUE(fs::is_directory(temp / "keep"));
    EXPECT_TRUE(fs::exists(temp / "keep" / "inner.pdf"));
    EXPECT_TRUE(fs::exists(work / "Sendinv.csv"));
    int left = 0;
    for (const auto& entry : fs::directory_iterator(temp)) left += entry.is_regular_file();
    EXPECT_EQ(left, 0);
}

TEST(BrastelTest, MissingFolderAndEmptyPatternDeleteNothing) {
    EXPECT_EQ(KSDELETE("/nonexistent-folder-for-test/Temp/*.*", 0, 0), 0);
    EXPECT_EQ(KSDELETE("", 0, 0), 0);
    EXPECT_EQ(KSDELETE(nullptr, 0, 0), 0);
}
