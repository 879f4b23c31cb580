// The mailbox family's exports (kestrom.h): the POP3 session, message loading and the header
// getters, over the library's one session and loaded message.
#include "mail/export_guard.h"
#include "mail/kestrom.h"
#include "mail/mailbox/header_fields.h"
#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/mailbox_state.h"
#include "mail/mailbox/pop3_client.h"
#include "mail/state/shared_state.h"
#include "mail/text_results.h"
#include "platform/network.h"

namespace {

using namespace kestrom;

// The five settings are copied under SharedStateLock in the field order of Pop3StoredAccount:
// server, user, password, then the SMTP user and password. They are read anew on every connect.
Pop3StoredAccount StoredAccount() {
    SharedStateLock lock;
    const MailSettings& settings = lock.Settings();
    return {settings.POP3Server, settings.POP3User, settings.POP3Password, settings.UserId,
            settings.Password};
}

// The getters' texts: 260 bytes each, at most 259 characters up to a zero byte.
const char* HeaderField(ResultText<260>& text, std::string_view prefix) {
    // The buffer is emptied first, so after a missing field it no longer holds the previous
    // message's value.
    text.Set({});
    const auto value = FindHeaderValue(TheLoadedMessage().header_lines, prefix);
    if (!value) return nullptr;
    const char* copied = text.Set(DecodeHeaderValue(*value));
    // A value that decodes to nothing gives nullptr too, as a missing field does.
    return copied[0] != '\0' ? copied : nullptr;
}

// Each getter has its own buffer, so a pointer from one getter stays unchanged when another getter
// runs.
ResultText<260> date_text, from_text, subject_text, return_path_text, message_id_text;

}  // namespace

KS_EXPORT int32_t KSPOP3CONNECT(const char* server, const char* user, const char* password) {
    return NoThrow<int32_t>(-1, [&] {
        const auto login =
            ChoosePop3Login(TextArg(server), TextArg(user), TextArg(password), StoredAccount());
        // Pop3Connect returns -1 for a missing login before it calls this check, so the network is
        // asked only when server, user and password are all known.
        return Pop3Connect(ThePop3Session(), login, [] { return platform::NetworkIsAlive(); });
    });
}

KS_EXPORT int32_t KSPOP3DISCONNECT(void) {
    return NoThrow<int32_t>(-2, [] { return Pop3Disconnect(ThePop3Session()); });
}

KS_EXPORT int32_t KSPOP3DELETE(int32_t number) {
    return NoThrow<int32_t>(-2, [&] { return Pop3Delete(ThePop3Session(), number); });
}

KS_EXPORT int32_t KSPOP3COUNT(void) {
    return NoThrow<int32_t>(-1, [] { return Pop3Count(ThePop3Session()); });
}

KS_EXPORT int32_t KSPOP3SIZE(int32_t number) {
    return NoThrow<int32_t>(-2, [&] { return Pop3Size(ThePop3Session(), number); });
}

// Pop3LoadHeader empties header_lines before anything else, so a failed load leaves no earlier
// header for the getters.
KS_EXPORT int32_t KSPOP3LOADHEADER(int32_t number) {
    return NoThrow<int32_t>(
        -3, [&] { return Pop3LoadHeader(ThePop3Session(), TheLoadedMessage(), number); });
}

// The header getters read header_lines, not the message lines this load fills.
KS_EXPORT int32_t KSPOP3LOADEMAIL(int32_t number) {
    return NoThrow<int32_t>(
        -4, [&] { return Pop3LoadEmail(ThePop3Session(), TheLoadedMessage(), number); });
}

KS_EXPORT const char* KSPOP3GETDATE(void) {
    return NoThrow<const char*>(nullptr, [] { return HeaderField(date_text, "date:"); });
}

KS_EXPORT const char* KSPOP3GETFROM(void) {
    return NoThrow<const char*>(nullptr, [] { return HeaderField(from_text, "from:"); });
}

KS_EXPORT const char* KSPOP3GETSUBJECT(void) {
    return NoThrow<const char*>(nullptr, [] { return HeaderField(subject_text, "subject:"); });
}

KS_EXPORT const char* KSPOP3GETRETURNPATH(void) {
    return NoThrow<const char*>(nullptr,
                                [] { return HeaderField(return_path_text, "return-path:"); });
}

KS_EXPORT const char* KSPOP3GETMESSAGEID(void) {
    return NoThrow<const char*>(nullptr,
                                [] { return HeaderField(message_id_text, "message-id:"); });
}
