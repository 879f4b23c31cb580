// What the sending tests share: the real library in this process (run in a private home by
// tests/support/private_home_main.cpp), a scripted message-box provider, a temporary folder with
// a sent log, and helpers to send, wait for the library to be idle and read the sent log back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "mail/kestrom.h"
#include "platform/message_box.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/sent_log_reader.h"
#include "tests/support/smtp_server.h"
#include "tests/support/temp_home.h"

namespace send_test {

inline constexpr char kSent[] = "Email Sent Successfully";
inline constexpr char kBusy[] = "Email(s) are currently being sent";
inline constexpr char kErrorTitle[] = "eMail Error Encountered";
inline constexpr char kSentTitle[] = "eMail Message";
inline constexpr uint32_t kBoxStyle = 0x12000;

// One mail as the send functions take it.
struct Mail {
    std::string sender = "sender@example.com";
    std::string to = "to@example.com";
    std::string cc;
    std::string bcc;
    std::string subject = "Subject";
    std::string body = "Hello";
    std::string attachments;
};

// The test's scratch folder; Write makes the folders on the way.
class Folder : public test_support::TempFolder {
public:
    Folder() : TempFolder("send-test") {}
    // Writes a file and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = Join(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(test_support::WriteFile(path, bytes)) << path;
        return path;
    }
};

// Some bytes of every value, for attachments and pictures.
inline std::string BinaryBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
    return bytes;
}

class SendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        KSSETMAILLOG(LogPath().c_str());
        platform::SetMessageBoxProvider(&boxes_);
    }

    void TearDown() override {
        boxes_.Hold(false);
        EXPECT_TRUE(WaitIdle()) << "the library did not get idle";
        platform::SetMessageBoxProvider(nullptr);
        ResetSettings();
    }

    static void ResetSettings() {
        KSSETMAILSERVER("", 0);
        KSSETMAILSECURITY("", "", 0, 0);
        KSSETMAILPROXY("", 0);
        KSSETFROMREPLYTO("", "");
        KSSETMAILLOG("");
        KSSETSAVEFOLDER("");
        KSMAILERRORDISPLAY(0);
        KSMAILSUCCESSDISPLAY(0);
    }

    // Points the library at a server on loopback.
    static void UseServer(const test_support::SmtpServer& server) {
        KSSETMAILSERVER("127.0.0.1", server.Port());
    }

    static int32_t Send(const Mail& m) {
        char sender[128] = {};
        m.sender.copy(sender, sizeof sender - 1);
        return KSSENDMAIL(sender, m.to.c_str(), m.cc.c_str(), m.bcc.c_str(), m.subject.c_str(),
                          m.body.c_str(), m.attachments.c_str());
    }

    static int32_t SendWait(const Mail& m) {
        char sender[128] = {};
        m.sender.copy(sender, sizeof sender - 1);
        return KSSENDMAILWAIT(sender, m.to.c_str(), m.cc.c_str(), m.bcc.c_str(), m.subject.c_str(),
                              m.body.c_str(), m.attachments.c_str());
    }

    // Polls KSMAILSTATUS until it is 0.
    static bool WaitIdle(int timeout_ms = 30000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (KSMAILSTATUS() != 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static std::string LastError() { return KSMAILLASTERROR(); }

    std::string LogPath() const { return folder_.Join("sent.log"); }

    std::vector<test_support::SentLogRecord> SentLog() const {
        return test_support::ReadSentLog(LogPath());
    }

    // The status fields of the sent log, in order.
    std::vector<std::string> LoggedStatuses() const {
        return test_support::SentLogStatuses(SentLog());
    }

    static test_support::MessageSummary Parse(const test_support::ReceivedMail& mail) {
        return test_support::CheckMessage(mail.path);
    }

    Folder folder_;
    test_support::ScriptedMessageBoxProvider boxes_;
};

// Starts a server or fails the test.
#define START_SERVER(server) ASSERT_TRUE((server).Start()) << (server).Error()

}  // namespace send_test
