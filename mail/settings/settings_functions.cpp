// The settings family: setters and getters of MailSettings in memory, the two message-box
// switches, the one-shot flags of the next mails and the name of the next saved copy. Each
// function reads or writes its fields in one step under LibraryLock; nothing here touches the
// registry (the stored fields are written at unload).
#include <string>

#include "mail/export_guard.h"
#include "mail/kestrom.h"
#include "mail/settings/folder_tree.h"
#include "mail/state/shared_state.h"
#include "mail/text/address_pattern.h"
#include "mail/text_results.h"

namespace {

using kestrom::CopyToCallerBuffer;
using kestrom::MailSettings;
using kestrom::NoThrow;
using kestrom::SharedStateLock;
using kestrom::TextArg;

// These are the buffer sizes passed to CopyToCallerBuffer for the getters' caller buffers: 128 for
// servers, proxies and addresses, 64 for account and password, and 256 for the log and save-folder
// paths.
constexpr size_t kServerCapacity = 128;
constexpr size_t kAccountCapacity = 64;
constexpr size_t kAddressCapacity = 128;
constexpr size_t kPathCapacity = 256;

void SetNumber(int32_t* out, int32_t value) {
    // A null pointer is not an error: that value is simply not reported.
    if (out) *out = value;
}

// Sets one text field under the lock; returns `result`, or `not_done` when the copy could not be
// made.
int32_t SetText(std::string MailSettings::*field, const char* text, int32_t result,
                int32_t not_done = 0) {
    // The text is copied before the lock is taken, so the locked step only moves it into place.
    return NoThrow<int32_t>(not_done, [&] {
        std::string value(TextArg(text));
        SharedStateLock lock;
        lock.Settings().*field = std::move(value);
        return result;
    });
}

// Copies one text field into a library-owned result, cut to its first 127 or 259 characters.
template <size_t N>
const char* GetText(std::string MailSettings::*field, kestrom::ResultText<N>& result) {
    // If an exception occurs, whatever result.text held before is returned.
    return NoThrow<const char*>(result.text, [&] {
        SharedStateLock lock;
        return result.Set(lock.Settings().*field);
    });
}

// Arms one flag of the next mails.
int32_t Arm(int32_t MailSettings::*flag) {
    SharedStateLock lock;
    // The flag is set to 1 whatever it held, so arming twice is the same as arming once.
    lock.Settings().*flag = 1;
    return 1;
}

// Each text getter returns text held in its own buffer here, and all callers share that buffer. So
// a later call to the same getter replaces what an earlier returned pointer shows.
kestrom::ResultText<128> code_page_result;
kestrom::ResultText<260> pop3_server_result;
kestrom::ResultText<260> pop3_user_result;
kestrom::ResultText<260> pop3_password_result;
kestrom::ResultText<260> pop3_folder_result;

}  // namespace

KS_EXPORT int32_t KSSETMAILSERVER(const char* server, int32_t port) {
    // Server and port are set in one locked step, so a reader never sees a new server with the old
    // port.
    return NoThrow<int32_t>(0, [&] {
        std::string value(TextArg(server));
        SharedStateLock lock;
        lock.Settings().RemoteServer = std::move(value);
        lock.Settings().RemotePort = port;
        return 1;
    });
}

KS_EXPORT int32_t KSGETMAILSERVER(char* server, int32_t* port) {
    // Both values are copied under one lock, so the pair always matches.
    SharedStateLock lock;
    CopyToCallerBuffer(server, kServerCapacity, lock.Settings().RemoteServer);
    SetNumber(port, lock.Settings().RemotePort);
    return 1;
}

KS_EXPORT int32_t KSSETMAILSECURITY(const char* account, const char* password, int32_t auth_type,
                                    int32_t ssl) {
    // auth_type and ssl are stored as given, with no range check.
    return NoThrow<int32_t>(0, [&] {
        std::string account_value(TextArg(account));
        std::string password_value(TextArg(password));
        SharedStateLock lock;
        MailSettings& settings = lock.Settings();
        settings.UserId = std::move(account_value);
        settings.Password = std::move(password_value);
        settings.SecType = auth_type;
        settings.SSL = ssl;
        return 1;
    });
}

KS_EXPORT int32_t KSGETMAILSECURITY(char* account, char* password, int32_t* auth_type,
                                    int32_t* ssl) {
    SharedStateLock lock;
    const MailSettings& settings = lock.Settings();
    CopyToCallerBuffer(account, kAccountCapacity, settings.UserId);
    CopyToCallerBuffer(password, kAccountCapacity, settings.Password);
    SetNumber(auth_type, settings.SecType);
    SetNumber(ssl, settings.SSL);
    return 1;
}

KS_EXPORT int32_t KSSETMAILPROXY(const char* proxy, int32_t port) {
    return NoThrow<int32_t>(0, [&] {
        std::string value(TextArg(proxy));
        SharedStateLock lock;
        lock.Settings().ProxyName = std::move(value);
        lock.Settings().ProxyPort = port;
        return 1;
    });
}

KS_EXPORT int32_t KSGETMAILPROXY(char* proxy, int32_t* port) {
    SharedStateLock lock;
    CopyToCallerBuffer(proxy, kServerCapacity, lock.Settings().ProxyName);
    SetNumber(port, lock.Settings().ProxyPort);
    return 1;
}

