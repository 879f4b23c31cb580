/*
 * Tests a registry stored in files. Each key has a folder, given by Folder(), that holds one file
 * per value and a .lock file. The fixture points XDG_CONFIG_HOME at a fresh temporary folder, so
 * every test starts with an empty store. Query wraps QueryValue and gives either the data or
 * "<missing>". The tests cover making and opening keys, values kept byte for byte with their type,
 * the ERROR_MORE_DATA size rule, deletion, file modes for the owner only, writers in several
 * processes, and the drag-full-windows setting stored through the registry.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/desktop.h"
#include "platform/registry.h"
#include "tests/support/temp_home.h"

using namespace platform::registry;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // temp_ comes first so that folder_ and config_home_ see its path; members are initialised in
    // declaration order.
    test_support::TempFolder temp_{"registry-test"};
    const std::string folder_ = temp_.Path();
    test_support::EnvironmentOverride config_home_{{"XDG_CONFIG_HOME=" + folder_}};
};

// The data is cut to the size QueryValue reports, so a zero that is part of the value stays. A
// failed query gives "<missing>", with the result code in rc when rc is given.
std::string Query(Key& key, const std::string& name, uint32_t capacity, long* rc = nullptr) {
    std::string data(capacity, '\0');
    uint32_t size = capacity;
    const long result = key.QueryValue(name, nullptr, data.data(), &size);
    if (rc) *rc = result;
    if (result != ERROR_SUCCESS) return "<missing>";
    data.resize(size);
    return data;
}

}  // namespace

TEST_F(RegistryTest, CreateKeyMakesTheWholePathAndOpenFindsIt) {
    // A key opens only after CreateKey has made it, and only under the root it was made in.
    EXPECT_EQ(OpenKey(Root::CurrentUser, "SOFTWARE\\Maker\\Product"), nullptr);
    ASSERT_NE(CreateKey(Root::CurrentUser, "SOFTWARE\\Maker\\Product"), nullptr);
    EXPECT_NE(OpenKey(Root::CurrentUser, "SOFTWARE\\Maker\\Product"), nullptr);
    EXPECT_EQ(OpenKey(Root::LocalMachine, "SOFTWARE\\Maker\\Product"), nullptr);
}

TEST_F(RegistryTest, ValuesKeepTheirBytesAndType) {
    auto key = CreateKey(Root::CurrentUser, "SOFTWARE\\Maker\\Product");
    // Nine bytes with embedded zeros, line breaks, a quote and a high byte; the length argument
    // keeps the zeros. The value name has a slash and a trailing dot, and it must stay one name.
    const std::string bytes("a\0b\r\n\xFF\"z\0", 9);
    ASSERT_EQ(key->SetValue("Odd/Name.", REG_SZ, bytes.data(), bytes.size()), ERROR_SUCCESS);
    uint32_t type = 0;
    std::string data(64, '\0');
    uint32_t size = 64;
    ASSERT_EQ(key->QueryValue("Odd/Name.", &type, data.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(data.substr(0, size), bytes);
    // Names that look like the store's own files stay values of their own.
    ASSERT_EQ(key->SetValue(".lock", REG_SZ, "x", 2), ERROR_SUCCESS);
    EXPECT_EQ(Query(*key, ".lock", 16), std::string("x\0", 2));
    EXPECT_EQ(Query(*key, "Odd/Name.", 64), bytes);
}

// Fits is 259 letters plus its zero, 260 bytes, exactly the buffer. Long is 261 bytes, one too
// many, so QueryValue gives ERROR_MORE_DATA and sets size to the 261 needed.
TEST_F(RegistryTest, TooSmallBufferReportsMoreDataAndTheLength) {
    auto key = CreateKey(Root::CurrentUser, "K");
    const std::string fits(259, 'x');
    key->SetValue("Fits", REG_SZ, fits.c_str(), 260);
    key->SetValue("Long", REG_SZ, std::string(260, 'y').c_str(), 261);
    long rc = 0;
    EXPECT_EQ(Query(*key, "Fits", 260, &rc), fits + '\0');
    uint32_t size = 260;
    char buffer[260];
    EXPECT_EQ(key->QueryValue("Long", nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 261u);
    size = 0;
    // With a null buffer the call succeeds and only reports the size, as the first call of a
    // two-call read.
    EXPECT_EQ(key->QueryValue("Long", nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 261u);
}

TEST_F(RegistryTest, DeleteRemovesOnlyThatValue) {
    auto key = CreateKey(Root::CurrentUser, "K");
    key->SetValue("A", REG_SZ, "1", 2);
    key->SetValue("B", REG_SZ, "2", 2);
    EXPECT_EQ(key->DeleteValue("A"), ERROR_SUCCESS);
    // A second delete of the same name reports ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(key->DeleteValue("A"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Query(*key, "A", 8), "<missing>");
    EXPECT_EQ(Query(*key, "B", 8), std::string("2\0", 2));
}

TEST_F(RegistryTest, ValueFilesAreReadableByTheOwnerOnly) {
    auto key = CreateKey(Root::CurrentUser, "K");
    key->SetValue("Password", REG_SZ, "secret", 7);
    for (const auto& entry : std::filesystem::directory_iterator(key->Folder())) {
        // The lock file is skipped; only the value files are required to be 0600.
        if (entry.path().filename() == ".lock") continue;
        struct stat st {};
        ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
    }
}

// Four forked children each write their own text 200 times: writer w writes 1000 + w copies of the
// letter 'a' + w, followed by its zero. The parent reads while they write. A value is whole only
// if its length matches its first letter and every byte is that letter, so 'c' must come with
// exactly 1002 letters.
TEST_F(RegistryTest, ConcurrentWritersInSeveralProcessesNeverLeaveATornValue) {
    auto key = CreateKey(Root::CurrentUser, "K");
    constexpr int kWriters = 4, kRounds = 200;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        // Each child makes its own key after the fork and ends with _exit, so the exit handlers
        // and gtest state copied into it never run.
        if (pid == 0) {
            auto child_key = CreateKey(Root::CurrentUser, "K");
            const std::string text(1000 + w, static_cast<char>('a' + w));
            for (int r = 0; r < kRounds; ++r)
                child_key->SetValue("V", REG_SZ, text.c_str(), text.size() + 1);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    int torn = 0, seen = 0;
    // Reading stops after 200 values seen or 2000 tries; a read made before the first write gives
    // "<missing>" and is skipped, not counted.
    for (int r = 0; r < 2000 && seen < 200; ++r) {
        std::string data = Query(*key, "V", 4096);
        if (data == "<missing>") continue;
        ++seen;
        // The last byte is the stored zero, so the text is one byte shorter than the data.
        const size_t length = data.size() - 1;
        const char c = data[0];
        if (length != 1000u + static_cast<size_t>(c - 'a') || data.find_first_not_of(c) != length) {
            ++torn;
        }
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(torn, 0);
    // Nothing but the value and the lock is left in the key.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(key->Folder())) {
        ++files;
        EXPECT_TRUE(entry.path().filename() == "V" || entry.path().filename() == ".lock")
            << entry.path();
    }
    // Exactly two files, so any other file left in the key by the concurrent writes fails here.
    EXPECT_EQ(files, 2);
}

TEST_F(RegistryTest, DragFullWindowsDefaultsOnAndIsStored) {
    // True in an empty store, so the default is on until something is stored.
    EXPECT_TRUE(platform::GetDragFullWindows());
    platform::SetDragFullWindows(false);
    EXPECT_FALSE(platform::GetDragFullWindows());
    platform::SetDragFullWindows(true);
    EXPECT_TRUE(platform::GetDragFullWindows());
}
