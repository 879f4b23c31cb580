#include "mail/send/body_file.h"

#include "mail/text/text_conversion.h"
#include "platform/exclusive_file.h"
#include "platform/paths.h"

namespace kestrom {

std::string BodyFileText(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // The marker only says how to read the rest; converted, it would start every body with
        // the code page's default character.
        return WideToAnsi(WideFromBytes(bytes.substr(2)));
    }
    return std::string(bytes);
}

MailBody LoadMailBody(const std::string& body_field) {
    MailBody body;
    body.text = body_field;
    if (!platform::IsAbsolutePath(body_field) || platform::HasWildcards(body_field) ||
        !platform::FileExists(body_field)) {
        return body;
    }
    body.folder = platform::FolderOf(body_field);
    if (body.folder.empty() || body.folder.back() != '/') body.folder += '/';

    platform::ExclusiveFile file;
    std::string bytes;
    if (!file.Open(body_field, platform::OpenMode::Read) || !file.ReadAll(bytes)) return body;
    body.text = BodyFileText(bytes);
    return body;
}

}  // namespace kestrom
