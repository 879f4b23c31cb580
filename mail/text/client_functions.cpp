// KSMAILTO, KSMAILCLIENT and KSVIEWMAIL: handing work to the user's own programs. They use no
// setting, touch no shared state and take no lock; the one state is KSMAILCLIENT's result text.
#include <string>
#include <string_view>

#include "mail/export_guard.h"
#include "mail/kestrom.h"
#include "mail/text_results.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace {

using kestrom::NoThrow;
using kestrom::TextArg;

constexpr size_t kMailToLimit = 32768;
constexpr size_t kViewPathLimit = 259;
constexpr char kMailClientKey[] = "SOFTWARE\\Clients\\Mail";
// The shell's "file not found": what a call that could not even be made returns.
constexpr int32_t kShellFailed = 2;

// The default mail program's name: its first 259 characters.
kestrom::ResultText<260> mail_client_result;

// The system's version code as the library's callers know it: 600 and above for an NT system of
// version 6 or later. This platform counts as one, so the current user's key is read.
int32_t WindowsVersion() {
    return 600;
}

std::string MailToText(std::string_view to, std::string_view cc, std::string_view bcc,
                       std::string_view subject, std::string_view body) {
    // The values go in as they are: the mail program gets exactly what the caller wrote.
    std::string text;
    text.reserve(7 + to.size() + 4 + cc.size() + 5 + bcc.size() + 9 + subject.size() + 6 +
                 body.size());
    text.append("mailto:").append(to);
    text.append("?cc=").append(cc);
    text.append("&bcc=").append(bcc);
    text.append("&Subject=").append(subject);
    text.append("&Body=").append(body);
    if (text.size() > kMailToLimit) text.resize(kMailToLimit);
    return text;
}

const char* MailClient() {
    const auto root = WindowsVersion() >= 600 ? platform::registry::Root::CurrentUser
                                              : platform::registry::Root::LocalMachine;
    const platform::registry::KeyPtr key = platform::registry::CreateKey(root, kMailClientKey);
    if (!key) return nullptr;
    char data[260];
    uint32_t size = sizeof data;
    if (key->QueryValue("", nullptr, data, &size) != platform::registry::ERROR_SUCCESS)
        return nullptr;
    return mail_client_result.Set(std::string_view(data, size));
}

}  // namespace

KS_EXPORT int32_t KSMAILTO(const char* to, const char* cc, const char* bcc, const char* subject,
                           const char* body) {
    return NoThrow<int32_t>(kShellFailed, [&] {
        return platform::ShellOpen(
            MailToText(TextArg(to), TextArg(cc), TextArg(bcc), TextArg(subject), TextArg(body)));
    });
}

KS_EXPORT const char* KSMAILCLIENT(void) {
    return NoThrow<const char*>(nullptr, MailClient);
}

KS_EXPORT int32_t KSVIEWMAIL(const char* file) {
    return NoThrow<int32_t>(0, [&] {
        std::string_view path = TextArg(file);
        if (path.size() > kViewPathLimit) path = path.substr(0, kViewPathLimit);
        return platform::ShellOpen(std::string(path)) > 32 ? 1 : 0;
    });
}
