// Fuzz target for the attachments of a loaded message. The input is loaded twice, as the server's
// lines (cut at LF, boundaries and part starts found) and as a message file (cut at CR, every
// "--" line a part start), and each is scanned and saved into a folder of its own.
//
// Checked: every name is a piece of a message line after " name=", without quotes at its ends;
// the safe file name is one path component that is not hidden, "." or "..", of the name's length;
// the parts the save scan collects are the names in order (a prefix of them: the scan may end
// early), and their bodies decode to the bytes of their lines decoded one by one; files are only
// ever written into the POP3 folder, under the safe names.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/loaded_input.h"
#include "mail/mailbox/attachments.h"
#include "mail/mailbox/base64_decoder.h"
#include "mail/mailbox/body_text.h"
#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/message_file.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "attachments fuzz: %s\n", what);
    std::abort();
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

// A folder made once per run: <temp>/attachments-fuzz-XXXXXX/pop3.
const std::string& Parent() {
    static const std::string parent = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base && *base ? base : "/tmp") + "/attachments-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) Fail("no scratch folder");
        if (mkdir((pattern + "/pop3").c_str(), 0700) != 0) Fail("no POP3 folder");
        return pattern;
    }();
    return parent;
}

// A body as a plain reading of the rules gives it: each line decoded by itself (a base64 line cut
// to 259 characters), the results joined.
std::string PlainBytes(const kestrom::LineStore& lines, const kestrom::AttachmentPart& part) {
    std::string bytes;
    for (int32_t k = part.body_first; k < part.body_end; ++k) {
        bytes += part.base64 ? kestrom::Base64Decode(lines.Line(k).substr(0, 259))
                             : kestrom::DecodeMimeText(lines.Line(k), false);
    }
    return bytes;
}

void Check(const kestrom::LoadedMessage& message) {
    const auto names = kestrom::AttachmentNames(message.message_lines, message.part_starts);
    if (names.size() > static_cast<size_t>(message.part_starts.Count()))
        Fail("more names than parts");
    std::set<std::string> safe_names;
    for (const std::string& name : names) {
        if (!name.empty() && (name.front() == '"' || name.back() == '"')) Fail("quote kept");
        bool found = false;
        for (const std::string_view line : message.message_lines) {
            const size_t at = line.find(" name=");
            if (at != std::string_view::npos &&
                line.substr(at + 6).find(name) != std::string_view::npos) {
                found = true;
                break;
            }
        }
        if (!found) Fail("a name that is no piece of a name line");
        const std::string safe = kestrom::SafeAttachmentFileName(name);
        if (safe.empty()) continue;
        if (safe.size() != name.size()) Fail("the safe name changed length");
        if (safe.find('/') != std::string::npos || safe.find('\\') != std::string::npos)
            Fail("a separator in the safe name");
        if (safe.front() == '.') Fail("a hidden, \".\" or \"..\" safe name");
        safe_names.insert(safe);
    }

    size_t collected = 0;
    kestrom::SelectAttachments(message.message_lines, message.part_starts, std::nullopt,
                               [&](const kestrom::AttachmentPart& part) {
                                   if (collected >= names.size() || part.name != names[collected])
                                       Fail("the save scan found another part than the name scan");
                                   ++collected;
                                   if (kestrom::AttachmentBytes(message.message_lines, part) !=
                                       PlainBytes(message.message_lines, part))
                                       Fail("a body decoded otherwise than line by line");
                               });

    const std::string folder = Parent() + "/pop3";
    const int32_t written =
        kestrom::SaveAttachments(message.message_lines, message.part_starts, folder, std::nullopt);
    if (written < 0 || static_cast<size_t>(written) > collected) Fail("more files than parts");
    if (Entries(Parent()) != std::set<std::string>{"pop3"}) Fail("a file outside the POP3 folder");
    for (const std::string& entry : Entries(folder)) {
        if (!safe_names.contains(entry)) Fail("a file under another name than a safe name");
        unlink((folder + "/" + entry).c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    fuzz_support::CheckBothLoads(input, Check);
    return 0;
}
