/*
 * Holds a message's addresses, texts, related parts and attachments, and composes or sends it.
 * Address setters validate with ParseAddressText but store the text as given. AddRelatedBodyPart
 * and AddAttachment read a file, or fetch an http: address, at once into shared BodyPart objects.
 * Compose fixes the date, Message-ID and boundary stem on first use and passes the message to
 * ComposeMime. Send checks the configuration, sender and recipients, then composes and delivers
 * over SMTP, and DataSource writes the same composed bytes into a stream.
 */
#include "messaging/message.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "messaging/address_list.h"
#include "messaging/content_type.h"
#include "messaging/header_text.h"
#include "messaging/http_fetch.h"
#include "messaging/message_fields.h"
#include "messaging/mime_composer.h"
#include "messaging/smtp_delivery.h"
#include "platform/file_descriptor.h"
#include "platform/paths.h"

namespace messaging {
namespace {

Status ReadWholeFile(const std::string& path, std::string& content) {
    // content is cleared before reading, so a failed read never leaves stale or partial data
    // behind.
    const platform::FileDescriptor fd = platform::OpenFile(path, O_RDONLY);
    content.clear();
    if (!fd.Valid() || !platform::ReadToEnd(fd.Get(), content)) {
        return Status::Failure("Could not read the file " + path + ": " + std::strerror(errno));
    }
    return {};
}

// type "/" subtype, both RFC 2045 tokens: anything else a server declares is not used.
bool IsMimeType(std::string_view type) {
    // Token characters are letters, digits and !#$&^_.+-, and neither side may be empty.
    // "image/svg+xml" passes, while "image", "/png" and "image/png x" fail and fall back to a type
    // chosen by file name.
    auto token = [](std::string_view text) {
        if (text.empty()) return false;
        for (char c : text) {
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') ||
                         std::string_view("!#$&^_.+-").find(c) != std::string_view::npos;
            if (!plain) return false;
        }
        return true;
    };
    std::size_t slash = type.find('/');
    return slash != std::string_view::npos && token(type.substr(0, slash)) &&
           token(type.substr(slash + 1));
}

bool IsHttpSource(std::string_view source) {
    return StartsWithIgnoreCase(source, "http:");
}

// The last part of an "http:" address's path, without query or fragment.
std::string NameInAddress(std::string_view address) {
    std::string_view path = address.substr(0, address.find_first_of("?#"));
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The addresses of every list, each once, in order.
void AppendUnique(std::vector<std::string>& all, const std::vector<std::string>& more) {
    for (const std::string& address : more) {
        // Addresses are compared as exact strings, and the first occurrence keeps its place, so To
        // recipients come before CC and BCC.
        if (std::find(all.begin(), all.end(), address) == all.end()) all.push_back(address);
    }
}

}  // namespace

Status DataSource::SaveToObject(Stream& stream, std::string_view interface_name) {
    // Refusing here, before composing, leaves the date and Message-ID unfixed.
    if (interface_name != "_Stream") {
        return Status::Failure("A message can only be saved into a stream (\"_Stream\"), not \"" +
                               std::string(interface_name) + "\"");
    }
    if (!stream.IsOpen()) return Status::Failure("The stream is not open");
    std::string bytes;
    // Composing here fixes the stamp, so a later Send produces the same bytes as this saved copy.
    if (Status composed = message_->Compose(bytes); !composed) return composed;
    return stream.Write(std::move(bytes));
}

Message::Message() : fields_(CheckMessageField) {}
Message::~Message() = default;

void Message::SetConfiguration(std::shared_ptr<Configuration> configuration) {
    configuration_ = std::move(configuration);
}

RelatedBodyPart Message::AddRelatedBodyPart(std::string_view source, std::string_view reference,
                                            std::int32_t reference_type) {
    RelatedBodyPart added;
    // The reference type is checked before any file is read or address fetched.
    if (reference_type != kRefTypeId) {
        added.status =
            Status::Failure("Only related parts referred to by Content-ID (1) are supported");
        return added;
    }
    if (source.empty()) {
        added.status = Status::Failure("No source was given for the related body part");
        return added;
    }
    std::string content, content_type, name;
    if (IsHttpSource(source)) {
        FetchedBody fetched =
            FetchHttp(std::string(source), ProxySettingsFrom(configuration_.get()));
        if (!fetched.status) {
            added.status = Status::Failure("Could not fetch " + std::string(source) + ": " +
                                           fetched.status.description());
            return added;
        }
        content = std::move(fetched.content);
        name = NameInAddress(source);
        // The server's declared type is kept only when it is a well-formed type/subtype; otherwise
        // the extension of the last path part decides, as it does for files.
        content_type =
            IsMimeType(fetched.content_type) ? fetched.content_type : ContentTypeForName(name);
    } else {
        if (Status read = ReadWholeFile(std::string(source), content); !read) {
            added.status = read;
            return added;
        }
        name = platform::FileNameOf(source);
        content_type = ContentTypeForName(name);
    }
    // The reference is wrapped in angle brackets: "logo" gives Content-ID "<logo>", which
    // "cid:logo" links refer to.
    auto part =
        std::make_shared<BodyPart>(std::move(content_type), std::move(name), std::move(content));
    (void)part->GetFields().SetItem(kContentIdField, "<" + std::string(reference) + ">");
    (void)part->GetFields().Update();
    // The message and the caller hold the same shared part.
    related_.push_back(part);
    added.part = std::move(part);
    return added;
}

Status Message::SetAddressText(std::string& target, std::string_view text) {
    // On a parse failure the target keeps its old text. On success the raw text is stored and is
    // parsed again when composing or sending.
    ParsedAddresses parsed = ParseAddressText(text);
    if (!parsed.status) return parsed.status;
    target.assign(text);
    return {};
}

Status Message::SetFrom(std::string_view text) {
    return SetAddressText(from_, text);
}
Status Message::SetReplyTo(std::string_view text) {
    return SetAddressText(reply_to_, text);
}
Status Message::SetTo(std::string_view text) {
    return SetAddressText(to_, text);
}
Status Message::SetCC(std::string_view text) {
    return SetAddressText(cc_, text);
}
Status Message::SetBCC(std::string_view text) {
    return SetAddressText(bcc_, text);
}

Status Message::SetSubject(std::string_view text) {
    subject_.assign(text);
    return {};
}

Status Message::SetTextBody(std::string_view text) {
    text_body_.assign(text);
    return {};
}

Status Message::SetHTMLBody(std::string_view text) {
    html_body_.assign(text);
    return {};
}

// Any non-zero value requests a receipt, so 5 counts the same as 1.
Status Message::SetMDNRequested(std::int32_t value) {
    mdn_requested_ = value != 0;
    return {};
}

Status Message::AddAttachment(std::string_view path) {
    if (path.empty()) return Status::Failure("No file was given to attach");
    std::string content;
    // The file is read now, so later changes to it do not reach the message.
    if (Status read = ReadWholeFile(std::string(path), content); !read) return read;
    std::string name = platform::FileNameOf(path);
    std::string type = ContentTypeForName(name);
    attachments_.push_back(
        std::make_shared<BodyPart>(std::move(type), std::move(name), std::move(content)));
    return {};
}

Status Message::Compose(std::string& bytes) {
    // An empty Message-ID marks a message that has not been composed yet. The stamp is built from
    // the first From mailbox, or from an empty text when From is empty or does not parse.
    if (message_id_.empty()) {
        ParsedAddresses from = ParseAddressText(from_);
        CompositionStamp stamp =
            NewCompositionStamp(from.mailboxes.empty() ? std::string() : from.mailboxes.front());
        date_ = std::move(stamp.date);
        message_id_ = std::move(stamp.message_id);
        boundary_stem_ = std::move(stamp.boundary_stem);
    }
    return ComposeMime(*this, CompositionStamp{date_, message_id_, boundary_stem_}, bytes);
}

Status Message::Send() {
    if (!configuration_) return Status::Failure("The message has no configuration");
    SmtpSettings settings;
    if (Status read = SmtpSettingsFrom(*configuration_, settings); !read) return read;

    ParsedAddresses from = ParseAddressText(from_);
    if (!from.status) return from.status;
    if (from.mailboxes.empty()) return Status::Failure("The message has no sender (From) address");
    std::vector<std::string> recipients;
    // To, CC and BCC are parsed again and merged without duplicates; BCC addresses join the
    // envelope recipients only.
    for (const std::string* text : {&to_, &cc_, &bcc_}) {
        ParsedAddresses parsed = ParseAddressText(*text);
        if (!parsed.status) return parsed.status;
        AppendUnique(recipients, parsed.mailboxes);
    }
    if (recipients.empty()) {
        return Status::Failure("The message has no recipients (To, CC or BCC)");
    }
    std::string bytes;
    // Composition comes after every check, so a send refused for missing settings or addresses
    // fixes no stamp.
    if (Status composed = Compose(bytes); !composed) return composed;
    // The first From mailbox becomes the envelope sender.
    return DeliverBySmtp(settings, from.mailboxes.front(), recipients, bytes);
}

}  // namespace messaging
