/*
 * Turns a Message into MIME bytes through GMime and checks the result. NewCompositionStamp fixes
 * the date, Message-ID and boundary stem once, and ComposeMime reuses that stamp, so an unchanged
 * message composed again gives the same bytes. ComposeMime adds the address headers, subject,
 * date, Message-ID, field headers and a receipt request, prunes headers GMime would write without
 * a line end, and builds the body tree through BuildBody and a MultipartMaker that numbers the
 * boundaries. It then writes with CR LF line ends and rejects any output that CheckMessageLines
 * finds faulty.
 */
#include "messaging/mime_composer.h"

#include <cstring>
#include <ctime>
#include <random>

#include "messaging/address_list.h"
#include "messaging/gmime_support.h"
#include "messaging/header_text.h"
#include "messaging/html_text.h"
#include "messaging/message.h"
#include "messaging/message_fields.h"
#include "platform/codepage.h"

namespace messaging {
namespace {

// Lets a unique_ptr release the format options that ComposeMime clones, using GMime's own free
// function.
struct FormatOptionsFree {
    void operator()(GMimeFormatOptions* options) const { g_mime_format_options_free(options); }
};

// Each character is drawn uniformly from the 62 letters and digits. sizeof kAlphabet counts the
// terminating NUL, so the top index is sizeof - 2 = 61. The generator is seeded once per thread,
// so threads never share its state.
std::string RandomText(std::size_t length) {
    static constexpr char kAlphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += kAlphabet[pick(generator)];
    return text;
}

// RFC 5322 date-time of the local time, with English names whatever the locale.
std::string FormatDate(std::time_t now) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC. An offset of -19800 gives -330 minutes, so the sign is
    // '-', and the zone prints as -0530 from the absolute value.
    long offset_minutes = local.tm_gmtoff / 60;
    char sign = offset_minutes < 0 ? '-' : '+';
    if (offset_minutes < 0) offset_minutes = -offset_minutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, sign, offset_minutes / 60,
                  offset_minutes % 60);
    return text;
}

// The domain for a Message-ID: the sender's, when it is made of plain host-name characters.
std::string MessageIdDomain(const std::string& from_address) {
    std::size_t at = from_address.rfind('@');
    if (at == std::string::npos || at + 1 == from_address.size()) return "localhost";
    std::string domain = from_address.substr(at + 1);
    for (char c : domain) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-';
        if (!plain) return "localhost";
    }
    return domain;
}

std::string Utf8Header(std::string_view ansi) {
    // Line breaks are folded on the ANSI text before it is converted to UTF-8, the form that
    // GMime's header calls take.
    return platform::AnsiToUtf8String(FoldLineBreaks(ansi));
}

// The text of an unstructured header (the subject, a field). GMime folds only between words and
// keeps each run of blanks whole on one line, so a very long run would make a line over 998 bytes
// and the message could not be composed at all: runs are cut to what a line comfortably holds.
std::string UnstructuredHeader(std::string_view ansi) {
    return LimitBlankRuns(Utf8Header(ansi), 76);
}

// GMime writes a word such as "=?x?q?" as it stands and then reads it as the start of an encoded
// word when it folds the header: text is lost and a line can begin without a blank, outside any
// header. A text holding "=?" is therefore written as encoded words of its own.
void SetUnstructuredValue(GMimeHeader* header, const std::string& utf8) {
    // GMime's own value stays for a missing header or for text without "=?". Otherwise the raw
    // value is replaced, with a blank after the colon and a closing newline, and
    // DropUnterminatedHeaders relies on that newline later.
    if (header == nullptr || utf8.find("=?") == std::string::npos) return;
    g_mime_header_set_raw_value(header, (" " + Utf8EncodedWords(utf8) + "\n").c_str());
}

