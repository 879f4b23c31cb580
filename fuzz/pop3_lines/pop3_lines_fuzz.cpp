// Fuzz target for the POP3 line reader's buffer. The first input byte chooses the line limit
// (1 to 64) and how the rest is cut into receives; the rest is what the server sends.
//
// Checked: the lines taken out, and the part of a line left at the end, are exactly those of a
// plain reading (split at LF, every CR dropped, a line cut into pieces of the limit, the last
// piece of an unfinished line left as the part); however the bytes are cut into receives, and
// whether the buffer keeps them in its own memory or receives into a line store (which then holds
// exactly the lines appended to it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mailbox/line_store.h"
#include "mail/mailbox/pop3_line_buffer.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "pop3 line fuzz: %s\n", what);
    std::abort();
}

struct Reading {
    std::vector<std::string> lines;
    std::string partial;
};

Reading Reference(std::string_view bytes, size_t limit) {
    Reading reading;
    std::string line;
    for (const char c : bytes) {
        if (c == '\r') continue;
        if (c == '\n') {
            reading.lines.push_back(line);
            line.clear();
            continue;
        }
        if (line.size() == limit) {
            reading.lines.push_back(line);
            line.clear();
        }
        line.push_back(c);
    }
    reading.partial = line;
    return reading;
}

// Reads `bytes` as the receives `cut` chooses. With a store, the buffer receives into it and
// every second line is appended to it (without a stuffed dot, as a message load does), the others
// left behind as a reply's terminator is.
Reading Read(std::string_view bytes, size_t limit, unsigned cut, kestrom::LineStore* store) {
    kestrom::Pop3LineBuffer buffer(limit);
    std::optional<kestrom::Pop3LineBuffer::ReceiveIntoStore> receiving;
    if (store) receiving.emplace(buffer, *store);
    Reading got;
    size_t at = 0;
    size_t step = 1;
    while (at < bytes.size()) {
        size_t length = cut == 0 ? bytes.size() : cut == 1 ? 1 : cut == 2 ? 3 : step;
        if (length > bytes.size() - at) length = bytes.size() - at;
        buffer.Append(bytes.substr(at, length));
        at += length;
        step = step * 3 % 17 + 1;
        while (auto line = buffer.TakeLine()) {
            if (line->size() > limit) Fail("a line is longer than the limit");
            if (line->find_first_of("\r\n") != std::string_view::npos)
                Fail("a line holds CR or LF");
            got.lines.emplace_back(*line);
            if (store && got.lines.size() % 2 == 1)
                store->Append(line->substr(0, 2) == ".." ? line->substr(1) : *line);
        }
    }
    got.partial = std::string(buffer.TakePartial());
    if (!buffer.Empty()) Fail("bytes left after the partial line was taken");
    return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const size_t limit = (data[0] & 63) + 1;
    const unsigned cut = data[0] >> 6;  // 0: whole, 1: single bytes, 2: 3 bytes, 3: varying
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Reading expected = Reference(bytes, limit);
    const Reading got = Read(bytes, limit, cut, nullptr);
    if (got.lines != expected.lines) Fail("lines differ from the plain reading");
    if (got.partial != expected.partial) Fail("the unfinished line differs from the plain reading");

    kestrom::LineStore store;
    const Reading into_store = Read(bytes, limit, cut, &store);
    if (into_store.lines != expected.lines || into_store.partial != expected.partial)
        Fail("receiving into a line store changes the lines");
    std::vector<std::string> stored_expected;
    for (size_t i = 0; i < expected.lines.size(); i += 2) {
        const std::string& line = expected.lines[i];
        stored_expected.push_back(line.compare(0, 2, "..") == 0 ? line.substr(1) : line);
    }
    if (std::vector<std::string>(store.begin(), store.end()) != stored_expected)
        Fail("the line store does not hold the lines appended to it");
    return 0;
}
