// MailSettings: the mail library's one settings record, and its registry store.
//
// Eighteen fields persist as REG_SZ values of HKEY_CURRENT_USER "SOFTWARE\Ombrisoft\Kestrom", each
// value named after its field; five run-time fields live only while the library is loaded.
//
// Contract:
//   - The one record lives in the shared state (state/shared_state.h) and is read and written only
//     through a SharedStateLock, so every access is made while holding LibraryLock.
//   - LoadSettings runs once at process attach, before any other thread can enter the library;
//     SaveSettings once at process detach. Both are called by the library entry only.
//   - Registry failures are silent: a value that cannot be read takes its default, a value that
//     cannot be written keeps what the store held.
//   - The eighteen values are loaded as one unit under the key's lock (platform::registry::Key::
//     Lock), so a program that loads while another saves reads one whole set, never a blend.
//   - The unload stores only what this process changed since it loaded the settings, so a program
//     that ends later never puts back old values it merely read over newer ones another program
//     stored meanwhile. A change counts by setting group, the fields one setter sets together
//     (server and port; account, password, type and SSL; proxy and port; sender and reply-to;
//     each other field alone): when one field of a group changed, the whole group is stored, so a
//     group never ends as a blend of two programs' values. The changes are written under the
//     key's exclusive lock, one write per value; when nothing changed, nothing is written (not
//     even the lock is taken).
//   - Besides, a number or the code page whose stored text is not the form the unload writes
//     (a value that is missing, as on first use, or " 25" stored as "25") is written in that form,
//     and so is the port 25 (80 for the proxy) that the send worker put in for a port of 0, but
//     only while the store still holds the text this process loaded.
//   - Without a home folder (no HOME, no home in the password database) there is no store: the
//     settings live in memory only, and LoadSettings says so in one line on standard error.
//   - Texts have no length limit in memory; what passes through the store is at most 259
//     characters (RegReadSetting reads through a 260-byte buffer, SaveSettings cuts).
//   - Numbers are stored as decimal text with one leading blank when zero or positive (" 25") and
//     "-" when negative ("-1"); see FormatStoredNumber and ParseStoredNumber.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrom {

struct MailSettings {
    // Stored fields, in the order in which they are loaded and saved.
    std::string RemoteServer;      // SMTP server
    int32_t RemotePort = 0;        // 0 stands for 25
    std::string UserId;            // SMTP account
    std::string Password;          // SMTP password, plain text
    int32_t SecType = 0;           // 0 anonymous, 1 basic, 2 NTLM
    int32_t SSL = 0;               // non-zero: SSL required
    std::string ProxyName;         // empty: no proxy
    int32_t ProxyPort = 0;         // 0 stands for 80
    int32_t MailErrorDisplay = 0;  // non-zero: failures are shown in message boxes
    std::string SentLogFile;       // empty: no sent log
    std::string From;              // default sender
    std::string ReplyTo;           // empty: each mail's own sender
    std::string EmailFolder;       // folder for saved copies; empty: none
    std::string POP3Server;        // host, optionally ":port"
    std::string POP3User;
    std::string POP3Password;
    std::string POP3Folder;  // attachments are saved here
    std::string CodePage;    // charset of saved copies; "ISO-8859-1" once loaded

    // Run-time fields: zero or empty at every load, never stored.
    int32_t MailSuccessDisplay = 0;  // non-zero: every sent mail is announced in a message box
    int32_t RequestReceipt = 0;      // armed (1): every mail queued now asks for a receipt
    int32_t HighPriority = 0;        // armed (1): every mail queued now is sent with high priority
    int32_t FailureNotice = 0;       // armed (1): the next composed mail asks for failure notice
    std::string MailSaveName;        // name of the next saved copy; empty: a generated name
};

inline constexpr std::string_view kDefaultCodePage = "ISO-8859-1";
inline constexpr std::string_view kSettingsKeyPath = "SOFTWARE\\Ombrisoft\\Kestrom";
// The longest text that passes through the store.
inline constexpr size_t kMaxStoredTextLength = 259;

inline constexpr size_t kStoredFieldCount = 18;

// The stored fields as one process loaded them: the record LoadSettings made and each value's
// text as it was read ("" when missing), in the order of the fields.
struct SettingsAsLoaded {
    MailSettings values;
    std::array<std::string, kStoredFieldCount> texts;
};

// Fills the stored fields of `settings` from the store (run-time fields untouched); an empty
// CodePage becomes "ISO-8859-1". `as_loaded` keeps what was read, for the save.
void LoadSettings(MailSettings& settings, SettingsAsLoaded& as_loaded);
// Stores the groups of `settings` that differ from `as_loaded` (see above), texts cut to 259
// characters, an empty text deleting its value. An empty CodePage is set to "ISO-8859-1" in
// `settings` first.
void SaveSettings(MailSettings& settings, const SettingsAsLoaded& as_loaded);

// One value of the settings key: its data up to the first zero byte, or "" when the key cannot be
// opened, the value is missing or its data does not fit into 260 bytes. An empty name gives "".
[[nodiscard]] std::string RegReadSetting(std::string_view name);
// Sets a non-empty text as REG_SZ (with its zero byte) or deletes the value for an empty text.
// The outcome is ignored. An empty name does nothing.
void RegWriteSetting(std::string_view name, std::string_view text);

// " 25", " 0", "-1".
[[nodiscard]] std::string FormatStoredNumber(int32_t number);
// Skips leading blanks, tabs and line feeds and reads a decimal number (a fraction rounds to the
// nearest whole number, an exact half to the even neighbour); anything else gives 0.
[[nodiscard]] int32_t ParseStoredNumber(std::string_view text);

}  // namespace kestrom
