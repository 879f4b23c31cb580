// KSUTF8TOANSI, KSANSITOUTF8 and KSREADUCODEFILE: text conversions for callers. Each owns one
// result buffer for the whole process; results longer than it are cut without notice.
#include <string>

#include "mail/kestrom.h"
#include "mail/text/text_conversion.h"
#include "mail/text_results.h"
#include "platform/exclusive_file.h"
#include "platform/paths.h"

namespace {

using kestrom::TextArg;

kestrom::ResultText<32768> utf8_to_ansi_result;
kestrom::ResultText<32768> ansi_to_utf8_result;
kestrom::ResultText<65536> unicode_file_result;

// A path names an existing file only when it is a regular file; a path with wildcards or one that
// ends in ":" names none.
bool NamesExistingFile(std::string_view path) {
    if (path.empty() || path.back() == ':') return false;
    if (path.find_first_of("*?") != std::string_view::npos) return false;
    return platform::FileExists(std::string(path));
}

// KSREADUCODEFILE's result holds at most 65535 characters. Every UTF-16 unit, and every pair of
// units that makes one character, gives at least one byte of ANSI text, so the file's first
// 2 * 65535 units always hold all that the result can show; the rest of the file is never read.
constexpr size_t kUnicodeFileResultCapacity = decltype(unicode_file_result)::kCapacity - 1;
constexpr size_t kUnicodeFileReadLimit = kUnicodeFileResultCapacity * 2 * sizeof(char16_t);

// The file's first `limit` bytes at most, read unshared; empty when another holds it open or it
// cannot be read. A short read keeps what was read.
std::string ReadHeadUnshared(const std::string& path, size_t limit) {
    platform::ExclusiveFile file;
    std::string content;
    if (!file.Open(path, platform::OpenMode::Read)) return content;
    content.resize(limit);
    size_t got = 0;
    while (got < limit) {
        const long read = file.Read(content.data() + got, limit - got);
        if (read <= 0) break;
        got += static_cast<size_t>(read);
    }
    content.resize(got);
    return content;
}

}  // namespace

KS_EXPORT const char* KSUTF8TOANSI(const char* text) {
    return utf8_to_ansi_result.SetFrom([&] {
        const std::string_view value = TextArg(text);
        return value.empty() ? std::string() : kestrom::Utf8ToAnsi(value);
    });
}

KS_EXPORT const char* KSANSITOUTF8(const char* text) {
    return ansi_to_utf8_result.SetFrom([&] {
        const std::string_view value = TextArg(text);
        return value.empty() ? std::string() : kestrom::AnsiToUtf8(value);
    });
}

KS_EXPORT const char* KSREADUCODEFILE(const char* path) {
    const std::string_view value = TextArg(path);
    if (!NamesExistingFile(value)) return nullptr;
    return unicode_file_result.SetFrom([&] {
        const std::string content = ReadHeadUnshared(std::string(value), kUnicodeFileReadLimit);
        return kestrom::WideToAnsi(kestrom::WideFromBytes(content));
    });
}