// Header fields whose values are addresses: encoded words cannot carry an address, and GMime
// writes most of these as address lists anyway.
bool HoldsAddresses(std::string_view header_name) {
    for (std::string_view name :
         {"sender", "disposition-notification-to", "return-receipt-to", "resent-from",
          "resent-sender", "resent-to", "resent-cc", "resent-bcc", "resent-reply-to"}) {
        if (EqualsIgnoreCase(header_name, name)) return true;
    }
    return false;
}

void SetContent(GMimePart* part, const std::string& bytes) {
    // The wrapper holds the bytes with the default encoding, meaning not yet encoded. The part's
    // content encoding, set by the callers afterwards, decides how they are written.
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    GPtr<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
}

GPtr<GMimePart> TextPart(const char* subtype, const std::string& text, const std::string& charset) {
    GPtr<GMimePart> part(g_mime_part_new_with_type("text", subtype));
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part.get()), "charset", charset.c_str());
    SetContent(part.get(), text);
    // This call comes after SetContent because GMime chooses the encoding by inspecting the
    // content just stored.
    g_mime_part_set_content_encoding(part.get(), g_mime_part_get_best_content_encoding(
                                                     part.get(), GMIME_ENCODING_CONSTRAINT_7BIT));
    return part;
}

GPtr<GMimePart> DataPart(const BodyPart& body_part, bool attachment) {
    const std::string& type = body_part.ContentType();
    std::size_t slash = type.find('/');
    // A type without a slash, even one such as "image", becomes application/octet-stream.
    // "image/png" splits into "image" and "png".
    std::string major = slash == std::string::npos ? "application" : type.substr(0, slash);
    std::string minor = slash == std::string::npos ? "octet-stream" : type.substr(slash + 1);
    GPtr<GMimePart> part(g_mime_part_new_with_type(major.c_str(), minor.c_str()));
    SetContent(part.get(), body_part.Content());
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    // Related parts pass attachment=false, so they never get a file name, only a Content-ID when
    // one is set.
    if (attachment && !body_part.FileName().empty()) {
        g_mime_part_set_filename(part.get(), Utf8Header(body_part.FileName()).c_str());
    }
    std::string content_id = body_part.ContentId();
    if (!content_id.empty()) {
        std::string value = EncodeContentId(Utf8Header(content_id));
        // Brackets are added unless the value already both starts with '<' and ends with '>'. For
        // example, "logo" becomes "<logo>", while "<logo>" stays as it is.
        if (value.front() != '<' || value.back() != '>') value = "<" + value + ">";
        g_mime_object_set_header(GMIME_OBJECT(part.get()), "Content-ID", value.c_str(), nullptr);
    }
    return part;
}

// GMime writes an address header that names no address ("Sender: ", "Resent-To: (none)") without
// its line end, which joins the next header to it: such a header is left out, as an empty address
// text leaves out its header.
void DropUnterminatedHeaders(GMimeObject* object) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    // The loop walks from the last header down, so each removal leaves the indexes still to be
    // visited unchanged. A null or empty raw value counts as unterminated.
    for (int i = g_mime_header_list_get_count(headers); i-- > 0;) {
        const char* raw = g_mime_header_get_raw_value(g_mime_header_list_get_header_at(headers, i));
        std::size_t length = raw != nullptr ? std::strlen(raw) : 0;
        if (length == 0 || raw[length - 1] != '\n') g_mime_header_list_remove_at(headers, i);
    }
}

// Boundaries are the stem, a dot and a per-maker count starting at 1, in the order Make is called.
// For HTML with related parts and attachments, alternative gets .1, related .2 and mixed .3. The
// stem is held by reference, so the string passed in must outlive the maker.
class MultipartMaker {
public:
    explicit MultipartMaker(const std::string& stem) : stem_(stem) {}
    GPtr<GMimeMultipart> Make(const char* subtype) {
        GPtr<GMimeMultipart> multipart(g_mime_multipart_new_with_subtype(subtype));
        std::string boundary = stem_ + "." + std::to_string(++count_);
        g_mime_multipart_set_boundary(multipart.get(), boundary.c_str());
        return multipart;
    }

private:
    const std::string& stem_;
    int count_ = 0;
};

