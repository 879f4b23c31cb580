// The state of one send-worker run and of the mail it is handling (internal to the worker).
//
// send_worker.cpp drives the run (taking mails, reporting outcomes, ending); compose_mail.cpp
// composes, saves and sends one mail with the messaging objects held here.
#pragma once

#include <memory>
#include <string>

#include "mail/state/shared_state.h"
#include "messaging/messaging.h"

namespace kestrom {

// What became of a mail.
enum class MailOutcome {
    Continue,  // a step is done and the mail goes on
    Sent,
    Failed,  // reported with the mail status, or the component's description of the failed call
    Abort,   // a messaging object could not be created: the run ends and the queue is dropped
};

class WorkerRun {
public:
    // Start of a run: the save-folder check and the empty status.
    void Start();
    // Takes the next mail and handles it; false once the queue was found empty (the mark is
    // cleared then) or the run was aborted.
    bool HandleNextMail();
    // 1 after an empty queue, -1 after an abort.
    int32_t ExitCode() const { return exit_code_; }

    // A problem that does not stop the current mail: status, box, sent-log record.
    void ReportSendError(const std::string& text);

private:
    // compose_mail.cpp
    MailOutcome ComposeAndSend();
    MailOutcome PrepareBody(std::string& body, bool& html);
    MailOutcome AddAttachments();
    MailOutcome SaveCopy();
    MailOutcome Fail(const messaging::Status& status);
    MailOutcome AbortWith(const char* text);

    // send_worker.cpp
    void SetMailStatus(std::string text);
    void ShowBox(const std::string& text, const char* title);
    void ReleaseObjects();
    void Sent();
    void Failed();
    void Aborted();

    bool saving_ = false;
    int32_t exit_code_ = 1;

    // The mail being handled.
    QueuedMail mail_;
    bool have_mail_ = false;
    std::string mail_status_;
    std::string failure_description_;  // the component's text for the call that failed (UTF-8)
    std::string abort_text_;
    std::string reply_to_;
    std::string saved_path_;
    std::shared_ptr<messaging::Message> message_;
    std::shared_ptr<messaging::Configuration> configuration_;
    std::shared_ptr<messaging::Stream> stream_;
};

// The worker's 10 ms pause.
void WorkerPause();

}  // namespace kestrom
