/*
 * Tests ExclusiveFile, whose Open returns false on failure and leaves the reason in Error(). Each
 * test gets its own temporary folder from the fixture. FileHolder keeps a file held so that a
 * second open is refused as Held. The tests cover the open modes: Read needs an existing file,
 * OpenAlways makes a missing file and appends after SeekEnd, CreateAlways empties the file, and
 * anything but a plain file is refused as NotAFile.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/exclusive_file.h"
#include "tests/support/file_holder.h"
#include "tests/support/temp_home.h"

using namespace platform;
using test_support::FileHolder;

class ExclusiveFileTest : public ::testing::Test {
protected:
    // Declared before dir_ so that the folder exists when dir_ takes its path; members are
    // initialised in declaration order.
    test_support::TempFolder folder_{"excl-test"};
    const std::string dir_ = folder_.Path();
};

TEST_F(ExclusiveFileTest, OpenErrorsTellMissingFromHeld) {
    ExclusiveFile file;
    EXPECT_FALSE(file.Open(dir_ + "/none.txt", OpenMode::Read));
    EXPECT_EQ(file.Error(), OpenError::Missing);
    // OpenAlways makes a missing file but not a missing folder, which still reports Missing.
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
        // The content check below depends on this refusal coming before any truncation of the held
        // file.
        EXPECT_FALSE(file.Open(path, OpenMode::CreateAlways));
        EXPECT_EQ(file.Error(), OpenError::Held);
    }
    ASSERT_TRUE(file.Open(path, OpenMode::Read));
    std::string content;
    ASSERT_TRUE(file.ReadAll(content));
    EXPECT_EQ(content, "keep");  // a refused CreateAlways never emptied it
}

// Only plain files open. A FIFO without a writer would block a plain open() for ever, and a
// device such as /dev/zero would feed a reader without end; both are refused at once.
TEST_F(ExclusiveFileTest, SpecialFilesAreRefusedWithoutBlocking) {
    const std::string fifo = dir_ + "/list.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        OpenMode mode;
    } cases[] = {
        {"FIFO read", fifo, OpenMode::Read},
        {"FIFO append", fifo, OpenMode::OpenAlways},
        {"FIFO create", fifo, OpenMode::CreateAlways},
        {"/dev/zero read", "/dev/zero", OpenMode::Read},
        {"/dev/null append", "/dev/null", OpenMode::OpenAlways},
    };
    for (const Case& c : cases) {
        ExclusiveFile file;
        EXPECT_FALSE(file.Open(c.path, c.mode)) << c.name;
        EXPECT_EQ(file.Error(), OpenError::NotAFile) << c.name;
        EXPECT_FALSE(file.IsOpen()) << c.name;
    }
    // The FIFO must still be there as a FIFO, so no refused mode removed it or created a file in
    // its place.
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

TEST_F(ExclusiveFileTest, AppendKeepsContentAndCreateEmpties) {
    const std::string path = dir_ + "/log.txt";
    // Two rounds each open, seek to the end and write six bytes, so the second round must append:
    // 2 × 6 = 12 bytes.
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
    // The same object is reused after Close, and CreateAlways truncates the 12 bytes to 0.
    ASSERT_TRUE(file.Open(path, OpenMode::CreateAlways));
    EXPECT_EQ(file.Size(), 0);
}
