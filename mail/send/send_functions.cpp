// The sending family of exported functions: KSSENDMAIL, KSSENDMAILWAIT, KSMAILSTATUS and
// KSMAILLASTERROR. Each runs on its caller's thread and meets the worker only in the shared state.
#include <string>
#include <utility>

#include "mail/export_guard.h"
#include "mail/kestrom.h"
#include "mail/send/send_start.h"
#include "mail/send/send_worker.h"
#include "mail/state/shared_state.h"
#include "mail/text/address_pattern.h"
#include "mail/text_results.h"
#include "platform/message_box.h"

namespace kestrom {

namespace {

constexpr char kBusyText[] = "Email(s) are currently being sent";
constexpr size_t kSenderBufferSize = 128;

// The seven texts of a send call as the library's own copies.
QueuedMail MailFromArguments(const char* recipient, const char* copy, const char* blind_copy,
                             const char* subject, const char* body, const char* attachments) {
    QueuedMail mail;
    mail.recipient = TextArg(recipient);
    mail.copy = TextArg(copy);
    mail.blind_copy = TextArg(blind_copy);
    mail.subject = TextArg(subject);
    mail.body = TextArg(body);
    mail.attachments = TextArg(attachments);
    return mail;
}

int32_t ReportAddressError(std::string text) {
    bool show = false;
    {
        SharedStateLock lock;
        lock.ReplaceStatusText(text);
        show = lock.Settings().MailErrorDisplay != 0;
    }
    if (show) {
        platform::MessageBox(text, "eMail Error Encountered",
                             platform::MB_OK | platform::MB_TASKMODAL | platform::MB_SETFOREGROUND);
    }
    return -2;
}

// Settles the sender (the default one when the caller gave none, also written into the caller's
// 128-byte buffer) and checks sender and recipient. Returns 0 when the mail may be queued, else
// the -2 of a reported address error.
int32_t CheckAddresses(char* sender_buffer, QueuedMail& mail) {
    mail.sender = TextArg(sender_buffer);
    if (!mail.sender.empty()) {
        if (std::string rejection = SenderRejection(mail.sender); !rejection.empty()) {
            return ReportAddressError(std::move(rejection));
        }
    } else {
        {
            SharedStateLock lock;
            mail.sender = lock.Settings().From;
        }
        // A null sender takes the default all the same; nothing is written through it.
        if (!mail.sender.empty()) CopyToCallerBuffer(sender_buffer, kSenderBufferSize, mail.sender);
    }
    if (std::string rejection = RecipientRejection(mail.recipient); !rejection.empty()) {
        return ReportAddressError(std::move(rejection));
    }
    return 0;
}

// After a wait on a worker's thread: the library's handle goes once no worker is active.
void ReleaseHandleIfIdle() {
    SharedStateLock lock;
    if (!lock.WorkerActive()) lock.ReleaseWorkerHandle();
}

int32_t SendMail(char* sender, const char* recipient, const char* copy, const char* blind_copy,
                 const char* subject, const char* body, const char* attachments) {
    QueuedMail mail = MailFromArguments(recipient, copy, blind_copy, subject, body, attachments);
    if (const int32_t rejected = CheckAddresses(sender, mail); rejected != 0) return rejected;
    const QueueOutcome outcome = AppendToSendQueue(std::move(mail), StartWorker::Yes);
    return outcome.queued && outcome.started ? 1 : 0;
}

int32_t SendMailWait(char* sender, const char* recipient, const char* copy, const char* blind_copy,
                     const char* subject, const char* body, const char* attachments) {
    platform::ThreadHandle earlier;
    {
        SharedStateLock lock;
        if (lock.WorkerActive()) earlier = lock.WorkerHandle();
    }
    if (earlier.Valid()) {
        earlier.Wait();
        ReleaseHandleIfIdle();
    }

    QueuedMail mail = MailFromArguments(recipient, copy, blind_copy, subject, body, attachments);
    if (const int32_t rejected = CheckAddresses(sender, mail); rejected != 0) return rejected;
    const QueueOutcome outcome = AppendToSendQueue(std::move(mail), StartWorker::Yes);
    if (!outcome.queued || !outcome.worker_active) return 0;

    const bool ended = outcome.worker.Wait();
    ReleaseHandleIfIdle();
    if (!ended) return 0;
    SharedStateLock lock;
    return lock.StatusText() == kSentText ? 1 : 0;
}

int32_t MailStatus() {
    SharedStateLock lock;
    if (const int32_t queued = lock.QueuedCount(); queued > 0) return queued;
    if (lock.WorkerActive()) return 1;
    lock.ReleaseWorkerHandle();
    return 0;
}

ResultText<260> last_error;

const char* MailLastError() {
    SharedStateLock lock;
    if (lock.WorkerActive()) {
        lock.ReplaceStatusText(kBusyText);
    } else {
        lock.ReleaseWorkerHandle();
        if (lock.StatusText() == kBusyText) lock.ReplaceStatusText(std::string());
    }
    return last_error.Set(lock.StatusText());
}

}  // namespace

}  // namespace kestrom

using namespace kestrom;

KS_EXPORT int32_t KSSENDMAIL(char* sender, const char* recipient, const char* copy,
                             const char* blind_copy, const char* subject, const char* body,
                             const char* attachments) {
    return NoThrow<int32_t>(0, [&] {
        return SendMail(sender, recipient, copy, blind_copy, subject, body, attachments);
    });
}

KS_EXPORT int32_t KSSENDMAILWAIT(char* sender, const char* recipient, const char* copy,
                                 const char* blind_copy, const char* subject, const char* body,
                                 const char* attachments) {
    return NoThrow<int32_t>(0, [&] {
        return SendMailWait(sender, recipient, copy, blind_copy, subject, body, attachments);
    });
}

KS_EXPORT int32_t KSMAILSTATUS(void) {
    return NoThrow<int32_t>(0, [] { return MailStatus(); });
}

KS_EXPORT const char* KSMAILLASTERROR(void) {
    return NoThrow<const char*>(last_error.text, [] { return MailLastError(); });
}