// The multipart keeps its own reference to the object, so callers let their GPtr drop theirs right
// after.
void Add(GMimeMultipart* multipart, void* object) {
    g_mime_multipart_add(multipart, GMIME_OBJECT(object));
}

// The body without attachments, as the layout in the header says.
GPtr<GMimeObject> BuildBody(const Message& message, MultipartMaker& multiparts) {
    const std::string ansi_charset = platform::AnsiCharsetName();
    const auto& related = message.RelatedParts();
    // The root goes first in a multipart/related whose type parameter names the root's type,
    // followed by each related part. With no related parts, the root is returned alone, its
    // ownership moved out of the GPtr.
    auto with_related = [&](GPtr<GMimePart> root, const char* root_type) -> GPtr<GMimeObject> {
        if (related.empty()) return GPtr<GMimeObject>(GMIME_OBJECT(root.release()));
        GPtr<GMimeMultipart> group = multiparts.Make("related");
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(group.get()), "type", root_type);
        Add(group.get(), root.get());
        for (const auto& part : related) Add(group.get(), DataPart(*part, false).get());
        return GPtr<GMimeObject>(GMIME_OBJECT(group.release()));
    };

    if (message.HTMLBody().empty()) {
        return with_related(TextPart("plain", NormalizeLineEnds(message.TextBody()), ansi_charset),
                            "text/plain");
    }
    // With HTML and no text body, the plain alternative is derived from the HTML after conversion
    // to UTF-8, so it is labelled utf-8. A text body that is given keeps the ANSI charset.
    GPtr<GMimePart> plain =
        message.TextBody().empty()
            ? TextPart("plain", HtmlToText(platform::AnsiToUtf8String(message.HTMLBody())), "utf-8")
            : TextPart("plain", NormalizeLineEnds(message.TextBody()), ansi_charset);
    GPtr<GMimeMultipart> alternative = multiparts.Make("alternative");
    // The plain part goes first and the HTML last, since MIME readers prefer the last alternative
    // they can show.
    Add(alternative.get(), plain.get());
    GPtr<GMimeObject> html = with_related(
        TextPart("html", NormalizeLineEnds(message.HTMLBody()), ansi_charset), "text/html");
    Add(alternative.get(), html.get());
    return GPtr<GMimeObject>(GMIME_OBJECT(alternative.release()));
}

}  // namespace

// The Message-ID takes the form of 20 random characters, a dot, the seconds since the epoch, '@'
// and the sender's domain.
CompositionStamp NewCompositionStamp(const std::string& from_address) {
    CompositionStamp stamp;
    stamp.date = FormatDate(std::time(nullptr));
    stamp.message_id = RandomText(20) + "." + std::to_string(std::time(nullptr)) + "@" +
                       MessageIdDomain(from_address);
    stamp.boundary_stem = "=_" + RandomText(24);
    return stamp;
}

