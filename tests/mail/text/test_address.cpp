// The address pattern: a table of texts with whether they hold an address and which one is found,
// checked against the scanner directly and against the real library's two exports.
#include <gtest/gtest.h>

#include "mail/text/address_pattern.h"
#include "tests/mail/probe_runner.h"

namespace {

// One row of the table: the name printed with any failed check, the text to scan, and the address
// expected from it.
struct AddressCase {
    const char* name;
    std::string text;
    std::string address;  // the first address; empty when the text holds none
};

// The table is built once, on the first call, and shared by all three tests. The third test
// matches probe output lines to rows by position, so the row order and the output order must
// agree.
const std::vector<AddressCase>& Cases() {
    static const std::vector<AddressCase> cases = {
        {"Plain", "user@example.org", "user@example.org"},
        {"WordsBefore", "send to user@example.org please", "user@example.org"},
        {"DisplayNameAndBrackets", "\"Some One\" <some.one@example.org>", "some.one@example.org"},
        {"TwoAddressesFirstWins", "a@x.org, b@y.org", "a@x.org"},
        {"SecondMalformed", "a@x.org, broken@", "a@x.org"},
        {"NoAtSign", "user.example.org", ""},
        {"AtSignLast", "user@", ""},
        {"AtSignBeforeBlank", "user@ example.org", ""},
        {"AtSignFirst", "@example.org", ""},
        {"AtSignAfterBlank", "user @example.org", ""},
        {"DoubleAtSign", "user@@example.org", ""},
        {"LaterAtSignCounts", "x@@y a@b", "a@b"},
        {"SecondOfTwoAtSignsCounts", "a@@b@c", "b@c"},
        {"UpperCase", "USER@EXAMPLE.ORG", "USER@EXAMPLE.ORG"},
        {"NonAsciiBeforeAtSign", "jos\xE9@example.org", ""},
        {"NonAsciiInsideLocalPart", "j\xE9rome@example.org", "rome@example.org"},
        {"NonAsciiAfterDomainEnds", "user@ex\xE4mple.org", "user@ex"},
        {"TrailingFullStopBelongsToDomain", "Write to a@b.org.", "a@b.org."},
        {"DomainWithoutFullStop", "root@localhost", "root@localhost"},
        {"LocalPartSpecials", "a.b_c/d+e-f@x-y.z", "a.b_c/d+e-f@x-y.z"},
        {"DomainStopsAtUnderscore", "a@b_c.org", "a@b"},
        {"DomainStopsAtSlash", "a@b/c", "a@b"},
        {"LocalStopsAtComma", "x,y@z", "y@z"},
        {"SingleCharacters", "a@b", "a@b"},
        {"Empty", "", ""},
        {"Long", std::string(290, 'l') + "@example.org", std::string(290, 'l') + "@example.org"},
    };
    return cases;
}

// The finder returns a start and a length into the text, and the test cuts the address out with
// them. HoldsMailAddress must say yes exactly when a non-empty address is expected.
TEST(AddressPattern, FindsTheFirstAddressLeftmostAndLongest) {
    for (const AddressCase& c : Cases()) {
        const auto found = kestrom::FindMailAddress(c.text);
        // With nothing found the result is the empty string, which matches the rows whose expected
        // address is empty.
        const std::string address = found ? c.text.substr(found->begin, found->length) : "";
        EXPECT_EQ(address, c.address) << c.name;
        EXPECT_EQ(kestrom::HoldsMailAddress(c.text), !c.address.empty()) << c.name;
    }
}

TEST(AddressPattern, RejectionTextsNameTheTextWithoutAnAddress) {
    for (const AddressCase& c : Cases()) {
        // Only non-empty text without an address gets a rejection message. The empty text gives an
        // empty message from both functions.
        const bool rejected = !c.text.empty() && c.address.empty();
        EXPECT_EQ(kestrom::SenderRejection(c.text),
                  rejected ? "Invalid FROM Address: " + c.text : "")
            << c.name;
        EXPECT_EQ(kestrom::RecipientRejection(c.text),
                  rejected ? "Invalid TO Address: " + c.text : "")
            << c.name;
    }
}

// All rows go into a single probe run. Each row sends two commands, and each command answers with
// one line. The closing "abandon" adds no line, as the size check below requires.
TEST(AddressPattern, ExportsAgreeWithThePatternInTheRealLibrary) {
    test_support::TempHome home;
    std::vector<std::string> commands;
    for (const AddressCase& c : Cases()) {
        commands.insert(commands.end(), {"KSVALIDATEMAILADDR", probe::Escape(c.text),
                                         "KSEXTRACTMAILADDR", probe::Escape(c.text)});
    }
    commands.insert(commands.end(),
                    {"KSVALIDATEMAILADDR", "@null", "KSEXTRACTMAILADDR", "@null", "abandon"});
    const probe::Lines lines = probe::RunProbeOk(home, commands);
    // The row loop below indexes lines by 2 * i, so a short output must stop the test here.
    ASSERT_EQ(lines.size(), Cases().size() * 2 + 2);
    for (size_t i = 0; i < Cases().size(); ++i) {
        const AddressCase& c = Cases()[i];
        const std::vector<std::string> valid = {"KSVALIDATEMAILADDR",
                                                c.address.empty() ? "0" : "1"};
        // The extracted address is cut to its first 259 characters.
        const std::vector<std::string> extracted = {"KSEXTRACTMAILADDR", c.address.substr(0, 259)};
        // For "Long" the expected address is 302 characters (290 plus 12). The extract line must
        // hold only its first 259, which are all "l".
        EXPECT_EQ(lines[2 * i], valid) << c.name;
        EXPECT_EQ(lines[2 * i + 1], extracted) << c.name;
    }
    // A null text is not an address: the validator answers "0" and the extractor an empty text.
    const probe::Lines null_text = {{"KSVALIDATEMAILADDR", "0"}, {"KSEXTRACTMAILADDR", ""}};
    EXPECT_EQ(probe::Lines(lines.end() - 2, lines.end()), null_text);
}

}  // namespace
