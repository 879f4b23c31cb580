// Header fields of the loaded message: which line a getter's prefix finds, and how its value is
// decoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/mailbox/header_fields.h"

namespace {

using namespace std::string_literals;

// One row: a raw header value and the exact bytes DecodeHeaderValue must return.
struct DecodeCase {
    const char* name;
    std::string value;
    std::string decoded;
};

TEST(DecodeHeaderValue, TableOfValues) {
    // An encoded word is recognised only at the very start. Its charset is not checked, and B or Q
    // in either case picks the decoding. Text after the first ?= is kept up to a second ?=.
    // NoClose keeps only whole base64 groups, so seven characters give three bytes. After base64,
    // = escapes in the decoded bytes are undone by the same two-character rule as body lines.
    const DecodeCase cases[] = {
        {"PlainText", "Invoice 12", "Invoice 12"},
        {"Empty", "", ""},
        {"PlainWithEqualsUnchanged", "a=41", "a=41"},
        {"BlankBeforeWordUnchanged", " =?utf-8?B?SGVsbG8=?=", " =?utf-8?B?SGVsbG8=?="},
        {"Base64Word", "=?utf-8?B?SGVsbG8=?=", "Hello"},
        {"Base64LetterInLowerCase", "=?utf-8?b?SGVsbG8=?=", "Hello"},
        {"Utf8BytesKept", "=?UTF-8?B?Q2Fmw6k=?=", "Caf\xc3\xa9"},
        {"CharsetNotLookedAt", "=?x-unknown?B?SGk=?=", "Hi"},
        {"TextAfterWordAppended", "=?utf-8?B?SGk=?= there", "Hi there"},
        {"TextAfterSecondCloseDropped", "=?utf-8?B?SGk=?= a?= b", "Hi a"},
        {"SecondWordOpensWithZero", "=?utf-8?B?SGk=?= =?utf-8?B?WW8=?=", "Hi \0tf-8?B?WW8\0"s},
        {"NoClose", "=?utf-8?B?SGVsbG8", "Hel"},
        {"DecodedEscapeBecomesCharacter", "=?utf-8?B?YT00MWI=?=", "aAb"},
        {"DecodedEscapeLowerCaseHex", "=?utf-8?B?PWZm?=", "\xff"},
        {"DecodedEqualsAtEndIsZero", "=?utf-8?B?YT0=?=", "a\0"s},
        {"DecodedEqualsOneHexDigit", "=?utf-8?B?PUF6?=", "\x0a"},
        {"DecodedEqualsNoHexDigit", "=?utf-8?B?PXp6eQ==?=", "\0y"s},
        {"QuotedPrintableWord", "=?iso-8859-1?Q?Caf=E9_au_lait?=", "Caf\xe9 au lait"},
        {"QuotedPrintableLowerLetter", "=?iso-8859-1?q?a=3Db?=", "a=b"},
        {"NoQuestionMarkAfterCharset", "=?utf-8", "=?utf-8"},
        {"NoQuestionMarkAfterLetter", "=?utf-8?B", "=?utf-8?B"},
        {"EmptyCharsetAndLetter", "=???SGk=?=", "Hi"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(kestrom::DecodeHeaderValue(c.value), c.decoded) << c.name;
    }
}

// 259 characters are 64 whole groups of four plus three, and only whole groups decode, so the
// result is 64 × 3 = 192 bytes.
TEST(DecodeHeaderValue, UsesAtMost259CharactersOfTheEncodedText) {
    // 260 base64 characters: the 65th group is cut to three characters and gives nothing.
    const std::string text(260, 'Q');
    const std::string decoded = kestrom::DecodeHeaderValue("=?utf-8?B?" + text + "?=");
    EXPECT_EQ(decoded.size(), 64u * 3);
}

// The store has no line limit and is filled in order, so a row can hold any number of lines.
kestrom::LineStore Lines(const std::vector<std::string>& lines) {
    kestrom::LineStore store(kestrom::LineStore::kUnlimited);
    for (const std::string& line : lines) store.Append(line);
    return store;
}

struct FindCase {
    const char* name;
    std::vector<std::string> lines;
    const char* prefix;
    // The value is absent when no line starts with the prefix; otherwise it is the rest of that
    // line, with its leading blank kept.
    std::optional<std::string> value;
};

// The prefix is matched without regard to case and only at a line's start. The first matching line
// wins even when it is empty, a folded continuation is not added, and the search goes on past the
// empty line that ends the header.
TEST(FindHeaderValue, TableOfHeaders) {
    const FindCase cases[] = {
        {"BlankAfterColonKept", {"From: a@b", "Subject: Hello", ""}, "subject:", " Hello"},
        {"CapitalsFound", {"SUBJECT: Hello"}, "subject:", " Hello"},
        {"BlankBeforeColonNotFound", {"Subject : Hello"}, "subject:", std::nullopt},
        {"FirstOfTwoCountsEvenEmpty", {"Subject:", "Subject: Second"}, "subject:", ""},
        {"FoldedGivesFirstLine", {"Subject: one", " two"}, "subject:", " one"},
        {"LaterLineFound", {"Received: x", "Date: Mon, 7 Dec 2026"}, "date:", " Mon, 7 Dec 2026"},
        {"NoHeaderLines", {}, "from:", std::nullopt},
        {"PrefixInsideLineNotFound", {"X-Subject: no"}, "subject:", std::nullopt},
        {"ReturnPath", {"Return-Path: <a@b>"}, "return-path:", " <a@b>"},
        {"MessageId", {"Message-ID: <1@b>"}, "message-id:", " <1@b>"},
        {"BodyLineAlsoSearched", {"", "from: body"}, "from:", " body"},
    };
    for (const FindCase& c : cases) {
        const kestrom::LineStore store = Lines(c.lines);
        const auto found = kestrom::FindHeaderValue(store, c.prefix);
        // A mismatch ends the test here, before *found or *c.value could be read from an empty
        // optional.
        ASSERT_EQ(found.has_value(), c.value.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(std::string(*found), *c.value) << c.name;
        }
    }
}

}  // namespace