KS_EXPORT int32_t KSSETFROMREPLYTO(const char* sender, const char* reply_to) {
    const std::string_view sender_value = TextArg(sender);
    const std::string_view reply_value = TextArg(reply_to);
    // Both values are checked before anything changes: a non-empty value that HoldsMailAddress
    // rejects fails the whole call with 0, leaving From and ReplyTo as they were. An empty value
    // is accepted and clears its field.
    if (!sender_value.empty() && !kestrom::HoldsMailAddress(sender_value)) return 0;
    if (!reply_value.empty() && !kestrom::HoldsMailAddress(reply_value)) return 0;
    return NoThrow<int32_t>(0, [&] {
        std::string from(sender_value);
        std::string reply(reply_value);
        SharedStateLock lock;
        lock.Settings().From = std::move(from);
        lock.Settings().ReplyTo = std::move(reply);
        return 1;
    });
}

KS_EXPORT int32_t KSGETFROMREPLYTO(char* sender, char* reply_to) {
    SharedStateLock lock;
    CopyToCallerBuffer(sender, kAddressCapacity, lock.Settings().From);
    CopyToCallerBuffer(reply_to, kAddressCapacity, lock.Settings().ReplyTo);
    return 1;
}

KS_EXPORT int32_t KSSETMAILLOG(const char* path) {
    // Returns 1 when stored, and 0 only when the copy could not be made.
    return SetText(&MailSettings::SentLogFile, path, 1);
}

KS_EXPORT int32_t KSGETMAILLOG(char* path) {
    SharedStateLock lock;
    CopyToCallerBuffer(path, kPathCapacity, lock.Settings().SentLogFile);
    return 1;
}

KS_EXPORT int32_t KSSETSAVEFOLDER(const char* folder) {
    // The folders are made before the locked step, without the lock.
    kestrom::NoThrowVoid([&] { kestrom::MakeFolderTree(TextArg(folder)); });
    return SetText(&MailSettings::EmailFolder, folder, 1);
}

KS_EXPORT int32_t KSGETSAVEFOLDER(char* folder) {
    SharedStateLock lock;
    CopyToCallerBuffer(folder, kPathCapacity, lock.Settings().EmailFolder);
    return 1;
}

KS_EXPORT int32_t KSSETCODEPAGE(const char* charset) {
    // The charset name is not checked. An empty value stays empty in memory until SaveSettings or
    // LoadSettings puts kDefaultCodePage in its place.
    return SetText(&MailSettings::CodePage, charset, 1);
}

KS_EXPORT const char* KSGETCODEPAGE() {
    return GetText(&MailSettings::CodePage, code_page_result);
}

KS_EXPORT int32_t KSPOP3SETSERVER(const char* server) {
    // The POP3 setters return 0 both when the value is stored and when the copy fails.
    return SetText(&MailSettings::POP3Server, server, 0);
}

KS_EXPORT const char* KSPOP3GETSERVER() {
    return GetText(&MailSettings::POP3Server, pop3_server_result);
}

KS_EXPORT int32_t KSPOP3SETUSER(const char* account) {
    return SetText(&MailSettings::POP3User, account, 0);
}

KS_EXPORT const char* KSPOP3GETUSER() {
    return GetText(&MailSettings::POP3User, pop3_user_result);
}

KS_EXPORT int32_t KSPOP3SETPASSWORD(const char* password) {
    return SetText(&MailSettings::POP3Password, password, 0);
}

KS_EXPORT const char* KSPOP3GETPASSWORD() {
    return GetText(&MailSettings::POP3Password, pop3_password_result);
}

KS_EXPORT int32_t KSPOP3SETFOLDER(const char* folder) {
    return SetText(&MailSettings::POP3Folder, folder, 0);
}

KS_EXPORT const char* KSPOP3GETFOLDER() {
    return GetText(&MailSettings::POP3Folder, pop3_folder_result);
}

KS_EXPORT int32_t KSMAILERRORDISPLAY(int32_t on) {
    SharedStateLock lock;
    // The worker shows the box for any non-zero value, not only 1.
    lock.Settings().MailErrorDisplay = on;
    return 1;
}

KS_EXPORT int32_t KSMAILSUCCESSDISPLAY(int32_t on) {
    SharedStateLock lock;
    lock.Settings().MailSuccessDisplay = on;
    return 1;
}

KS_EXPORT int32_t KSREQUESTRECEIPT() {
    // This only sets the flag; AppendToSendQueue copies it into the next mail queued.
    return Arm(&MailSettings::RequestReceipt);
}

KS_EXPORT int32_t KSHIGHPRIORITY() {
    return Arm(&MailSettings::HighPriority);
}

KS_EXPORT int32_t KSFAILURENOTICE() {
    return Arm(&MailSettings::FailureNotice);
}

KS_EXPORT int32_t KSMAILSAVENAME(const char* name) {
    // A null or empty name returns -1 without taking the lock. Otherwise 0 means stored, and -1
    // means the copy failed.
    if (TextArg(name).empty()) return -1;
    return SetText(&MailSettings::MailSaveName, name, 0, -1);
}

// Both pointers are ignored and nothing is written through them; the result is always 1.
KS_EXPORT int32_t KSSETIMAGESIZE(int32_t* /*width*/, int32_t* /*height*/) {
    return 1;
}
