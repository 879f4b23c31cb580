#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/exclusive_file.h"

using namespace platform;

class ExclusiveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/excl-test-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_F(ExclusiveFileTest, OpenErrorsTellMissingFromHeld) {
    ExclusiveFile file;
    EXPECT_FALSE(file.Open(dir_ + "/none.txt", OpenMode::Read));
    EXPECT_EQ(file.Error(), OpenError::Missing);
    EXPECT_FALSE(file.Open(dir_ + "/nofolder/x.txt", OpenMode::OpenAlways));
    EXPECT_EQ(file.Error(), OpenError::Missing);
    EXPECT_FALSE(file.Open(dir_, OpenMode::Read));  // a folder is no file

    const std::string path = dir_ + "/held.txt";
    std::ofstream(path) << "keep";
    {
        FileHolder holder(path);
        ASSERT_TRUE(holder.Holding());
        EXPECT_FALSE(file.Open(path, OpenMode::Read));
        EXPECT_EQ(file.Error(), OpenError::Held);
        EXPECT_FALSE(file.Open(path, OpenMode::CreateAlways));
        EXPECT_EQ(file.Error(), OpenError::Held);
    }
    ASSERT_TRUE(file.Open(path, OpenMode::Read));
    std::string content;
    ASSERT_TRUE(file.ReadAll(content));
    EXPECT_EQ(content, "keep");  // a refused CreateAlways never emptied it
}

TEST_F(ExclusiveFileTest, AppendKeepsContentAndCreateEmpties) {
    const std::string path = dir_ + "/log.txt";
    for (int i = 0; i < 2; ++i) {
        ExclusiveFile file;
        ASSERT_TRUE(file.Open(path, OpenMode::OpenAlways));
        ASSERT_TRUE(file.SeekEnd());
        ASSERT_TRUE(file.Write("line\r\n"));
    }
    ExclusiveFile file;
    ASSERT_TRUE(file.Open(path, OpenMode::Read));
    EXPECT_EQ(file.Size(), 12);
    file.Close();
    ASSERT_TRUE(file.Open(path, OpenMode::CreateAlways));
    EXPECT_EQ(file.Size(), 0);
}
