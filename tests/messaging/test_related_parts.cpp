// Related body parts from files and from "http:" addresses, directly and through a proxy.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "messaging/messaging.h"
#include "tests/messaging/http_file_server.h"
#include "tests/messaging/messaging_test_files.h"
#include "tests/support/picture_server.h"

namespace {

using messaging_test::HttpFileServer;
using messaging_test::TempFolder;

// A configuration with no proxy sets no proxy fields. Otherwise it names the proxy and bypasses it
// for "<local>", that is, for hosts without a dot. The fetch time-out is stored as
// smtpconnectiontimeout and bounds the downloads in the tests below. Update commits the fields
// before the message takes the configuration. EXPECT is used here because ASSERT cannot return
// from a function that returns a value.
std::shared_ptr<messaging::Message> MessageWithProxy(const std::string& proxy,
                                                     int timeout_seconds = 5) {
    auto configuration = messaging::CreateConfiguration();
    messaging::Fields& fields = configuration->GetFields();
    if (!proxy.empty()) {
        EXPECT_TRUE(fields.SetItem(messaging::config::urlproxyserver, proxy).ok());
        EXPECT_TRUE(fields.SetItem(messaging::config::urlproxybypass, "<local>").ok());
        EXPECT_TRUE(fields.SetItem(messaging::config::urlgetlatestversion, 1).ok());
    }
    EXPECT_TRUE(fields.SetItem(messaging::config::smtpconnectiontimeout, timeout_seconds).ok());
    EXPECT_TRUE(fields.Update().ok());
    auto message = messaging::CreateMessage();
    message->SetConfiguration(configuration);
    return message;
}

TEST(RelatedParts, FromAFile) {
    TempFolder folder;
    messaging_test::WriteFile(folder.Join("logo.png"), messaging_test::BinaryPayload());
    auto message = MessageWithProxy("");
    messaging::RelatedBodyPart added =
        message->AddRelatedBodyPart(folder.Join("logo.png"), "logo.png", messaging::kRefTypeId);
    ASSERT_TRUE(added.status.ok()) << added.status.description();
    // The file's bytes are carried over unchanged, even though the payload is binary.
    EXPECT_EQ(added.part->Content(), messaging_test::BinaryPayload());
    EXPECT_EQ(added.part->ContentType(), "image/png");
    // The content id is the given name wrapped in angle brackets.
    EXPECT_EQ(added.part->ContentId(), "<logo.png>");
    EXPECT_EQ(message->RelatedParts().size(), 1u);

    messaging::RelatedBodyPart missing =
        message->AddRelatedBodyPart(folder.Join("gone.png"), "gone.png", messaging::kRefTypeId);
    // A missing file fails with its name in the description and gives no part.
    EXPECT_FALSE(missing.status.ok());
    EXPECT_NE(missing.status.description().find("gone.png"), std::string::npos);
    EXPECT_FALSE(missing.part);
    // A reference type of 0 is refused. The count stays at one, so none of the failed adds left a
    // part.
    EXPECT_FALSE(message->AddRelatedBodyPart(folder.Join("logo.png"), "x", 0).status.ok());
    EXPECT_EQ(message->RelatedParts().size(), 1u);
}

// Two file servers answer with different texts, so the content shows which server served each
// fetch.
TEST(RelatedParts, FromHttpDirectlyAndThroughTheProxy) {
    TempFolder origin_folder, proxy_folder;
    messaging_test::WriteFile(origin_folder.Join("pic.png"), "picture from the origin");
    HttpFileServer origin(origin_folder.Path());
    ASSERT_TRUE(origin.Start()) << origin.Log();
    const std::string port = std::to_string(origin.Port());
    // What the proxy answers for http://127.0.0.1:<port>/pic.png.
    const std::string proxied = proxy_folder.Join("http:/127.0.0.1:" + port);
    std::filesystem::create_directories(proxied);
    // The proxy is given the full address as its request target, so the file it serves sits under
    // a folder named after that address.
    messaging_test::WriteFile(proxied + "/pic.png", "picture through the proxy");
    HttpFileServer proxy(proxy_folder.Path());
    ASSERT_TRUE(proxy.Start()) << proxy.Log();
    const std::string proxy_address = "127.0.0.1:" + std::to_string(proxy.Port());

    struct Case {
        const char* name;
        std::string proxy;
        std::string source;
        const char* content;
    };
    const Case cases[] = {
        {"no proxy", "", "http://127.0.0.1:" + port + "/pic.png", "picture from the origin"},
        {"through the proxy", proxy_address, "http://127.0.0.1:" + port + "/pic.png",
         "picture through the proxy"},
        {"a host without a dot bypasses it", proxy_address, "http://localhost:" + port + "/pic.png",
         "picture from the origin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = MessageWithProxy(c.proxy);
        messaging::RelatedBodyPart added =
            message->AddRelatedBodyPart(c.source, "//x/pic.png", messaging::kRefTypeId);
        ASSERT_TRUE(added.status.ok()) << added.status.description();
        EXPECT_EQ(added.part->Content(), c.content);
        EXPECT_EQ(added.part->ContentType(), "image/png");
        // The content id keeps the slashes of the given name exactly as they are.
        EXPECT_EQ(added.part->ContentId(), "<//x/pic.png>");
    }
    // The proxy's log holds a GET for the absolute origin address, which proves the second case
    // really went through it. No request for localhost reached it.
    EXPECT_NE(proxy.Log().find("\"GET http://127.0.0.1:" + port + "/pic.png"), std::string::npos)
        << proxy.Log();
    EXPECT_EQ(proxy.Log().find("localhost"), std::string::npos) << proxy.Log();

    auto message = MessageWithProxy("");
    messaging::RelatedBodyPart missing = message->AddRelatedBodyPart(
        "http://127.0.0.1:" + port + "/nothing.png", "nothing.png", messaging::kRefTypeId);
    EXPECT_FALSE(missing.status.ok());
    // The HTTP status of a missing file, 404, shows up in the failure description.
    EXPECT_NE(missing.status.description().find("404"), std::string::npos)
        << missing.status.description();
}

// A picture that arrives a byte at a time ends with the time-out, however steady its trickle; one
// that never ends, declared or not, ends at the size limit. Either way no part is added.
TEST(RelatedParts, APictureThatNeverArrivesWellFailsWithinItsBounds) {
    using Mode = test_support::PictureServer::Mode;
    struct Case {
        const char* name;
        Mode mode;
        const char* description;  // what the failure's description holds
    };
    const Case cases[] = {
        {"a byte every half second", Mode::Drip,
         "the picture did not arrive in full within 2 seconds ("},
        {"without end", Mode::Flood, "the picture is larger than 10 MB"},
        {"a declared 4 GiB", Mode::Huge, "the picture is larger than 10 MB"},
    };
    // This time-out reaches the fetch through MessageWithProxy and appears as "2 seconds" in the
    // expected Drip description.
    constexpr int kTimeoutSeconds = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::PictureServer server(c.mode);
        ASSERT_TRUE(server.Start()) << server.Error();
        auto message = MessageWithProxy("", kTimeoutSeconds);
        // The clock wraps only the AddRelatedBodyPart call, so starting the server is not counted.
        const auto start = std::chrono::steady_clock::now();
        messaging::RelatedBodyPart added =
            message->AddRelatedBodyPart(server.Url("logo.png"), "logo.png", messaging::kRefTypeId);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(added.status.ok());
        // rfind with position 0 matches only at the start, so this checks that the description
        // begins with the expected prefix.
        EXPECT_EQ(added.status.description().rfind(
                      "Could not fetch " + server.Url("logo.png") + ": " + c.description, 0),
                  0u)
            << added.status.description();
        EXPECT_FALSE(added.part);
        EXPECT_TRUE(message->RelatedParts().empty());
        // The time-out bounds the whole fetch; a few seconds more allow for a slow machine.
        EXPECT_LT(took, std::chrono::seconds(kTimeoutSeconds + 5));
    }
}

}  // namespace
