// Texts in another ANSI code page are declared and encoded in that code page's character set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "messaging/messaging.h"
#include "tests/messaging/messaging_test_files.h"

namespace {

TEST(CodePage, TextsFollowTheAnsiCodePage) {
    const std::string hello_1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";  // the same word in Cyrillic
    const std::string hello_utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    messaging_test::TempFolder folder;
    auto message = messaging::CreateMessage();
    ASSERT_TRUE(message->SetFrom("\"" + hello_1251 + "\" <shop@shop.example>").ok());
    ASSERT_TRUE(message->SetTo("client@client.example").ok());
    ASSERT_TRUE(message->SetSubject(hello_1251).ok());
    ASSERT_TRUE(message->SetTextBody(hello_1251).ok());
    std::string bytes;
    ASSERT_TRUE(message->Compose(bytes).ok());
    const std::string path = folder.Join("message.eml");
    messaging_test::WriteFile(path, bytes);
    test_support::MessageSummary s = test_support::CheckMessage(path);
    EXPECT_EQ(s["part:0:charset"], "windows-1251");
    EXPECT_EQ(s["part:0:text"], hello_utf8);
    EXPECT_EQ(s["header:subject"], hello_utf8);
    EXPECT_EQ(s["header:from"], hello_utf8 + " <shop@shop.example>");
    EXPECT_EQ(s["defects"], "");
}

}  // namespace

int main(int argc, char** argv) {
    // The code page is chosen once per process, before the first conversion.
    setenv("ANSI_CODEPAGE", "1251", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
