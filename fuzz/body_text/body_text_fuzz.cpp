// Fuzz target for the body-text getters. The input is loaded twice, as the server's lines (cut at
// LF, boundaries and part starts found) and as a message file (cut at CR, every "--" line a part
// start), and both body kinds are read from each.
//
// Checked: a body is at most 32767 characters and holds no zero byte; a message that declares no
// body of a kind gives none; a line without "=" and "&" decodes to itself and CR LF, and no line
// grows by more than its CR LF (escapes and entities only shrink it); a message file's lines
// written with CR LF read back as the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/loaded_input.h"
#include "mail/mailbox/body_text.h"
#include "mail/mailbox/loaded_message.h"
#include "mail/mailbox/message_file.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "body text fuzz: %s\n", what);
    std::abort();
}

void Check(const kestrom::LoadedMessage& message) {
    for (const auto kind : {kestrom::BodyKind::PlainText, kestrom::BodyKind::Html}) {
        const std::string body =
            kestrom::BodyText(message.message_lines, message.part_starts, kind);
        if (body.size() > kestrom::kBodyTextLimit) Fail("a body over 32767 characters");
        if (body.find('\0') != std::string::npos) Fail("a zero byte in a body");
        if (!body.empty() &&
            !kestrom::HasBodyText(message.message_lines, message.part_starts, kind))
            Fail("a body of a kind the message does not declare");
    }
    for (const std::string_view line : message.message_lines) {
        const std::string decoded = kestrom::DecodeMimeText(line, false);
        if (decoded.size() > line.size() + 2) Fail("a decoded line grew");
        if (line.find_first_of("=&") == std::string_view::npos &&
            decoded != std::string(line) + "\r\n")
            Fail("a plain line changed");
        (void)kestrom::DecodeMimeText(line, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    fuzz_support::CheckBothLoads(input, Check);

    const std::vector<std::string_view> lines = kestrom::MessageFileLines(input);
    std::string written;
    for (const std::string_view line : lines) written.append(line).append("\r\n");
    if (kestrom::MessageFileLines(written) != lines) Fail("written lines read back differently");
    return 0;
}
