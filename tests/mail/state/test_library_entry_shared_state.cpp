// The shared state's locked operations: first in first out, the 32767-mail limit, the one-shot
// flags copied at append, going idle only on an empty queue, and the hand-over between a starter
// and a worker that never leaves a mail behind.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "mail/state/shared_state.h"
#include "platform/thread.h"

namespace {

using kestrom::QueuedMail;
using kestrom::SharedStateLock;

QueuedMail Mail(const std::string& subject) {
    QueuedMail mail;
    mail.sender = "a@x.org";
    mail.recipient = "b@y.org";
    mail.subject = subject;
    mail.receipt = 7;  // replaced by the flag as it stands
    mail.high_priority = 7;
    return mail;
}

class SharedState : public ::testing::Test {
protected:
    void SetUp() override { kestrom::ResetSharedState(); }
    void TearDown() override {
        kestrom::ResetSharedState();
        SharedStateLock lock;
        lock.Settings() = kestrom::MailSettings();
    }
};

TEST_F(SharedState, MailsLeaveInTheOrderTheyCameWithTheFlagsAsTheyStoodThen) {
    SharedStateLock lock;
    ASSERT_TRUE(lock.AppendMail(Mail("first")));
    lock.Settings().HighPriority = 1;
    ASSERT_TRUE(lock.AppendMail(Mail("second")));
    lock.Settings().RequestReceipt = 1;
    ASSERT_TRUE(lock.AppendMail(Mail("third")));
    EXPECT_EQ(lock.QueuedCount(), 3);
    lock.SetWorkerActive();

    const std::pair<const char*, std::pair<int, int>> expected[] = {
        {"first", {0, 0}}, {"second", {0, 1}}, {"third", {1, 1}}};
    for (const auto& [subject, flags] : expected) {
        const auto mail = lock.TakeHeadOrGoIdle();
        ASSERT_TRUE(mail);
        EXPECT_EQ(mail->subject, subject);
        EXPECT_EQ(mail->receipt, flags.first) << subject;
        EXPECT_EQ(mail->high_priority, flags.second) << subject;
        EXPECT_TRUE(lock.WorkerActive());
    }
    // The flags stay armed: only the worker disarms them.
    EXPECT_EQ(lock.Settings().HighPriority, 1);
    EXPECT_FALSE(lock.TakeHeadOrGoIdle());
    EXPECT_FALSE(lock.WorkerActive());
    EXPECT_EQ(lock.QueuedCount(), 0);
}

TEST_F(SharedState, TheQueueNeverHoldsMoreThan32767Mails) {
    SharedStateLock lock;
    for (int i = 0; i < kestrom::kSendQueueCapacity; ++i) ASSERT_TRUE(lock.AppendMail(Mail("m")));
    EXPECT_TRUE(lock.QueueFull());
    EXPECT_FALSE(lock.AppendMail(Mail("one too many")));
    EXPECT_EQ(lock.QueuedCount(), 32767);
    ASSERT_TRUE(lock.TakeHeadOrGoIdle());
    EXPECT_FALSE(lock.QueueFull());
    EXPECT_TRUE(lock.AppendMail(Mail("room again")));
    EXPECT_EQ(lock.DropQueuedMails(), 32767);
    EXPECT_EQ(lock.QueuedCount(), 0);
}

TEST_F(SharedState, StatusTextAndWorkerHandle) {
    std::atomic<bool> release{false};
    platform::ThreadHandle thread = platform::CreateThread([&] {
        while (!release) std::this_thread::yield();
    });
    ASSERT_TRUE(thread.Valid());
    platform::ThreadHandle copy;
    {
        SharedStateLock lock;
        EXPECT_EQ(lock.StatusText(), "");
        EXPECT_FALSE(lock.WorkerHandle().Valid());
        lock.ReplaceStatusText("Email Sent Successfully");
        lock.ReplaceStatusText("Invalid TO Address: x");
        EXPECT_EQ(lock.StatusText(), "Invalid TO Address: x");
        lock.KeepWorkerHandle(thread);
        copy = lock.WorkerHandle();
        lock.ReleaseWorkerHandle();
        EXPECT_FALSE(lock.WorkerHandle().Valid());
    }
    // A copy taken before the release still waits on the thread.
    EXPECT_FALSE(copy.Ended());
    release = true;
    EXPECT_TRUE(copy.Wait(-1));
}

// A starter appends and starts a worker unless one is active, in one locked step; the worker
// takes mails until it finds the queue empty. However the two interleave, every mail is taken.
TEST_F(SharedState, EveryAppendedMailIsTakenByAWorker) {
    constexpr int kMails = 3000;
    std::atomic<int> taken{0};
    std::vector<platform::ThreadHandle> workers;
    std::mutex workers_lock;
    const auto worker_body = [&] {
        for (;;) {
            std::optional<QueuedMail> mail;
            {
                SharedStateLock lock;
                mail = lock.TakeHeadOrGoIdle();
            }
            if (!mail) return;
            ++taken;
        }
    };
    for (int i = 0; i < kMails; ++i) {
        SharedStateLock lock;
        ASSERT_TRUE(lock.AppendMail(Mail(std::to_string(i))));
        if (!lock.WorkerActive()) {
            platform::ThreadHandle worker = platform::CreateThread(worker_body);
            ASSERT_TRUE(worker.Valid());
            lock.SetWorkerActive();
            lock.KeepWorkerHandle(worker);
            std::lock_guard<std::mutex> hold(workers_lock);
            workers.push_back(worker);
        }
    }
    for (const platform::ThreadHandle& worker : workers) EXPECT_TRUE(worker.Wait(-1));
    SharedStateLock lock;
    EXPECT_EQ(taken.load(), kMails);
    EXPECT_EQ(lock.QueuedCount(), 0);
    EXPECT_FALSE(lock.WorkerActive());
}

}  // namespace
