// Creation of the objects (and its failure), fields, configuration and the stream.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "messaging/messaging.h"
#include "tests/messaging/messaging_test_files.h"
#include "tests/support/messaging_test_hooks.h"

namespace {

using messaging::ObjectKind;
using messaging_test::TempFolder;

// FailNextCreations keeps a separate count for each kind: the two Configuration failures are used
// up only by CreateConfiguration calls, so the message and stream made between them still succeed,
// and the third configuration works again.
TEST(Creation, FailsAsOftenAsATestAsks) {
    messaging::test_hooks::FailNextCreations(ObjectKind::Configuration, 2);
    EXPECT_TRUE(messaging::CreateMessage());
    EXPECT_FALSE(messaging::CreateConfiguration());
    EXPECT_TRUE(messaging::CreateStream());
    EXPECT_FALSE(messaging::CreateConfiguration());
    EXPECT_TRUE(messaging::CreateConfiguration());

    messaging::test_hooks::FailNextCreations(ObjectKind::Message, 5);
    EXPECT_FALSE(messaging::CreateMessage());
    // Calling it with 0 after one of the five Message failures was used leaves no failures
    // pending, so a new count replaces what was left rather than adding to it.
    messaging::test_hooks::FailNextCreations(ObjectKind::Message, 0);
    EXPECT_TRUE(messaging::CreateMessage());

    messaging::test_hooks::FailNextCreations(ObjectKind::Stream, 1);
    EXPECT_FALSE(messaging::CreateStream());
    EXPECT_TRUE(messaging::CreateStream());
}

// SetItem only stages a value; Item and TextItem see it only after Update commits it.
TEST(Fields, TakeEffectOnUpdate) {
    auto configuration = messaging::CreateConfiguration();
    messaging::Fields& fields = configuration->GetFields();
    ASSERT_TRUE(fields.SetItem(messaging::config::smtpserver, "mail.example").ok());
    EXPECT_EQ(fields.Item(messaging::config::smtpserver), nullptr);
    ASSERT_TRUE(fields.Update().ok());
    // The committed item is also found under the upper-case name SMTPSERVER.
    ASSERT_NE(fields.Item("SMTPSERVER"), nullptr);
    EXPECT_EQ(messaging::TextItem(fields, messaging::config::smtpserver), "mail.example");
    ASSERT_TRUE(fields.SetItem(messaging::config::smtpserver, "other.example").ok());
    ASSERT_TRUE(fields.Update().ok());
    EXPECT_EQ(messaging::TextItem(fields, messaging::config::smtpserver), "other.example");
    // Setting the same name again and updating replaces the value, so there is still only one
    // item.
    EXPECT_EQ(fields.Items().size(), 1u);

    // Loading kConfigurationDefaults drops the committed items, and Load refuses 0.
    ASSERT_TRUE(configuration->Load(messaging::kConfigurationDefaults).ok());
    EXPECT_EQ(fields.Item(messaging::config::smtpserver), nullptr);
    EXPECT_FALSE(configuration->Load(0).ok());
}

// Each known name takes one value type: the six numeric names take an int, and the five text names
// take a string.
TEST(Fields, ConfigurationRefusesUnknownNamesAndWrongTypes) {
    auto configuration = messaging::CreateConfiguration();
    messaging::Fields& fields = configuration->GetFields();
    // A misspelt name is refused, just as a right name with the wrong value type is.
    EXPECT_FALSE(fields.SetItem("smtpserverr", "x").ok());
    EXPECT_FALSE(fields.SetItem(messaging::config::smtpserverport, "25").ok());
    EXPECT_FALSE(fields.SetItem(messaging::config::smtpserver, 25).ok());
    for (const char* number :
         {messaging::config::smtpconnectiontimeout, messaging::config::smtpauthenticate,
          messaging::config::smtpserverport, messaging::config::sendusing,
          messaging::config::smtpusessl, messaging::config::urlgetlatestversion}) {
        EXPECT_TRUE(fields.SetItem(number, 1).ok()) << number;
    }
    for (const char* text : {messaging::config::smtpserver, messaging::config::sendusername,
                             messaging::config::sendpassword, messaging::config::urlproxyserver,
                             messaging::config::urlproxybypass}) {
        EXPECT_TRUE(fields.SetItem(text, "x").ok()) << text;
    }
}

// Charsets that keep ASCII bytes unchanged are accepted. UTF-16, UTF-7, an empty name and an
// unknown name are refused.
TEST(Stream, CharsetMustKeepAsciiAsItIs) {
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"ISO-8859-1", true}, {"us-ascii", true}, {"windows-1252", true}, {"UTF-8", true},
        {"", false},          {"UTF-16", false},  {"UTF-7", false},       {"no-such-set", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messaging::Stream stream;
        messaging::Status set = stream.SetCharset(c.name);
        EXPECT_EQ(set.ok(), c.accepted) << set.description();
        // A refused charset leaves the stream on us-ascii, which a newly made stream holds.
        EXPECT_EQ(stream.Charset(), c.accepted ? c.name : "us-ascii");
    }
}

