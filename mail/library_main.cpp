#include "mail/library_main.h"

#include "mail/export_guard.h"
#include "mail/mailbox/mailbox_state.h"
#include "mail/state/mail_settings.h"
#include "mail/state/shared_state.h"

namespace kestrom {

namespace {

// The stored settings as this process loaded them: the unload stores only what differs. Made at
// the attach (which may run before this file's globals are constructed) and freed at the detach.
SettingsAsLoaded* settings_as_loaded = nullptr;

void ProcessAttach() {
    // Runs before any other thread can enter the library; the lock is taken all the same so the
    // record is only ever touched under it. The fresh record has every run-time field zero.
    MailSettings loaded;
    settings_as_loaded = new SettingsAsLoaded;
    LoadSettings(loaded, *settings_as_loaded);
    {
        SharedStateLock lock;
        lock.Settings() = std::move(loaded);
    }
    ResetSharedState();
    ResetLoadedMessageAtAttach();
}

void ProcessDetach() {
    MailSettings copy;
    {
        SharedStateLock lock;
        if (lock.Settings().CodePage.empty()) lock.Settings().CodePage = kDefaultCodePage;
        copy = lock.Settings();
    }
    if (settings_as_loaded) SaveSettings(copy, *settings_as_loaded);
    delete settings_as_loaded;
    settings_as_loaded = nullptr;
    ClosePop3SessionAtDetach();
    ReleaseMailboxStateAtDetach();
    ReleaseSharedStateAtUnload();
}

}  // namespace

int32_t LibraryMain(void* /*instance*/, uint32_t reason, void* /*reserved*/) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        NoThrowVoid(ProcessAttach);
        break;
    case DLL_PROCESS_DETACH:
        NoThrowVoid(ProcessDetach);
        break;
    default:
        break;
    }
    return 1;
}

namespace {

__attribute__((constructor)) void KestromLoaded() {
    LibraryMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void KestromUnloaded() {
    LibraryMain(nullptr, DLL_PROCESS_DETACH, nullptr);
}

}  // namespace

}  // namespace kestrom
