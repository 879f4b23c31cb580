// The loaded message's exports (kestrom.h): body texts, attachments and message files, over the
// library's one loaded message. They never touch the POP3 session.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "mail/export_guard.h"
#include "mail/kestrom.h"
#include "mail/mailbox/attachments.h"
#include "mail/mailbox/body_text.h"
#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/mailbox_state.h"
#include "mail/mailbox/message_file.h"
#include "mail/state/shared_state.h"
#include "mail/text_results.h"

namespace {

using namespace kestrom;

// The getters' result buffers: 32768 bytes each, at most 32767 characters.
ResultText<kBodyTextLimit + 1> plain_text, html_text;
// KSPOP3ATTACHMENTNAME's name: at most 259 characters.
ResultText<260> attachment_name;

// The text is rebuilt from the loaded message's lines and part starts on every call. Each getter
// has its own buffer, so fetching the HTML text leaves the plain text's buffer as it was.
const char* BodyTextResult(ResultText<kBodyTextLimit + 1>& result, BodyKind kind) {
    return result.SetFrom([kind] {
        const LoadedMessage& message = TheLoadedMessage();
        return BodyText(message.message_lines, message.part_starts, kind);
    });
}

int32_t HasBody(BodyKind kind) {
    const LoadedMessage& message = TheLoadedMessage();
    return HasBodyText(message.message_lines, message.part_starts, kind) ? 1 : 0;
}

// The folder is copied out while SharedStateLock is held. The returned string is built before the
// lock's destructor runs, so Save calls SaveAttachments with the lock already released.
std::string Pop3Folder() {
    SharedStateLock lock;
    return lock.Settings().POP3Folder;
}

// only_name is the one name KSPOP3SAVEATTACHMENT passes, or std::nullopt from
// KSPOP3SAVEATTACHMENTS. The folder is the POP3Folder setting at the time of the call.
int32_t Save(const std::optional<std::string_view>& only_name) {
    const LoadedMessage& message = TheLoadedMessage();
    return SaveAttachments(message.message_lines, message.part_starts, Pop3Folder(), only_name);
}

}  // namespace

KS_EXPORT int32_t KSPOP3HAVEPLAINTEXT(void) {
    return NoThrow<int32_t>(0, [] { return HasBody(BodyKind::PlainText); });
}

KS_EXPORT int32_t KSPOP3HAVEHTMLTEXT(void) {
    return NoThrow<int32_t>(0, [] { return HasBody(BodyKind::Html); });
}

KS_EXPORT const char* KSPOP3GETPLAINTEXT(void) {
    return BodyTextResult(plain_text, BodyKind::PlainText);
}

KS_EXPORT const char* KSPOP3GETHTMLTEXT(void) {
    return BodyTextResult(html_text, BodyKind::Html);
}

KS_EXPORT int32_t KSPOP3HAVEATTACHMENTS(void) {
    return NoThrow<int32_t>(0, [] {
        LoadedMessage& message = TheLoadedMessage();
        // The list is emptied and rebuilt on every call, so it holds only the current message's
        // names. KSPOP3ATTACHMENTNAME reads this list and sees nothing new until this runs again.
        message.attachment_names.Clear();
        for (const std::string& name : AttachmentNames(message.message_lines, message.part_starts))
            message.attachment_names.Append(name);
        return message.attachment_names.Count();
    });
}

KS_EXPORT const char* KSPOP3ATTACHMENTNAME(int32_t number) {
    return NoThrow<const char*>(nullptr, [number]() -> const char* {
        const LineStore& names = TheLoadedMessage().attachment_names;
        // Numbers count from 1: with three names, 1 to 3 give a name and 0 or 4 give nullptr.
        if (number < 1 || number > names.Count()) return nullptr;
        return attachment_name.Set(names.Line(number));
    });
}

KS_EXPORT int32_t KSPOP3SAVEATTACHMENT(const char* name) {
    // The count is a 16-bit number: it stays at 32767 rather than turning negative.
    return NoThrow<int32_t>(
        0, [name] { return std::min<int32_t>(Save(std::string_view(TextArg(name))), INT16_MAX); });
}

KS_EXPORT int32_t KSPOP3SAVEATTACHMENTS(void) {
    return NoThrow<int32_t>(0, [] { return Save(std::nullopt); });
}

KS_EXPORT int32_t KSMAILEXPORT(const char* path) {
    return NoThrow<int32_t>(-2, [path] {
        // Only message_lines reach the file; header_lines, which KSPOP3LOADHEADER fills, are not
        // written.
        return ExportMessage(TheLoadedMessage().message_lines, std::string(TextArg(path)));
    });
}

// Only header_lines change, so the header getters see the file while the body and attachment
// functions still work on the earlier message lines.
KS_EXPORT int32_t KSMAILIMPORTHEADER(const char* path) {
    return NoThrow<int32_t>(
        -2, [path] { return ImportMessageHeader(std::string(TextArg(path)), TheLoadedMessage()); });
}

// ImportMessage empties the attachment names, so KSPOP3HAVEATTACHMENTS must run again before
// KSPOP3ATTACHMENTNAME gives a name.
KS_EXPORT int32_t KSMAILIMPORT(const char* path) {
    return NoThrow<int32_t>(
        -2, [path] { return ImportMessage(std::string(TextArg(path)), TheLoadedMessage()); });
}
