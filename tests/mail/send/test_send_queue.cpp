// The queue and the worker hand-shake seen through the exported functions: counts, the busy text,
// waiting sends, worker threads that cannot be created, a full queue, and mails appended while
// the worker takes its last one. Written to run under ThreadSanitizer as well.
#include <atomic>

#include "messaging/objects.h"
#include "platform/thread.h"
#include "tests/mail/send/send_fixture.h"
#include "tests/support/messaging_test_hooks.h"

using namespace send_test;
using test_support::SmtpServer;

class SendQueue : public SendTest {};

TEST_F(SendQueue, StatusCountsAndBusyTextWhileTheWorkerIsHeld) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    KSMAILSUCCESSDISPLAY(1);
    boxes_.Hold(true);
    EXPECT_EQ(KSMAILSTATUS(), 0);

    Mail mail;
    EXPECT_EQ(Send(mail), 1);
    ASSERT_TRUE(boxes_.WaitForBoxes(1, 10000));  // first mail sent, its box open
    EXPECT_EQ(Send(mail), 0);
    EXPECT_EQ(Send(mail), 0);
    EXPECT_EQ(KSMAILSTATUS(), 2);
    EXPECT_EQ(LastError(), kBusy);

    boxes_.Release();
    ASSERT_TRUE(boxes_.WaitForBoxes(2, 10000));
    EXPECT_EQ(KSMAILSTATUS(), 1);
    boxes_.Release();
    ASSERT_TRUE(boxes_.WaitForBoxes(3, 10000));
    EXPECT_EQ(KSMAILSTATUS(), 1);  // none queued, the last one still being handled
    boxes_.Hold(false);
    boxes_.Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(server.WaitForMessages(3).size(), 3u);
    EXPECT_EQ(LastError(), kSent);  // the worker wrote after the busy text

    // The busy text as the last text written is gone once the worker has ended.
    boxes_.Hold(true);
    Send(mail);
    ASSERT_TRUE(boxes_.WaitForBoxes(4, 10000));
    EXPECT_EQ(LastError(), kBusy);
    boxes_.Hold(false);
    boxes_.Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(LastError(), "");
}

TEST_F(SendQueue, SendMailWaitReturnsWhatTheWorkerLeft) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    Mail mail;
    EXPECT_EQ(SendWait(mail), 1);
    EXPECT_EQ(KSMAILSTATUS(), 0);

    mail.to = "";  // refused by the component
    EXPECT_EQ(SendWait(mail), 0);
    EXPECT_NE(LastError(), kSent);

    // A waiting send first waits for the active worker, then for the one that takes its mail.
    KSMAILSUCCESSDISPLAY(1);
    boxes_.Hold(true);
    Mail first;
    first.subject = "first";
    Send(first);
    ASSERT_TRUE(boxes_.WaitForBoxes(1, 10000));
    std::atomic<int32_t> result{99};
    std::thread waiter([&] {
        Mail second;
        second.subject = "second";
        result = SendWait(second);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(result.load(), 99);
    EXPECT_EQ(KSMAILSTATUS(), 1);  // the first still held; the second not queued yet
    boxes_.Hold(false);
    boxes_.Release();
    waiter.join();
    EXPECT_EQ(result.load(), 1);
    const auto received = server.WaitForMessages(3);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(Parse(received[1])["header:subject"], "first");
    EXPECT_EQ(Parse(received[2])["header:subject"], "second");
}

TEST_F(SendQueue, MailsStayQueuedWhileNoWorkerCanStart) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    const std::string status_before = LastError();
    platform::SetThreadCreationFailsForTesting(true);
    Mail mail;
    EXPECT_EQ(Send(mail), 0);
    EXPECT_EQ(Send(mail), 0);
    EXPECT_EQ(SendWait(mail), 0);  // returns at once
    EXPECT_EQ(KSMAILSTATUS(), 3);
    EXPECT_EQ(LastError(), status_before);  // not changed
    platform::SetThreadCreationFailsForTesting(false);
    EXPECT_EQ(Send(mail), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(server.WaitForMessages(4).size(), 4u);
}

// A full queue never grows beyond 32767 mails and never loses one: a send that finds it full
// waits until the worker has taken a mail (starting one when none is active).
TEST_F(SendQueue, FullQueueWaitsForRoom) {
    KSMAILERRORDISPLAY(1);
    platform::SetThreadCreationFailsForTesting(true);
    Mail mail;
    for (int i = 0; i < 32767; ++i) ASSERT_EQ(Send(mail), 0);
    EXPECT_EQ(KSMAILSTATUS(), 32767);
    EXPECT_EQ(Send(mail), 0);  // full and no worker can be started: not queued
    EXPECT_EQ(KSMAILSTATUS(), 32767);
    platform::SetThreadCreationFailsForTesting(false);

    // The worker that the next send starts is held in its first box (an unusable save folder)
    // before it takes any mail, so that send waits.
    const std::string missing = folder_.Join("copies");
    KSSETSAVEFOLDER(missing.c_str());
    std::filesystem::remove_all(missing);
    boxes_.Hold(true);
    std::atomic<int32_t> result{99};
    std::thread caller([&] { result = Send(mail); });
    ASSERT_TRUE(boxes_.WaitForBoxes(1, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(result.load(), 99);
    EXPECT_EQ(KSMAILSTATUS(), 32767);

    // The worker takes a mail and cannot create its message: the caller appends into the room
    // while the abort box is open, then the abort drops the whole queue.
    messaging::test_hooks::FailNextCreations(messaging::ObjectKind::Message, 1);
    boxes_.Release();
    ASSERT_TRUE(boxes_.WaitForBoxes(2, 10000));
    caller.join();
    EXPECT_EQ(result.load(), 1);  // it started the worker that made room
    EXPECT_EQ(KSMAILSTATUS(), 32767);
    EXPECT_EQ(boxes_.Boxes()[1].text, "Unable to initialize Kestrom Message");
    boxes_.Hold(false);
    boxes_.Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(KSMAILSTATUS(), 0);
}

// A mail appended while the worker is taking the last queued one is always sent, whichever side
// of the worker's last look it lands on.
TEST_F(SendQueue, MailAppendedWhileTheWorkerTakesTheLastIsSent) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        Mail mail;
        mail.subject = "round " + std::to_string(round);
        Send(mail);
        // Land near the end of the worker's pass: 60 ms of pauses, give or take.
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + (round % 6) * 4));
        Send(mail);
        ASSERT_TRUE(WaitIdle()) << round;
    }
    EXPECT_EQ(server.WaitForMessages(2 * kRounds).size(), static_cast<size_t>(2 * kRounds));
    EXPECT_EQ(LoggedStatuses(), std::vector<std::string>(2 * kRounds, kSent));
}

TEST_F(SendQueue, ConcurrentCallersLoseNoMail) {
    SmtpServer server;
    START_SERVER(server);
    UseServer(server);
    constexpr int kThreads = 4;
    constexpr int kEach = 3;
    std::atomic<int> started{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([t, &started] {
            for (int i = 0; i < kEach; ++i) {
                Mail mail;
                mail.subject = std::to_string(t) + "-" + std::to_string(i);
                if (Send(mail) == 1) ++started;
                KSMAILSTATUS();
                KSMAILLASTERROR();
            }
        });
    }
    for (auto& caller : callers) caller.join();
    ASSERT_TRUE(WaitIdle());
    EXPECT_GE(started.load(), 1);
    const auto received = server.WaitForMessages(kThreads * kEach);
    EXPECT_EQ(received.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(SentLog().size(), static_cast<size_t>(kThreads * kEach));
}
