// The base64 decoder: a table of texts and the bytes they give.
#include <gtest/gtest.h>

#include <string>

#include "mail/mailbox/base64_decoder.h"

namespace {

using namespace std::string_literals;

// One row of the table: the name shown when the row fails, the text given to the decoder, and the
// exact bytes it must give.
struct Base64Case {
    const char* name;
    std::string text;
    std::string bytes;
};

TEST(Base64Decode, TableOfTexts) {
    // The rows pin the decoder's rules: CR and LF are skipped, any other character outside the
    // alphabet ends the text, an unfinished last group is dropped, and the first group holding
    // padding ends decoding.
    const Base64Case cases[] = {
        {"Empty", "", ""},
        {"OneGroup", "TWFu", "Man"},
        {"TwoGroups", "TWFuTWFu", "ManMan"},
        {"FourthIsPad", "TWE=", "Ma"},
        {"ThirdIsPad", "TQ==", "M"},
        {"ThirdPadFourthNot", "TQ=A", "M"},
        {"LineBreaksSkipped", "TW\r\nFu\r\nTW\nFu\r", "ManMan"},
        {"TwoPaddedChunksOnlyFirst", "TWE=TWE=", "Ma"},
        {"UnfinishedLastGroupLost", "TWFuTW", "Man"},
        {"UnfinishedAfterLineBreak", "TWFu\r\nT", "Man"},
        {"BlankEnds", "TWFu TWFu", "Man"},
        {"TabEnds", "TWFu\tTWFu", "Man"},
        {"BlankInsideGroupLosesIt", "TWFuTW Fu", "Man"},
        {"StartsOutsideAlphabet", "*TWFu", ""},
        {"ZeroByteEnds", "TWFu\0TWFu"s, "Man"},
        {"ZeroBytesDecoded", "AAAA", "\0\0\0"s},
        {"AllSixtyFourValues", "+/9z", "\xfb\xff\x73"},
        {"PadFirstIsMalformed", "=AAA", ""},
        {"PadSecondIsMalformed", "TWFuA=AA", "Man"},
        {"PadAloneUnfinished", "TWFu==", "Man"},
        {"HighBytes", "/w==", "\xff"},
        {"GroupsThenLineBreakInsideAGroup", "TWFuTWFuTW\r\nE=", "ManManMa"},
        {"GroupsThenPadGroup", "TWFuTWFuTQ==TWFu", "ManManM"},
    };
    for (const Base64Case& c : cases) {
        EXPECT_EQ(kestrom::Base64Decode(c.text), c.bytes) << c.name;
        // The size alone must match the decoded length for every row, padded and cut-short texts
        // included.
        EXPECT_EQ(kestrom::Base64DecodedSize(c.text), c.bytes.size()) << c.name;
        // In one pass into room for three bytes per four characters: the same bytes.
        std::string into(kestrom::Base64MostBytes(c.text.size()), '?');
        // The call returns how many bytes it wrote; the resize cuts the string to that count. For
        // "TWE=" the room is 3 bytes, 2 are written, and "Ma" remains.
        into.resize(kestrom::Base64DecodeInto(c.text, into.data()));
        EXPECT_EQ(into, c.bytes) << c.name;
    }
}

TEST(Base64Decode, LongTextBrokenIntoLinesDecodesAsOne) {
    std::string bytes;
    // 3000 is a multiple of 3, so bytes[i + 1] and bytes[i + 2] stay in range and no padding is
    // needed.
    for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<char>(i * 7));
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t bits = (static_cast<unsigned char>(bytes[i]) << 16) |
                              (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                              static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            text.push_back(kAlphabet[(bits >> shift) & 63]);
        // Each group adds 4 characters and a full line plus CRLF is 78, so a remainder of 76 means
        // the current line has just reached 76 characters.
        if (text.size() % 78 == 76) text += "\r\n";
    }
    EXPECT_EQ(kestrom::Base64Decode(text), bytes);
}

}  // namespace
