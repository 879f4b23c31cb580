/*
 * SendWorker is the thread routine. It builds one WorkerRun, calls Start once, then calls
 * HandleNextMail until it returns false, catching std::exception around each call so the thread
 * keeps taking mails. Each pass releases the previous mail's messaging objects, pauses, takes the
 * queue head under SharedStateLock, runs ComposeAndSend, and reports through Sent, Failed or
 * Aborted. Every report sets both mail_status_ and the shared status text, may show a box
 * depending on a display switch, and appends a sent-log record. The lock is held only to copy a
 * setting or to touch the queue, never during boxes, pauses or log writes.
 */
#include "mail/send/send_worker.h"

#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "mail/send/saved_copy.h"
#include "mail/send/sent_log.h"
#include "mail/send/worker_run.h"
#include "mail/text/text_conversion.h"
#include "platform/message_box.h"

namespace kestrom {

namespace {

constexpr uint32_t kBoxStyle =
    platform::MB_OK | platform::MB_TASKMODAL | platform::MB_SETFOREGROUND;
constexpr char kErrorTitle[] = "eMail Error Encountered";
constexpr char kSentTitle[] = "eMail Message";

}  // namespace

void WorkerPause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// mail_status_ keeps a copy for Sent and Failed to show and log, and the original is moved into
// the shared status. The copy is made before the lock is taken.
void WorkerRun::SetMailStatus(std::string text) {
    mail_status_ = text;
    SharedStateLock lock;
    lock.ReplaceStatusText(std::move(text));
}

void WorkerRun::ShowBox(const std::string& text, const char* title) {
    platform::MessageBox(text, title, kBoxStyle);
}

// When no mail has been taken, as in Start, the record has an empty sender, recipient and subject.
void WorkerRun::ReportSendError(const std::string& text) {
    SetMailStatus(text);
    bool show = false;
    {
        SharedStateLock lock;
        // The switch is read in its own short locked step, so the box below is shown without the
        // lock.
        show = lock.Settings().MailErrorDisplay != 0;
    }
    if (show) ShowBox(text, kErrorTitle);
    if (have_mail_) {
        AppendSentLogRecord(mail_.sender, mail_.recipient, mail_.subject, std::string(), text);
    } else {
        AppendSentLogRecord(std::string(), std::string(), std::string(), std::string(), text);
    }
}

void WorkerRun::Start() {
    std::string folder;
    {
        SharedStateLock lock;
        folder = lock.Settings().EmailFolder;
    }
    // saving_ holds the check's result for the whole run. An error is reported only when a folder
    // is set and fails the check.
    saving_ = SaveFolderUsable(folder);
    if (!folder.empty() && !saving_) ReportSendError("eMail Save Folder invalid: " + folder);
    // This empties the status after any report above, so a save-folder error remains only in the
    // box and the sent log.
    SharedStateLock lock;
    lock.ReplaceStatusText(std::string());
}

void WorkerRun::ReleaseObjects() {
    stream_.reset();
    configuration_.reset();
    message_.reset();
}

bool WorkerRun::HandleNextMail() {
    // Failed does not release the objects, so a failed mail's objects are dropped here at the
    // start of the next pass.
    ReleaseObjects();
    WorkerPause();
    {
        SharedStateLock lock;
        std::optional<QueuedMail> head = lock.TakeHeadOrGoIdle();
        have_mail_ = head.has_value();
        if (have_mail_) mail_ = std::move(*head);
    }
    if (!have_mail_) return false;

    // These are cleared so that Failed's fallbacks see only this mail's texts.
    mail_status_.clear();
    failure_description_.clear();
    saved_path_.clear();
    SetMailStatus(std::string());

    // This starts as Failed, so a std::exception from ComposeAndSend ends in Failed with e.what()
    // as the description.
    MailOutcome outcome = MailOutcome::Failed;
    try {
        outcome = ComposeAndSend();
    } catch (const std::exception& e) {
        // Out of memory while composing, for instance: the mail fails, the worker goes on.
        failure_description_ = e.what();
    }
    switch (outcome) {
    case MailOutcome::Continue:
    case MailOutcome::Sent:
        Sent();
        return true;
    case MailOutcome::Failed:
        Failed();
        return true;
    case MailOutcome::Abort:
        Aborted();
        return false;
    }
    // This is reached only for a value outside the listed cases; the run then goes on with the
    // next mail.
    return true;
}

void WorkerRun::Sent() {
    ReleaseObjects();
    SetMailStatus(kSentText);
    bool show = false;
    {
        SharedStateLock lock;
        show = lock.Settings().MailSuccessDisplay != 0;
    }
    if (show) ShowBox(mail_status_, kSentTitle);
    AppendSentLogRecord(mail_.sender, mail_.recipient, mail_.subject, saved_path_, mail_status_);
}

void WorkerRun::Failed() {
    std::string text = mail_status_;
    // Fallback order: if the status is empty and the description is "timeout", the status becomes
    // "timeout" converted from UTF-8. If both are empty, it becomes "Unknown Error".
    if (text.empty()) text = Utf8ToAnsi(failure_description_);
    if (text.empty()) text = "Unknown Error";
    SetMailStatus(std::move(text));
    bool show = false;
    {
        SharedStateLock lock;
        show = lock.Settings().MailErrorDisplay != 0;
    }
    if (show) ShowBox(mail_status_, kErrorTitle);
    AppendSentLogRecord(mail_.sender, mail_.recipient, mail_.subject, std::string(), mail_status_);
}

void WorkerRun::Aborted() {
    ReleaseObjects();
    SetMailStatus(abort_text_);
    bool show = false;
    {
        SharedStateLock lock;
        show = lock.Settings().MailErrorDisplay != 0;
    }
    if (show) ShowBox(mail_status_, kErrorTitle);
    {
        // Dropping the queue and clearing the mark happen in one locked step, after the box is
        // answered.
        SharedStateLock lock;
        lock.DropQueuedMails();
        lock.ClearWorkerActive();
    }
    exit_code_ = -1;
}

int32_t SendWorker(int32_t /*parameter*/) {
    WorkerRun run;
    // An exception (in practice only an allocation failure) must not end the thread while its
    // mark is set: the queue would never be taken again. The run goes on with the next mail.
    try {
        run.Start();
    } catch (const std::exception&) {
    }
    while (true) {
        bool more = true;
        try {
            // If HandleNextMail throws, more stays true and the loop takes the next mail.
            more = run.HandleNextMail();
        } catch (const std::exception&) {
        }
        if (!more) break;
    }
    // Only a run that ended on an empty queue pauses at the end; an aborted run returns -1 at
    // once.
    if (run.ExitCode() == 1) WorkerPause();
    return run.ExitCode();
}

}  // namespace kestrom
