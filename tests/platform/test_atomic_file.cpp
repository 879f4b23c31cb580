// The all-or-nothing file writer and the owned descriptor under it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_descriptor.h"
#include "tests/support/temp_home.h"

namespace {

using platform::AtomicWriteOutcome;
using platform::ExistingFile;
using platform::FileDescriptor;
using platform::WriteFileAtomically;
using test_support::ReadFile;
using test_support::TempFolder;
using test_support::WriteFile;

// Every name in the folder, hidden ones included (a left temporary file would be one).
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives an empty list.
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool IsOpenDescriptor(int fd) {
    // F_GETFD fails on a descriptor that is closed.
    return ::fcntl(fd, F_GETFD) != -1;
}

// The old file is longer than the new data, so an exact match shows that no old tail was left. The
// zero byte at offset 17 checks that the data is not cut short at the first zero.
TEST(AtomicFile, ReplaceWritesTheWholeDataAndLeavesNoTemporaryFile) {
    TempFolder folder("atomic");
    const std::string path = folder.Join("settings.ini");
    ASSERT_TRUE(WriteFile(path, "old content that is longer than the new one"));
    // Large enough to take several write calls on some systems, with zero bytes inside.
    std::string data(3 * 1024 * 1024, 'x');
    data[17] = '\0';
    const AtomicWriteOutcome outcome = WriteFileAtomically(path, data, 0600);
    EXPECT_TRUE(outcome.Ok());
    EXPECT_EQ(ReadFile(path), data);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"settings.ini"});
}

TEST(AtomicFile, NewFileTakesTheModeGiven) {
    TempFolder folder("atomic");
    const std::string path = folder.Join("value");
    ASSERT_TRUE(WriteFileAtomically(path, "secret", 0600).Ok());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, KeepRefusesAnExistingFileAndLeavesItAlone) {
    TempFolder folder("atomic");
    const std::string path = folder.Join("copy.eml");
    ASSERT_TRUE(WriteFileAtomically(path, "first", 0644, ExistingFile::Keep).Ok());
    const AtomicWriteOutcome second = WriteFileAtomically(path, "second", 0644, ExistingFile::Keep);
    // Under Keep, the second write fails at the Place step with EEXIST, the first content stays,
    // and no temporary file is left.
    EXPECT_EQ(second.failed, AtomicWriteOutcome::Step::Place);
    EXPECT_EQ(second.error, EEXIST);
    EXPECT_EQ(ReadFile(path), "first");
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"copy.eml"});
}

TEST(AtomicFile, MissingFolderFailsAtCreateAndWritesNothing) {
    TempFolder folder("atomic");
    const AtomicWriteOutcome outcome =
        WriteFileAtomically(folder.Join("missing/file.txt"), "data", 0644);
    EXPECT_EQ(outcome.failed, AtomicWriteOutcome::Step::Create);
    EXPECT_EQ(outcome.error, ENOENT);
    // A missing folder fails at the Create step, and nothing is created in the parent folder.
    EXPECT_TRUE(Names(folder.Path()).empty());
}

TEST(AtomicFile, TargetThatIsAFolderFailsAtPlaceAndLeavesNoTemporaryFile) {
    TempFolder folder("atomic");
    const std::string path = folder.Join("taken");
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    const AtomicWriteOutcome outcome = WriteFileAtomically(path, "data", 0644);
    EXPECT_EQ(outcome.failed, AtomicWriteOutcome::Step::Place);
    EXPECT_EQ(outcome.error, EISDIR);
    // A folder at the target path makes the Place step fail with EISDIR, and the temporary file is
    // removed so that only the folder remains.
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"taken"});
}

TEST(FileDescriptor, ClosesOnceWhenTheLastOwnerGoes) {
    TempFolder folder("descriptor");
    int raw = -1;
    {
        FileDescriptor first = platform::OpenFile(folder.Join("f"), O_RDWR | O_CREAT, 0600);
        ASSERT_TRUE(first.Valid());
        raw = first.Get();
        // Moving leaves the source empty while the descriptor stays open under the new owner until
        // the block ends.
        FileDescriptor second = std::move(first);
        EXPECT_FALSE(first.Valid());
        EXPECT_EQ(second.Get(), raw);
        EXPECT_TRUE(IsOpenDescriptor(raw));
    }
    EXPECT_FALSE(IsOpenDescriptor(raw));
}

TEST(FileDescriptor, ReleaseHandsTheDescriptorOnAndCloseReportsSuccess) {
    TempFolder folder("descriptor");
    FileDescriptor fd = platform::OpenFile(folder.Join("f"), O_RDWR | O_CREAT, 0600);
    ASSERT_TRUE(fd.Valid());
    // Release hands over the number without closing it, and a new FileDescriptor can then take
    // ownership of it.
    const int raw = fd.Release();
    EXPECT_FALSE(fd.Valid());
    EXPECT_TRUE(IsOpenDescriptor(raw));
    FileDescriptor again(raw);
    EXPECT_TRUE(again.Close());
    EXPECT_FALSE(IsOpenDescriptor(raw));
    // Close on a descriptor that holds nothing still reports success.
    EXPECT_TRUE(again.Close());  // nothing held
}

TEST(FileDescriptor, WriteAllAndReadToEndCarryEveryByte) {
    TempFolder folder("descriptor");
    const std::string path = folder.Join("f");
    std::string data(200000, '\0');
    // Because 7 is odd, i * 7 cycles through all 256 byte values, including zero.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    {
        FileDescriptor out = platform::OpenFile(path, O_WRONLY | O_CREAT, 0600);
        ASSERT_TRUE(platform::WriteAll(out.Get(), data));
    }
    FileDescriptor in = platform::OpenFile(path, O_RDONLY);
    std::string read = "kept ";
    // ReadToEnd appends to the string rather than replacing it, so "kept " stays in front of the
    // data.
    ASSERT_TRUE(platform::ReadToEnd(in.Get(), read));
    EXPECT_EQ(read, "kept " + data);
    EXPECT_FALSE(platform::ReadToEnd(-1, read));
    // Both helpers report failure for descriptor -1.
    EXPECT_FALSE(platform::WriteAll(-1, "x"));
}

}  // namespace
