// What the sending tests share: the real library in this process (run in a private home by
// tests/support/private_home_main.cpp), a scripted message-box provider, a temporary folder with
// a sent log, and helpers to send, wait for the library to be idle and read the sent log back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mail/kestrom.h"
#include "platform/message_box.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/smtp_server.h"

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

struct LogRecord {
    std::vector<std::string> fields;  // the seven fields, quotes removed
};

class Folder {
public:
    Folder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/send-test-XXXXXX";
        path_ = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string Join(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file (folders on the way are made) and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = Join(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    std::string path_;
};

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Some bytes of every value, for attachments and pictures.
inline std::string BinaryBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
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
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (KSMAILSTATUS() != 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static std::string LastError() { return KSMAILLASTERROR(); }

    std::string LogPath() const { return folder_.Join("sent.log"); }

    std::vector<LogRecord> SentLog() const {
        std::vector<LogRecord> records;
        const std::string text = ReadWhole(LogPath());
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 2;
            LogRecord record;
            if (line.size() >= 2) line = line.substr(1, line.size() - 2);
            size_t from = 0;
            while (true) {
                const size_t sep = line.find("\",\"", from);
                record.fields.push_back(line.substr(from, sep == std::string::npos ? std::string::npos : sep - from));
                if (sep == std::string::npos) break;
                from = sep + 3;
            }
            records.push_back(std::move(record));
        }
        return records;
    }

    // The status fields of the sent log, in order.
    std::vector<std::string> LoggedStatuses() const {
        std::vector<std::string> statuses;
        for (const LogRecord& r : SentLog()) statuses.push_back(r.fields.size() == 7 ? r.fields[6] : "?");
        return statuses;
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
