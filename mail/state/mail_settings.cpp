#include "mail/state/mail_settings.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/registry.h"

namespace kestrom {
namespace {

namespace reg = platform::registry;

// RegReadSetting's buffer: 259 characters and the terminating zero.
constexpr uint32_t kReadBufferSize = 260;

// Opened anew for every value, created when missing, so the first read of a user creates it.
reg::KeyPtr OpenSettingsKey() {
    return reg::CreateKey(reg::Root::CurrentUser, kSettingsKeyPath);
}

bool IsLeadingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Each field of the record with its value name and its setting group (the fields that one setter
// sets together), in the order of loading and saving.
struct Field {
    const char* name;
    int group;
    std::string MailSettings::*text = nullptr;
    int32_t MailSettings::*number = nullptr;
};

const Field kStoredFields[] = {
    {"RemoteServer", 0, &MailSettings::RemoteServer},
    {"RemotePort", 0, nullptr, &MailSettings::RemotePort},
    {"UserId", 1, &MailSettings::UserId},
    {"Password", 1, &MailSettings::Password},
    {"SecType", 1, nullptr, &MailSettings::SecType},
    {"SSL", 1, nullptr, &MailSettings::SSL},
    {"ProxyName", 2, &MailSettings::ProxyName},
    {"ProxyPort", 2, nullptr, &MailSettings::ProxyPort},
    {"MailErrorDisplay", 3, nullptr, &MailSettings::MailErrorDisplay},
    {"SentLogFile", 4, &MailSettings::SentLogFile},
    {"From", 5, &MailSettings::From},
    {"ReplyTo", 5, &MailSettings::ReplyTo},
    {"EmailFolder", 6, &MailSettings::EmailFolder},
    {"POP3Server", 7, &MailSettings::POP3Server},
    {"POP3User", 8, &MailSettings::POP3User},
    {"POP3Password", 9, &MailSettings::POP3Password},
    {"POP3Folder", 10, &MailSettings::POP3Folder},
    {"CodePage", 11, &MailSettings::CodePage},
};
constexpr int kGroupCount = 12;
static_assert(std::size(kStoredFields) == kStoredFieldCount);

// The text the save writes for a field.
std::string StoredForm(const Field& field, const MailSettings& settings) {
    if (field.number) return FormatStoredNumber(settings.*field.number);
    return std::string(std::string_view(settings.*field.text).substr(0, kMaxStoredTextLength));
}

bool SameValue(const Field& field, const MailSettings& a, const MailSettings& b) {
    return field.number ? a.*field.number == b.*field.number : a.*field.text == b.*field.text;
}

// The port that the send worker puts in for a port of 0 (25 for the server, 80 for the proxy): it
// means what the 0 meant, so it is stored like a value in another form (only while the store
// still holds what was loaded), never as this process's own change.
bool FilledInPort(const Field& field, const MailSettings& now, const MailSettings& loaded) {
    if (field.number == &MailSettings::RemotePort)
        return loaded.RemotePort == 0 && now.RemotePort == 25;
    if (field.number == &MailSettings::ProxyPort)
        return loaded.ProxyPort == 0 && now.ProxyPort == 80;
    return false;
}

}  // namespace

namespace {

// One value of an open settings key, as RegReadSetting describes it.
std::string ReadSettingFrom(const reg::Key& key, std::string_view name) {
    if (name.empty()) return std::string();
    char buffer[kReadBufferSize] = {};
    uint32_t size = kReadBufferSize;
    if (key.QueryValue(name, nullptr, buffer, &size) != reg::ERROR_SUCCESS) return std::string();
    const size_t length = std::min<size_t>(size, kReadBufferSize);
    const void* zero = std::memchr(buffer, 0, length);
    // 260 bytes without a zero among them are a text of 260 characters: too long to be read.
    if (!zero) return length < kReadBufferSize ? std::string(buffer, length) : std::string();
    return std::string(buffer, static_cast<const char*>(zero) - buffer);
}

// Sets or deletes one value of an open settings key, as RegWriteSetting describes it.
void WriteSettingTo(reg::Key& key, std::string_view name, std::string_view text) {
    if (name.empty()) return;
    if (text.empty()) {
        key.DeleteValue(name);
        return;
    }
    std::string data(text);
    key.SetValue(name, reg::REG_SZ, data.c_str(), static_cast<uint32_t>(data.size() + 1));
}

}  // namespace

std::string RegReadSetting(std::string_view name) {
    if (name.empty()) return std::string();
    const reg::KeyPtr key = OpenSettingsKey();
    return key ? ReadSettingFrom(*key, name) : std::string();
}

void RegWriteSetting(std::string_view name, std::string_view text) {
    if (name.empty()) return;
    const reg::KeyPtr key = OpenSettingsKey();
    if (key) WriteSettingTo(*key, name, text);
}

std::string FormatStoredNumber(int32_t number) {
    const std::string digits = std::to_string(number);
    return number < 0 ? digits : " " + digits;
}

int32_t ParseStoredNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsLeadingSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const size_t int_start = i;
    int64_t whole = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // Saturate instead of overflowing; the result is clamped to 32 bits below anyway.
        if (whole <= INT64_MAX / 100) whole = whole * 10 + (text[i] - '0');
    }
    const bool has_int = i > int_start;
    // The fraction decides the rounding: above a half rounds up, an exact half to the even
    // neighbour.
    int round_up = 0;
    bool has_fraction = false;
    if (i < text.size() && text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1])) {
        has_fraction = true;
        ++i;
        const char first = text[i++];
        bool rest_non_zero = false;
        for (; i < text.size() && IsDigit(text[i]); ++i) rest_non_zero |= text[i] != '0';
        if (first > '5' || (first == '5' && rest_non_zero)) {
            round_up = 1;
        } else if (first == '5') {
            round_up = (whole % 2 == 1) ? 1 : 0;
        }
    }
    if (!has_int && !has_fraction) return 0;
    int64_t value = whole + round_up;
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void LoadSettings(MailSettings& settings, SettingsAsLoaded& as_loaded) {
    // Read as one unit: a program saving its settings meanwhile is seen whole or not at all.
    const reg::KeyPtr key = OpenSettingsKey();
    if (key) key->Lock(reg::KeyLockKind::Shared);
    for (size_t i = 0; i < kStoredFieldCount; ++i) {
        const Field& field = kStoredFields[i];
        const std::string text = key ? ReadSettingFrom(*key, field.name) : std::string();
        as_loaded.texts[i] = text;
        if (field.text) {
            settings.*field.text = text;
        } else {
            settings.*field.number = ParseStoredNumber(text);
        }
    }
    if (settings.CodePage.empty()) settings.CodePage = kDefaultCodePage;
    as_loaded.values = settings;
    if (reg::StoreFolder().empty()) {
        std::fputs(
            "Kestrom: this account has no home folder; the mail settings are kept in memory only "
            "and are not stored\n",
            stderr);
    }
}

