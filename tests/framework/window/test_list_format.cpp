/*
 * Tests ParseListFormat, which splits a browse-list format into columns. Each column has a width,
 * an alignment, an indent, flags, a heading between tildes with an optional heading alignment, and
 * a picture between @ signs. The result tests false for a malformed format.
 */
#include <gtest/gtest.h>

#include "framework/window/model/list_format.h"

namespace {

TEST(ListFormatTest, ReadsTheColumnsOfABrowseList) {
    auto columns = window::ParseListFormat(
        "64R(2)|M~Customer #~C(0)@n-14@80L(2)|M~Company~@s65@64L(2)|M~First~@s15@"
        "60R(2)|M~Last~C@s15@80L(2)|M~Added By~@s20@80R(2)|M~Date Added~C@d17@");
    ASSERT_TRUE(columns);
    ASSERT_EQ(columns->size(), 6u);
    const auto& number = (*columns)[0];
    EXPECT_EQ(number.width, 64);
    EXPECT_EQ(number.align, 'R');
    EXPECT_EQ(number.indent, 2);
    EXPECT_TRUE(number.right_border);
    EXPECT_TRUE(number.resizable);
    EXPECT_EQ(number.heading, "Customer #");
    EXPECT_EQ(number.heading_align, 'C');
    EXPECT_EQ(number.picture, "n-14");
    EXPECT_EQ((*columns)[1].heading_align, 'L');  // no heading alignment: the data's
    EXPECT_EQ((*columns)[3].heading_align, 'C');
    EXPECT_EQ((*columns)[5].picture, "d17");
}

TEST(ListFormatTest, RefusesBrokenFormats) {
    // Each string lacks one part: the width, a known alignment, the closing tilde, the indent's
    // bracket, the picture's closing @, or the picture itself.
    for (const char* bad : {"R(2)@n3@", "64X@n3@", "64L~open@s5@", "64L(2@s5@", "64L@s5", "64L"}) {
        EXPECT_FALSE(window::ParseListFormat(bad)) << bad;
    }
}

}  // namespace
