// Composing, saving and sending one mail: the worker's steps from creating the messaging objects
// to handing the message to the server.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mail/send/body_file.h"
#include "mail/send/html_body.h"
#include "mail/send/saved_copy.h"
#include "mail/send/worker_run.h"
#include "platform/paths.h"

namespace kestrom {

namespace {

using messaging::Status;
using messaging::Value;

// What one mail takes from MailSettings, copied in one locked step.
struct DeliverySettings {
    std::string server;
    int32_t port = 0;
    std::string user;
    std::string password;
    int32_t sec_type = 0;
    int32_t ssl = 0;
    std::string proxy;
    int32_t proxy_port = 0;
    std::string reply_to;
    std::string code_page;
    bool failure_notice = false;
};

// Besides copying, this consumes one-shot requests: FailureNotice is cleared every time, while
// HighPriority and RequestReceipt are cleared only when this mail carries the flag.
DeliverySettings TakeDeliverySettings(const QueuedMail& mail) {
    SharedStateLock lock;
    MailSettings& s = lock.Settings();
    // Defaults become real values in the settings themselves, so the next save stores them.
    if (s.RemotePort == 0 && !s.RemoteServer.empty()) s.RemotePort = 25;
    if (s.ProxyPort == 0 && !s.ProxyName.empty()) s.ProxyPort = 80;
    DeliverySettings d;
    d.server = s.RemoteServer;
    d.port = s.RemotePort;
    d.user = s.UserId;
    d.password = s.Password;
    d.sec_type = s.SecType;
    d.ssl = s.SSL;
    d.proxy = s.ProxyName;
    d.proxy_port = s.ProxyPort;
    // An empty ReplyTo falls back to the mail's sender; this address also receives the failure
    // notice and the receipt request.
    d.reply_to = s.ReplyTo.empty() ? mail.sender : s.ReplyTo;
    d.code_page = s.CodePage;
    d.failure_notice = s.FailureNotice != 0;
    s.FailureNotice = 0;
    if (mail.high_priority) s.HighPriority = 0;
    if (mail.receipt) s.RequestReceipt = 0;
    return d;
}

// The plain files an attachment item matches, in the order of the file search. A hidden file
// never matches, not even when the item names it exactly (the search itself passes over hidden
// files only for wildcards).
std::vector<std::string> FindPlainFiles(std::string_view item) {
    // Names starting with '.' are dropped after the search, and the kept paths stay in search
    // order.
    std::vector<std::string> found = platform::FindFiles(item);
    std::erase_if(
        found, [](const std::string& path) { return platform::FileNameOf(path).starts_with('.'); });
    return found;
}

// Field sets whose outcome the worker does not look at.
void SetUnchecked(messaging::Fields& fields, std::string_view name, Value value) {
    static_cast<void>(fields.SetItem(name, std::move(value)));
}

// The server and port are set only together, and only when there is a server. Credentials and the
// SSL switch are set only with a user name, but smtpauthenticate always gets sec_type.
void SetConfigurationFields(messaging::Fields& f, const DeliverySettings& d) {
    namespace c = messaging::config;
    SetUnchecked(f, c::smtpconnectiontimeout, int32_t{30});
    SetUnchecked(f, c::smtpauthenticate, d.sec_type);
    if (!d.server.empty()) {
        SetUnchecked(f, c::smtpserver, d.server);
        SetUnchecked(f, c::smtpserverport, d.port);
    }
    SetUnchecked(f, c::sendusing, int32_t{2});
    if (!d.user.empty()) {
        SetUnchecked(f, c::sendusername, d.user);
        SetUnchecked(f, c::sendpassword, d.password);
        SetUnchecked(f, c::smtpusessl, int32_t{d.ssl != 0 ? 1 : 0});
    }
    if (!d.proxy.empty()) {
        // Example: ProxyName "gate" with ProxyPort 0 was raised to 80 when the settings were
        // taken, giving "gate:80".
        SetUnchecked(f, c::urlproxyserver, d.proxy + ":" + std::to_string(d.proxy_port));
        SetUnchecked(f, c::urlproxybypass, std::string("<local>"));
        SetUnchecked(f, c::urlgetlatestversion, int32_t{1});
    }
}

}  // namespace

// Records the refusing step's description and reports Failed; AbortWith is used instead when a
// messaging object could not be created.
MailOutcome WorkerRun::Fail(const Status& status) {
    failure_description_ = status.description();
    return MailOutcome::Failed;
}

MailOutcome WorkerRun::AbortWith(const char* text) {
    abort_text_ = text;
    return MailOutcome::Abort;
}

// The steps run in a fixed order: objects, settings, configuration, header fields, body,
// addresses, attachments, commit, saved copy, send. The first step that does not go on ends the
// mail with its outcome.
MailOutcome WorkerRun::ComposeAndSend() {
    message_ = messaging::CreateMessage();
    if (!message_) return AbortWith("Unable to initialize Kestrom Message");
    configuration_ = messaging::CreateConfiguration();
    if (!configuration_) return AbortWith("Unable to initialize Kestrom Configuration");

    // The stream exists only when saving. It is opened before the settings are taken, so a refused
    // open leaves the one-shot settings uncleared.
    if (saving_) {
        stream_ = messaging::CreateStream();
        if (!stream_) return AbortWith("Unable to initialize Kestrom Connection");
        const Status opened = stream_->Open();
        WorkerPause();
        if (!opened) return Fail(opened);
    }
    const DeliverySettings delivery = TakeDeliverySettings(mail_);
    if (saving_) static_cast<void>(stream_->SetCharset(delivery.code_page));
    reply_to_ = delivery.reply_to;

    message_->SetMimeFormatted(1);
    // Defaults are loaded before the fields are written, so the values set below override them;
    // the load's own status is not checked.
    static_cast<void>(configuration_->Load(messaging::kConfigurationDefaults));
    WorkerPause();
    SetConfigurationFields(configuration_->GetFields(), delivery);
    const Status updated = configuration_->GetFields().Update();
    WorkerPause();
    if (!updated) return Fail(updated);
    message_->SetConfiguration(configuration_);

    messaging::Fields& fields = message_->GetFields();
    if (mail_.high_priority) {
        SetUnchecked(fields, "urn:schemas:mailheader:X-MSMail-Priority", std::string("High"));
        SetUnchecked(fields, "urn:schemas:mailheader:X-Priority", int32_t{2});
        SetUnchecked(fields, messaging::kImportanceField, int32_t{2});
    }
    if (delivery.failure_notice) {
        SetUnchecked(fields, messaging::cdoDispositionNotificationTo, reply_to_);
    }
    if (mail_.receipt) SetUnchecked(fields, messaging::cdoReturnReceiptTo, reply_to_);

    std::string body;
    bool html = false;
    // PrepareBody can end the mail itself (a refused picture); only Continue goes on.
    if (const MailOutcome prepared = PrepareBody(body, html); prepared != MailOutcome::Continue) {
        return prepared;
    }

    Status set;
    // From is left unset for an empty sender. Every other address field is set even when empty,
    // and the first refusal ends the mail with its status.
    if (!mail_.sender.empty() && !(set = message_->SetFrom(mail_.sender))) return Fail(set);
    if (!(set = message_->SetReplyTo(reply_to_))) return Fail(set);
    if (!(set = message_->SetTo(mail_.recipient))) return Fail(set);
    if (!(set = message_->SetCC(mail_.copy))) return Fail(set);
    if (!(set = message_->SetBCC(mail_.blind_copy))) return Fail(set);
    if (!(set = message_->SetSubject(mail_.subject))) return Fail(set);
    set = html ? message_->SetHTMLBody(body) : message_->SetTextBody(body);
    if (!set) return Fail(set);
    if (mail_.receipt && !(set = message_->SetMDNRequested(1))) return Fail(set);

    if (const MailOutcome attached = AddAttachments(); attached != MailOutcome::Continue) {
        return attached;
    }

    // Header fields are committed after all parts are added. The saved copy is written before
    // Send, so it exists even when sending fails.
    const Status committed = message_->GetFields().Update();
    WorkerPause();
    if (!committed) return Fail(committed);

    if (saving_) {
        if (const MailOutcome saved = SaveCopy(); saved != MailOutcome::Continue) return saved;
    }

    WorkerPause();
    const Status sent = message_->Send();
    WorkerPause();
    if (!sent) return Fail(sent);
    return MailOutcome::Sent;
}

// The body text, the HTML switch, the directive and the embedded pictures.
MailOutcome WorkerRun::PrepareBody(std::string& body, bool& html) {
    // The folder is empty unless the field named an existing file, even if that file then could
    // not be read.
    MailBody loaded = LoadMailBody(mail_.body);
    body = std::move(loaded.text);
    // A plain-text body skips the embed directive and picture embedding entirely.
    html = IsHtmlBody(body);
    if (!html) return MailOutcome::Continue;

    ApplyEmbedDirective(body, mail_.attachments, FindPlainFiles);

    // Relative picture links resolve against the body file's folder, or against the program folder
    // plus "/" for a typed body.
    const std::string base =
        loaded.folder.empty() ? platform::ProgramFolder() + "/" : loaded.folder;
    // The third hook writes picture_status, and it is read only on FailMail, so it carries the
    // status of the step that refused.
    Status picture_status;
    PictureHooks hooks{[](const std::string& path) { return platform::FileExists(path); },
                       [this](const std::string& text) { ReportSendError(text); },
                       [&](const std::string& source, const std::string& reference) {
                           messaging::RelatedBodyPart related = message_->AddRelatedBodyPart(
                               source, reference, messaging::kRefTypeId);
                           WorkerPause();
                           if (!related.status || !related.part) {
                               // A missing part with a success status still needs a failure to
                               // report, so one naming the source is made.
                               picture_status = related.status
                                                    ? Status::Failure("Could not add " + source)
                                                    : related.status;
                               return AddPictureResult::PartRefused;
                           }
                           // The Content-ID is the reference in angle brackets, e.g. "img1"
                           // becomes "<img1>"; the following Update's result is not looked at.
                           picture_status = related.part->GetFields().SetItem(
                               messaging::kContentIdField, "<" + reference + ">");
                           if (!picture_status) return AddPictureResult::ContentIdRefused;
                           static_cast<void>(related.part->GetFields().Update());
                           return AddPictureResult::Added;
                       }};
    // Any result other than FailMail lets the mail go on.
    switch (EmbedLinkedPictures(body, base, hooks)) {
    case EmbedResult::Done:
        return MailOutcome::Continue;
    case EmbedResult::FailMail:
        return Fail(picture_status);
    }
    return MailOutcome::Continue;
}

// Every plain file each item matches, checked again right before it is added.
MailOutcome WorkerRun::AddAttachments() {
    if (mail_.attachments.empty()) return MailOutcome::Continue;
    for (const std::string& item : SplitAttachmentList(mail_.attachments)) {
        for (const std::string& path : FindPlainFiles(item)) {
            // A file removed since the search is reported and skipped, and later files are still
            // attached; a refused attachment instead fails the whole mail.
            if (!platform::FileExists(path)) {
                ReportSendError("Could not find: " + path);
                continue;
            }
            if (const Status added = message_->AddAttachment(path); !added) return Fail(added);
        }
    }
    return MailOutcome::Continue;
}

MailOutcome WorkerRun::SaveCopy() {
    std::string name;
    std::string folder;
    {
        SharedStateLock lock;
        MailSettings& s = lock.Settings();
        // The save name is used once: it is moved out and the setting emptied, so a later save
        // gets a generated name unless a new one is set.
        if (!s.MailSaveName.empty()) {
            name = std::move(s.MailSaveName);
            s.MailSaveName.clear();
        }
        folder = s.EmailFolder;
    }
    if (name.empty()) name = GeneratedSaveName(LocalDateTimeNow());
    const std::string path = SavedCopyPath(folder, name);

    // The message goes into the stream first, then the stream into the file, overwriting a file of
    // the same name; saved_path_ is set only after both steps succeed.
    const Status into_stream = message_->GetDataSource().SaveToObject(*stream_, "_Stream");
    WorkerPause();
    if (!into_stream) return Fail(into_stream);
    const Status written = stream_->SaveToFile(path, messaging::kSaveCreateOverWrite);
    WorkerPause();
    if (!written) return Fail(written);
    saved_path_ = path;
    return MailOutcome::Continue;
}

}  // namespace kestrom
