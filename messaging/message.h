// The message object: headers, body, related parts and attachments, composed as MIME and sent
// over SMTP.
//
// Texts are given in the ANSI code page (platform/codepage.h), as the mail library holds them.
// Address texts (From, ReplyTo, To, CC, BCC) are lists separated by ";" or "," outside quotes,
// each item a mailbox such as a@b.example or "Name" <a@b.example>; a setter refuses a text with an
// item that is not an address. CR and LF in any header text become blanks, so no text can start a
// header of its own.
//
// Composition (see mime_composer.h): From, Reply-To, To, Cc, Subject, Date, Message-ID,
// MIME-Version and the committed header fields; BCC only in the envelope. An HTML body becomes
// multipart/alternative with a plain-text part generated from it; with related parts, the HTML part
// and the related parts form a multipart/related inside it; attachments make a multipart/mixed
// around all. The message is composed when it is saved or sent. Date, Message-ID and the
// multipart boundaries are fixed at the first composition, so composing an unchanged message
// again gives the same bytes: a copy saved just before sending is exactly what is sent.
// Addresses with non-ASCII characters and groups ("name: ...") are refused.
//
// Fields (committed with GetFields().Update()):
//   "urn:schemas:mailheader:<Name>"   a header of that name (not one of those composed above, nor
//                                     a Content- header); numbers are written in decimal
//   "urn:schemas:httpmail:importance" 0, 1 or 2: the header "Importance: low / normal / high"
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "messaging/body_part.h"
#include "messaging/configuration.h"
#include "messaging/fields.h"
#include "messaging/stream.h"

namespace messaging {

inline constexpr char cdoDispositionNotificationTo[] =
    "urn:schemas:mailheader:disposition-notification-to";
inline constexpr char cdoReturnReceiptTo[] = "urn:schemas:mailheader:return-receipt-to";
inline constexpr char kImportanceField[] = "urn:schemas:httpmail:importance";

// ADDRELATEDBODYPART reference type: the reference name becomes the part's Content-ID.
inline constexpr std::int32_t kRefTypeId = 1;

class Message;

// DATASOURCE of a message: copies the composed message into a stream.
class DataSource {
public:
    explicit DataSource(Message& message) : message_(&message) {}
    // SAVETOOBJECT: the interface name must be "_Stream"; the stream must be open.
    Status SaveToObject(Stream& stream, std::string_view interface_name);

private:
    Message* message_;
};

// What ADDRELATEDBODYPART gives back: the new part on success.
struct RelatedBodyPart {
    Status status;
    std::shared_ptr<BodyPart> part;
};

class Message {
public:
    Message();
    ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    // MIMEFORMATTED: messages are always composed as MIME; the value is kept, nothing more.
    void SetMimeFormatted(std::int32_t value) { mime_formatted_ = value; }
    std::int32_t MimeFormatted() const { return mime_formatted_; }

    // CONFIGURATION (set); without one the message cannot be sent.
    void SetConfiguration(std::shared_ptr<Configuration> configuration);
    const std::shared_ptr<Configuration>& GetConfiguration() const { return configuration_; }

    Fields& GetFields() { return fields_; }
    const Fields& GetFields() const { return fields_; }

    // ADDRELATEDBODYPART: source is a file path or an "http:" address, fetched now (through the
    // configuration's proxy settings); reference is the name that "cid:" links use; reference_type
    // must be kRefTypeId. The part belongs to the message; the caller may keep or drop its
    // reference.
    RelatedBodyPart AddRelatedBodyPart(std::string_view source, std::string_view reference,
                                       std::int32_t reference_type);

    Status SetFrom(std::string_view text);
    Status SetReplyTo(std::string_view text);
    Status SetTo(std::string_view text);
    Status SetCC(std::string_view text);
    Status SetBCC(std::string_view text);
    Status SetSubject(std::string_view text);
    Status SetTextBody(std::string_view text);
    Status SetHTMLBody(std::string_view text);
    // MDNREQUESTED: asks for a read receipt (Disposition-Notification-To) sent to the Reply-To
    // address, else the From address, unless that field was set explicitly.
    Status SetMDNRequested(std::int32_t value);

    // ADDATTACHMENT: reads the file now; its name becomes the attachment's file name.
    Status AddAttachment(std::string_view path);

    DataSource GetDataSource() { return DataSource(*this); }

    // SEND: one SMTP connection for this message, as the configuration says.
    Status Send();

    const std::string& From() const { return from_; }
    const std::string& ReplyTo() const { return reply_to_; }
    const std::string& To() const { return to_; }
    const std::string& CC() const { return cc_; }
    const std::string& BCC() const { return bcc_; }
    const std::string& Subject() const { return subject_; }
    const std::string& TextBody() const { return text_body_; }
    const std::string& HTMLBody() const { return html_body_; }
    bool MDNRequested() const { return mdn_requested_; }
    const std::vector<std::shared_ptr<BodyPart>>& RelatedParts() const { return related_; }
    const std::vector<std::shared_ptr<BodyPart>>& Attachments() const { return attachments_; }

    // Composes the message as it stands into bytes.
    Status Compose(std::string& bytes);

private:
    Status SetAddressText(std::string& target, std::string_view text);

    std::int32_t mime_formatted_ = 1;
    std::shared_ptr<Configuration> configuration_;
    Fields fields_;
    std::string from_, reply_to_, to_, cc_, bcc_, subject_, text_body_, html_body_;
    bool mdn_requested_ = false;
    std::vector<std::shared_ptr<BodyPart>> related_;
    std::vector<std::shared_ptr<BodyPart>> attachments_;
    // Fixed at the first composition.
    std::string date_;
    std::string message_id_;
    std::string boundary_stem_;
};

}  // namespace messaging