void SaveSettings(MailSettings& settings, const SettingsAsLoaded& as_loaded) {
    if (settings.CodePage.empty()) settings.CodePage = kDefaultCodePage;
    // What this process changed, by group; and the values whose stored text is not the form the
    // save writes, though this process left them as they were.
    std::array<bool, kGroupCount> changed{};
    for (const Field& field : kStoredFields) {
        if (!SameValue(field, settings, as_loaded.values) &&
            !FilledInPort(field, settings, as_loaded.values))
            changed[field.group] = true;
    }
    std::array<bool, kStoredFieldCount> write{}, normalize{};
    bool anything = false;
    for (size_t i = 0; i < kStoredFieldCount; ++i) {
        const Field& field = kStoredFields[i];
        write[i] = changed[field.group];
        normalize[i] = !write[i] && StoredForm(field, settings) != as_loaded.texts[i];
        anything = anything || write[i] || normalize[i];
    }
    if (!anything) return;

    // Written under the key's exclusive lock: a program loading meanwhile sees all of these
    // changes or none, and two programs storing at once take turns.
    const reg::KeyPtr key = OpenSettingsKey();
    if (!key) return;
    key->Lock(reg::KeyLockKind::Exclusive);
    for (size_t i = 0; i < kStoredFieldCount; ++i) {
        const Field& field = kStoredFields[i];
        // Another program's newer value is never replaced by the form of an old one.
        if (normalize[i] && ReadSettingFrom(*key, field.name) != as_loaded.texts[i]) continue;
        if (write[i] || normalize[i]) WriteSettingTo(*key, field.name, StoredForm(field, settings));
    }
}

}  // namespace kestrom