// Before Open, both Write and SaveToFile fail.
TEST(Stream, SavesWhatItHolds) {
    TempFolder folder;
    const std::string path = folder.Join("copy.eml");
    messaging::Stream stream;
    EXPECT_FALSE(stream.SaveToFile(path, messaging::kSaveCreateOverWrite).ok());
    EXPECT_FALSE(stream.Write("x").ok());
    ASSERT_TRUE(stream.Open().ok());
    ASSERT_TRUE(stream.Write("first\r\n").ok());
    // The save writes only what the stream holds at that moment, which is "first\r\n".
    ASSERT_TRUE(stream.SaveToFile(path, messaging::kSaveCreateNotExist).ok());
    ASSERT_TRUE(stream.Write("second\r\n").ok());

    messaging::Status refused = stream.SaveToFile(path, messaging::kSaveCreateNotExist);
    EXPECT_FALSE(refused.ok());
    // A save refused under kSaveCreateNotExist leaves the existing file as it was.
    EXPECT_EQ(messaging_test::ReadFile(path), "first\r\n");
    ASSERT_TRUE(stream.SaveToFile(path, messaging::kSaveCreateOverWrite).ok());
    // After overwriting, the file holds only "second\r\n", the text written after the earlier
    // save, and not both lines.
    EXPECT_EQ(messaging_test::ReadFile(path), "second\r\n");

    messaging::Status no_folder =
        stream.SaveToFile(folder.Join("missing/copy.eml"), messaging::kSaveCreateOverWrite);
    EXPECT_FALSE(no_folder.ok());
    // The failure description names the path that could not be written.
    EXPECT_NE(no_folder.description().find("missing/copy.eml"), std::string::npos);
    // 3 is not one of the save options, so the save is refused.
    EXPECT_FALSE(stream.SaveToFile(path, 3).ok());

    // Nothing is left behind in the folder but the copy itself.
    std::size_t entries = 0;
    // Exactly one entry, copy.eml, shows that the refused and failed saves left no temporary file
    // behind.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

// SaveToObject needs a stream that is already open, and it accepts "_Stream" but refuses
// "_Record".
TEST(DataSource, SavesOnlyIntoAnOpenStream) {
    auto message = messaging::CreateMessage();
    ASSERT_TRUE(message->SetFrom("shop@shop.example").ok());
    messaging::Stream stream;
    EXPECT_FALSE(message->GetDataSource().SaveToObject(stream, "_Stream").ok());
    ASSERT_TRUE(stream.Open().ok());
    EXPECT_FALSE(message->GetDataSource().SaveToObject(stream, "_Record").ok());
    ASSERT_TRUE(message->GetDataSource().SaveToObject(stream, "_Stream").ok());
    // The saved header line ends in CRLF.
    EXPECT_NE(stream.Data().find("From: shop@shop.example\r\n"), std::string::npos);
}

}  // namespace
