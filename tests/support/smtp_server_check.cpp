// The message checker, the child-program runner and the small JSON reader of smtp_server.h.
#include <cctype>
#include <iostream>

#include "child_process.h"
#include "platform/codepage.h"
#include "smtp_server.h"

namespace test_support {
namespace {

// Reads one flat JSON object into a map whose values are all strings. It walks text_ once with
// pos_, and any syntax it does not accept ends in nullopt rather than an exception.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    // Accepts only {"key": value, ...}. A repeated key keeps its last value, and "{}" gives an
    // empty map.
    std::optional<std::map<std::string, std::string>> Object() {
        std::map<std::string, std::string> values;
        if (!Take('{')) return std::nullopt;
        if (Take('}')) return End(values);
        do {
            std::optional<std::string> key = String();
            if (!key || !Take(':')) return std::nullopt;
            std::optional<std::string> value = Value();
            if (!value) return std::nullopt;
            values[*key] = *value;
        } while (Take(','));
        if (!Take('}')) return std::nullopt;
        return End(values);
    }

private:
    // Only white space may follow the closing brace, so "{} x" is refused.
    std::optional<std::map<std::string, std::string>> End(std::map<std::string, std::string>& v) {
        Skip();
        if (pos_ != text_.size()) return std::nullopt;
        return std::move(v);
    }
    void Skip() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    bool Take(char c) {
        Skip();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Compares the literal at pos_ and moves past it only on a match; the character after it is
    // not checked.
    bool Word(const char* word) {
        Skip();
        std::string w(word);
        if (text_.compare(pos_, w.size(), w) != 0) return false;
        pos_ += w.size();
        return true;
    }
    // Reads exactly four hex digits, e.g. "00e9" gives 0xE9. Fewer than four characters left, or
    // any non-hex character, gives nullopt.
    std::optional<unsigned> Hex4() {
        if (pos_ + 4 > text_.size()) return std::nullopt;
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[pos_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return value;
    }
    std::optional<std::string> String() {
        if (!Take('"')) return std::nullopt;
        std::string out;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return std::nullopt;
            char e = text_[pos_++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                std::optional<unsigned> code = Hex4();
                if (!code) return std::nullopt;
                if (*code >= 0xD800 && *code < 0xDC00 && text_.compare(pos_, 2, "\\u") == 0) {
                    pos_ += 2;
                    std::optional<unsigned> low = Hex4();
                    if (!low) return std::nullopt;
                    *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                }
                platform::AppendUtf8(out, *code);
                break;
            }
            default:
                out += e;  // \" \\ \/
            }
        }
        // Reaching the end of the text before a closing quote means an unterminated string.
        return std::nullopt;
    }
    // Maps each value to text: null to an empty string, true and false to their words, an array of
    // strings to its items joined by newlines (["a","b"] gives "a\nb"), and a number to its
    // characters as written. Nested objects and arrays holding anything but strings are refused.
    std::optional<std::string> Value() {
        Skip();
        if (pos_ >= text_.size()) return std::nullopt;
        char c = text_[pos_];
        if (c == '"') return String();
        if (Word("null")) return std::string();
        if (Word("true")) return std::string("true");
        if (Word("false")) return std::string("false");
        if (c == '[') {
            ++pos_;
            std::string joined;
            if (Take(']')) return joined;
            bool first = true;
            do {
                std::optional<std::string> item = String();
                if (!item) return std::nullopt;
                if (!first) joined += '\n';
                joined += *item;
                first = false;
            } while (Take(','));
            if (!Take(']')) return std::nullopt;
            return joined;
        }
        // Only digits, '-' and '.' are taken, so a number is returned as the text it was written
        // in, not converted.
        std::size_t start = pos_;
        while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) ||
                                       text_[pos_] == '-' || text_[pos_] == '.')) {
            ++pos_;
        }
        if (start == pos_) return std::nullopt;
        return text_.substr(start, pos_ - start);
    }

    // A reference, so the reader must not outlive the string it was built on.
    const std::string& text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::map<std::string, std::string>> ParsePeerJson(const std::string& text) {
    return JsonReader(text).Object();
}

// With with_stderr, the child's error output is appended to *output after its standard output.
// Otherwise it is passed on to std::cerr, and output gets only standard output. Output is appended
// to, never replaced.
int RunPeerProgram(const std::vector<std::string>& argv, std::string* output, int timeout_ms,
                   bool with_stderr) {
    ChildResult run = RunChild(argv, {.timeout_ms = timeout_ms});
    if (!with_stderr) std::cerr << run.err;
    if (output) *output += with_stderr ? run.out + run.err : run.out;
    // A child that did not start, or ran past timeout_ms, gives -1 instead of an exit status.
    return run.started && !run.timed_out ? run.exit_code : -1;
}

// Runs the Python checker on the message file and parses its standard output as a flat JSON
// object. A non-zero status or unparsable output gives a summary whose only key is "error",
// holding the status and the raw output.
MessageSummary CheckMessage(const std::string& path) {
    std::string output;
    int rc = RunPeerProgram({"/usr/bin/python3", TEST_SOURCE_DIR "/peers/check_message.py", path},
                            &output);
    std::optional<std::map<std::string, std::string>> summary;
    if (rc == 0) summary = ParsePeerJson(output);
    if (!summary)
        return {{"error", "check_message.py failed (" + std::to_string(rc) + "): " + output}};
    return *summary;
}

}  // namespace test_support
