// The two ends of one kestrom_probe command (probe_protocol.h): Args reads the command's
// arguments from argv, Line prints its result line. Buffer is a caller buffer with a canary tail,
// so a getter that writes past the capacity it was promised shows as "overrun".
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/mail/probe_protocol.h"

namespace probe {

// The arguments of one command; texts keep their storage until the command is done.
class Args {
public:
    Args(char** argv, int argc, int& next) : argv_(argv), argc_(argc), next_(next) {}

    // An escaped text, "@null" or "@repeat:N:text".
    const char* Text() {
        const std::string raw = Word();
        if (raw == kNull) return nullptr;
        if (raw.rfind("@repeat:", 0) == 0) {
            const size_t colon = raw.find(':', 8);
            const size_t count = std::strtoul(raw.c_str() + 8, nullptr, 10);
            const std::string unit = Unescape(raw.substr(colon + 1));
            std::string text;
            for (size_t i = 0; i < count; ++i) text += unit;
            texts_.push_back(text);
        } else {
            texts_.push_back(Unescape(raw));
        }
        return texts_.back().c_str();
    }
    int32_t Number() { return static_cast<int32_t>(std::strtol(Word().c_str(), nullptr, 10)); }
    // The argument as given; a missing one ends the probe with exit code 2.
    std::string Word() {
        if (next_ >= argc_) {
            std::fprintf(stderr, "missing argument\n");
            std::exit(2);
        }
        return argv_[next_++];
    }

private:
    char** argv_;
    int argc_;
    int& next_;
    std::deque<std::string> texts_;  // stable addresses while the command runs
};

// A caller buffer of `capacity` bytes inside a larger canary-filled block.
struct Buffer {
    explicit Buffer(size_t capacity) : capacity(capacity), block(capacity + 256, kCanary) {}
    char* Data() { return block.data(); }
    std::string Text() const {
        return std::string(block.data(), strnlen(block.data(), block.size()));
    }
    bool Overrun() const {
        for (size_t i = capacity; i < block.size(); ++i) {
            if (block[i] != kCanary) return true;
        }
        return false;
    }
    size_t capacity;
    std::vector<char> block;
};

// One result line, printed and flushed when it goes out of scope, so the lines of the commands
// done so far are out even if a later command ends the process.
class Line {
public:
    explicit Line(const char* name) { line_ = name; }
    Line& Add(const std::string& field) {
        line_ += '\t';
        line_ += Escape(field);
        return *this;
    }
    Line& Add(int32_t number) { return Add(std::to_string(number)); }
    Line& AddText(const char* text) {
        line_ += '\t';
        line_ += text ? Escape(text) : std::string(kNull);
        return *this;
    }
    Line& Add(const Buffer& buffer) { return Add(buffer.Text()); }
    ~Line() {
        std::printf("%s\n", line_.c_str());
        std::fflush(stdout);
    }

private:
    std::string line_;
};

// Adds "overrun" when any of the buffers was written past its capacity.
inline void CheckOverrun(Line& line, std::initializer_list<const Buffer*> buffers) {
    for (const Buffer* buffer : buffers) {
        if (buffer->Overrun()) {
            line.Add(std::string("overrun"));
            return;
        }
    }
}

}  // namespace probe
