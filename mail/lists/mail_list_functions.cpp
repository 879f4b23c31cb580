// The mail-list family of exported functions: KSSENDMAILFROMFILE sends the mails of a mail-list
// file; KSMAILCREATECSV, KSMAILSELECTCSV and KSMAILAPPENDCSV write such a file mail by mail.
// Reading and writing are independent: KSSENDMAILFROMFILE is given its path and never uses the
// current mail-list file of the writing functions.
#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "mail/export_guard.h"
#include "mail/kestrom.h"
#include "mail/lists/mail_list_file.h"
#include "mail/send/send_start.h"
#include "mail/send/sent_log.h"
#include "mail/state/shared_state.h"
#include "mail/text/address_pattern.h"
#include "mail/text_results.h"

namespace kestrom {

namespace {

constexpr std::size_t kDefaultSenderCapacity =
    kMailListFieldCapacity[static_cast<std::size_t>(MailListField::Sender)];
constexpr std::size_t kDefaultAttachmentsCapacity =
    kMailListFieldCapacity[static_cast<std::size_t>(MailListField::Attachments)];

// Only when the queue is full and no worker can be started to empty it. The mail is not lost
// without a trace: it is named in the sent log like a rejected record.
constexpr char kNotQueuedText[] = "Send queue full, email not queued";

// A list that is there but cannot be read: its mails are named nowhere else.
constexpr char kListUnreadableText[] = "Could not read mail list: ";

// KSSENDMAILFROMFILE's result for such a list; the caller must not take its mails as handed over.
constexpr int32_t kListUnreadable = -1;

// The current mail-list file of the writing functions: empty at load, never stored. Read and
// written under LibraryLock; never destroyed, like the rest of the library's shared state.
std::string& CurrentMailList() {
    static auto* const path = new std::string;
    return *path;
}

std::string CurrentMailListCopy() {
    std::lock_guard<std::mutex> lock(LibraryLock());
    return CurrentMailList();
}

void MakeCurrentMailList(std::string path) {
    std::lock_guard<std::mutex> lock(LibraryLock());
    CurrentMailList() = std::move(path);
}

void ReplaceStatusText(std::string text) {
    SharedStateLock lock;
    lock.ReplaceStatusText(std::move(text));
}

std::string DefaultSender() {
    SharedStateLock lock;
    return lock.Settings().From.substr(0, kDefaultSenderCapacity);
}

std::string FieldText(const MailListFile& file, MailListField field) {
    return std::string(file.Field(field));
}

// Settles the record's sender (the default one when the record has none) and checks sender and
// recipient. Returns the rejection text, empty when the mail may be queued; when both addresses
// fail, the recipient is named.
std::string CheckRecord(QueuedMail& mail) {
    std::string rejection = SenderRejection(mail.sender);
    if (mail.sender.empty()) mail.sender = DefaultSender();
    if (std::string recipient = RecipientRejection(mail.recipient); !recipient.empty()) {
        rejection = std::move(recipient);
    }
    return rejection;
}

// Logs a mail that is not queued (rejected, or finding no room) and leaves its text as status.
void ReportUnqueued(const QueuedMail& mail, const std::string& text) {
    ReplaceStatusText(text);
    AppendSentLogRecord(mail.sender, mail.recipient, mail.subject, std::string_view(), text);
}

int32_t SendMailFromFile(std::string_view path, std::string_view default_attachments) {
    MailListFile file;
    if (!file.OpenForReading(std::string(path))) {
        if (!file.ExistsButUnreadable()) return 0;
        AppendSentLogRecord({}, {}, {}, {}, std::string(kListUnreadableText) + std::string(path));
        return kListUnreadable;
    }
    default_attachments = default_attachments.substr(0, kDefaultAttachmentsCapacity);

    bool started = false;
    while (file.ReadRecord()) {
        ReplaceStatusText(std::string());
        QueuedMail mail;
        mail.sender = FieldText(file, MailListField::Sender);
        mail.recipient = FieldText(file, MailListField::Recipient);
        mail.copy = FieldText(file, MailListField::Copy);
        mail.blind_copy = FieldText(file, MailListField::BlindCopy);
        mail.subject = FieldText(file, MailListField::Subject);
        mail.body = FieldText(file, MailListField::Body);
        mail.attachments = FieldText(file, MailListField::Attachments);

        if (const std::string rejection = CheckRecord(mail); !rejection.empty()) {
            ReportUnqueued(mail, rejection);
            continue;
        }
        if (mail.attachments.empty()) mail.attachments = default_attachments;

        // Kept for the report should the mail find no room; the queue takes the mail itself.
        QueuedMail named;
        named.sender = mail.sender;
        named.recipient = mail.recipient;
        named.subject = mail.subject;
        // A full queue makes this wait (starting a worker first when none is active) until the
        // worker has taken a mail; the flags are copied into the mail as they stand.
        const QueueOutcome outcome = AppendToSendQueue(std::move(mail), StartWorker::No);
        started = started || outcome.started;
        if (!outcome.queued) ReportUnqueued(named, kNotQueuedText);
    }
    file.Close();

    started = StartSendWorkerUnlessActive().started || started;
    return started ? 1 : 0;
}

int32_t CreateMailList(std::string path) {
    if (!MailListFile::Create(path)) return 0;
    MakeCurrentMailList(std::move(path));
    return 1;
}

int32_t SelectMailList(std::string path) {
    if (!MailListFile::NamesExistingFile(path)) return 0;
    MakeCurrentMailList(std::move(path));
    return 1;
}

int32_t AppendToMailList(const std::array<std::string_view, kMailListFieldCount>& texts) {
    return MailListFile::AppendRecord(CurrentMailListCopy(), texts) ? 1 : 0;
}

}  // namespace

}  // namespace kestrom

using namespace kestrom;

KS_EXPORT int32_t KSSENDMAILFROMFILE(const char* path, const char* attachments) {
    return NoThrow<int32_t>(0,
                            [&] { return SendMailFromFile(TextArg(path), TextArg(attachments)); });
}

KS_EXPORT int32_t KSMAILCREATECSV(const char* path) {
    return NoThrow<int32_t>(0, [&] { return CreateMailList(std::string(TextArg(path))); });
}

KS_EXPORT int32_t KSMAILSELECTCSV(const char* path) {
    return NoThrow<int32_t>(0, [&] { return SelectMailList(std::string(TextArg(path))); });
}

KS_EXPORT int32_t KSMAILAPPENDCSV(const char* sender, const char* recipient, const char* copy,
                                  const char* blind_copy, const char* subject, const char* body,
                                  const char* attachments) {
    return NoThrow<int32_t>(0, [&] {
        return AppendToMailList({TextArg(sender), TextArg(recipient), TextArg(copy),
                                 TextArg(blind_copy), TextArg(subject), TextArg(body),
                                 TextArg(attachments)});
    });
}
