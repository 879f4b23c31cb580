// Copying text into a fixed buffer: cut to fit with its zero, never a byte past the buffer.
#include <gtest/gtest.h>

#include <string>

#include "platform/fixed_text.h"

using platform::CopyToBuffer;

TEST(FixedTextTest, CopiesCutToFitWithItsZeroAndNeverPastTheBuffer) {
    struct Case {
        const char* text;
        size_t capacity;
        std::string expected;
    } cases[] = {
        {"abc", 8, "abc"},
        {"abcdefg", 8, "abcdefg"},   // exactly capacity - 1
        {"abcdefgh", 8, "abcdefg"},  // cut by one
        {"abcdefghijkl", 4, "abc"},
        {"", 8, ""},
        {"abc", 1, ""},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::string(sizeof buffer, '#').copy(buffer, sizeof buffer);
        CopyToBuffer(buffer, c.capacity, c.text);
        EXPECT_EQ(std::string(buffer), c.expected) << c.text << " into " << c.capacity;
        // The bytes after the given capacity are never written.
        EXPECT_EQ(std::string(buffer + c.capacity, sizeof buffer - c.capacity),
                  std::string(sizeof buffer - c.capacity, '#'))
            << c.text << " into " << c.capacity;
    }
}

TEST(FixedTextTest, AFixedVariableTakesItsOwnSize) {
    char variable[6] = "xxxxx";
    CopyToBuffer(variable, std::string("a longer text"));
    EXPECT_STREQ(variable, "a lon");
    CopyToBuffer(variable, "ab");
    EXPECT_STREQ(variable, "ab");
}

TEST(FixedTextTest, TextInsideTheBufferIsMovedAndNullOrEmptyBuffersAreLeftAlone) {
    char buffer[8] = "abcdefg";
    CopyToBuffer(buffer, sizeof buffer, std::string_view(buffer + 2, 5));
    EXPECT_STREQ(buffer, "cdefg");
    CopyToBuffer(nullptr, 8, "abc");  // no crash
    char untouched[4] = "xyz";
    CopyToBuffer(untouched, 0, "abc");
    EXPECT_STREQ(untouched, "xyz");
}