Status ComposeMime(const Message& message, const CompositionStamp& stamp, std::string& out) {
    EnsureGMimeReady();
    GPtr<GMimeMessage> mime(g_mime_message_new(TRUE));
    GMimeObject* object = GMIME_OBJECT(mime.get());

    // From, Reply-To, To and CC are added in this order. A parse failure in any of them ends
    // composition with that status before anything else is added.
    const std::pair<const std::string*, GMimeAddressType> address_headers[] = {
        {&message.From(), GMIME_ADDRESS_TYPE_FROM},
        {&message.ReplyTo(), GMIME_ADDRESS_TYPE_REPLY_TO},
        {&message.To(), GMIME_ADDRESS_TYPE_TO},
        {&message.CC(), GMIME_ADDRESS_TYPE_CC},
    };
    for (const auto& [text, type] : address_headers) {
        ParsedAddresses parsed = ParseAddressText(*text);
        if (!parsed.status) return parsed.status;
        // Appending even an empty list writes the header, and an empty address header is malformed.
        if (internet_address_list_length(parsed.list.get()) == 0) continue;
        internet_address_list_append(g_mime_message_get_addresses(mime.get(), type),
                                     parsed.list.get());
    }
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    if (!message.Subject().empty()) {
        std::string subject = UnstructuredHeader(message.Subject());
        g_mime_message_set_subject(mime.get(), subject.c_str(), nullptr);
        SetUnstructuredValue(g_mime_header_list_get_header(headers, "Subject"), subject);
    }
    // The date and Message-ID come from the stamp, not the clock, so every composition of the
    // message repeats them.
    g_mime_object_set_header(object, "Date", stamp.date.c_str(), nullptr);
    g_mime_message_set_message_id(mime.get(), stamp.message_id.c_str());

    // Only fields that HeaderForField maps to a header are written. The header just appended is
    // the last in the list, which is how its index is found for SetUnstructuredValue.
    for (const auto& [field, value] : message.GetFields().Items()) {
        std::optional<HeaderField> header = HeaderForField(field, value);
        if (!header) continue;
        std::string text = UnstructuredHeader(header->value);
        g_mime_object_append_header(object, header->name.c_str(), text.c_str(), nullptr);
        if (!HoldsAddresses(header->name)) {
            int last = g_mime_header_list_get_count(headers) - 1;
            SetUnstructuredValue(g_mime_header_list_get_header_at(headers, last), text);
        }
    }
    // This header is added only when no field already supplies it. It goes to Reply-To when that
    // is set, else From, and nothing is added when both are empty.
    if (message.MDNRequested() &&
        message.GetFields().Item(cdoDispositionNotificationTo) == nullptr) {
        const std::string& to = message.ReplyTo().empty() ? message.From() : message.ReplyTo();
        if (!to.empty()) {
            g_mime_object_append_header(object, "Disposition-Notification-To",
                                        Utf8Header(to).c_str(), nullptr);
        }
    }

    // This runs after every header, including the field headers and the receipt header, has been
    // added, so the check covers all of them.
    DropUnterminatedHeaders(object);

    MultipartMaker multiparts(stamp.boundary_stem);
    GPtr<GMimeObject> body = BuildBody(message, multiparts);
    // Attachments wrap the whole body as the first part of a multipart/mixed. The body GPtr is
    // then repointed at the container, whose reference keeps the old body alive.
    if (!message.Attachments().empty()) {
        GPtr<GMimeMultipart> mixed = multiparts.Make("mixed");
        Add(mixed.get(), body.get());
        for (const auto& attachment : message.Attachments()) {
            Add(mixed.get(), DataPart(*attachment, true).get());
        }
        body.reset(GMIME_OBJECT(mixed.release()));
    }
    g_mime_message_set_mime_part(mime.get(), body.get());

    std::unique_ptr<GMimeFormatOptions, FormatOptionsFree> options(
        g_mime_format_options_clone(nullptr));
    g_mime_format_options_set_newline_format(options.get(), GMIME_NEWLINE_FORMAT_DOS);
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(object, options.get(), stream.get()) < 0) {
        return Status::Failure("The message could not be composed");
    }
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    out.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    // Output that GMime wrote without error can still break the line rules, so the failure names
    // the rule. out holds the bytes in either case.
    if (std::string fault = CheckMessageLines(out); !fault.empty()) {
        return Status::Failure("The message could not be composed: " + fault);
    }
    return {};
}

// A line's length counts the bytes before its CR LF, so 998 passes and 999 fails. The last line,
// with no CR LF after it, is measured after the loop.
std::string CheckMessageLines(const std::string& bytes) {
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') return "a CR without LF";
            if (i - line_start > 998) return "a line longer than 998 bytes";
            ++i;
            line_start = i + 1;
        } else if (c == '\n') {
            return "an LF without CR";
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            return "a byte outside 7-bit ASCII";
        }
    }
    if (bytes.size() - line_start > 998) return "a line longer than 998 bytes";
    return {};
}

}  // namespace messaging
