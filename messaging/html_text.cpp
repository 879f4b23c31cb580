#include "messaging/html_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "messaging/header_text.h"
#include "platform/codepage.h"

namespace messaging {
namespace {

constexpr std::array<std::pair<std::string_view, std::uint32_t>, 14> kNamedReferences{{
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
    {"nbsp", ' '},
    {"copy", 0xA9},
    {"reg", 0xAE},
    {"euro", 0x20AC},
    {"pound", 0xA3},
    {"eacute", 0xE9},
    {"egrave", 0xE8},
    {"agrave", 0xE0},
    {"ccedil", 0xE7},
}};

// Decodes the reference that starts at text[i] == '&'; returns the characters it used, 0 when it
// is not one we know.
std::size_t DecodeReference(std::string_view text, std::size_t i, std::uint32_t& code) {
    std::size_t semi = text.find(';', i);
    if (semi == std::string_view::npos || semi - i > 10) return 0;
    std::string_view name = text.substr(i + 1, semi - i - 1);
    if (name.size() >= 2 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return 0;
        std::uint32_t value = 0;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return 0;
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            if (value > 0x10FFFF) value = 0x110000;  // stays out of range without overflowing
        }
        code = value;
        return semi - i + 1;
    }
    for (const auto& [known, value] : kNamedReferences) {
        if (name == known) {
            code = value;
            return semi - i + 1;
        }
    }
    return 0;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
        if (name == n) return true;
    }
    return false;
}

class TextBuilder {
public:
    void Text(std::string_view chars) {
        for (char c : chars) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
                space_ = true;
            } else {
                Char(c);
            }
        }
    }
    void Char(char c) {
        if (space_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
        space_ = false;
        out_ += c;
        newlines_ = 0;
    }
    void Decoded(std::uint32_t code) {
        std::string utf8;
        // A reference to U+0000 stands for U+FFFD, like one to a code point that has no character.
        platform::AppendUtf8(utf8, code == 0 ? char32_t{0xFFFD} : char32_t{code});
        for (char c : utf8) Char(c);
    }
    // Ends the line; `lines` 2 leaves a blank line, at most one in a row.
    void Break(int lines) {
        space_ = false;
        while (!out_.empty() && out_.back() == ' ') out_.pop_back();
        if (out_.empty()) return;
        while (newlines_ < lines) {
            out_ += '\n';
            ++newlines_;
        }
    }
    void Cell() { space_ = true; }
    std::string Finish() {
        while (!out_.empty() && (out_.back() == '\n' || out_.back() == ' ')) out_.pop_back();
        if (!out_.empty()) out_ += '\n';
        return std::move(out_);
    }

private:
    std::string out_;
    bool space_ = false;
    int newlines_ = 0;
};

// The end of the tag that starts at text[i] == '<': the index after its '>' (quotes respected),
// or text.size() when it never closes.
std::size_t TagEnd(std::string_view text, std::size_t i) {
    char quote = 0;
    for (std::size_t j = i + 1; j < text.size(); ++j) {
        char c = text[j];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return j + 1;
        }
    }
    return text.size();
}

}  // namespace

std::string HtmlToText(std::string_view html) {
    TextBuilder text;
    std::size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        if (c == '&') {
            std::uint32_t code = 0;
            std::size_t used = DecodeReference(html, i, code);
            if (used > 0) {
                // A referenced blank, tab or line break is white space like a written one: it
                // collapses, and a CR never reaches the text, whose lines end in LF only.
                bool blank =
                    code == ' ' || code == '\t' || code == '\n' || code == '\r' || code == '\f';
                if (blank)
                    text.Text(" ");
                else
                    text.Decoded(code);
                i += used;
            } else {
                text.Char('&');
                ++i;
            }
            continue;
        }
        if (c != '<') {
            std::size_t next = html.find_first_of("<&", i);
            if (next == std::string_view::npos) next = html.size();
            text.Text(html.substr(i, next - i));
            i = next;
            continue;
        }
        if (html.substr(i, 4) == "<!--") {
            std::size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        std::size_t end = TagEnd(html, i);
        std::size_t j = i + 1;
        bool closing = j < html.size() && html[j] == '/';
        if (closing) ++j;
        std::size_t name_start = j;
        while (j < end &&
               ((html[j] >= 'a' && html[j] <= 'z') || (html[j] >= 'A' && html[j] <= 'Z') ||
                (html[j] >= '0' && html[j] <= '9'))) {
            ++j;
        }
        if (j == name_start) {  // not a tag: "<" as text
            text.Char('<');
            ++i;
            continue;
        }
        std::string name = AsciiLower(html.substr(name_start, j - name_start));
        i = end;
        if (!closing && IsOneOf(name, {"head", "script", "style", "title"})) {
            // Searched in place: a copy of the rest for each such element would make a body with
            // many of them take time by the square of its length.
            const std::string closing_tag = "</" + name;
            auto same_letter = [](char written, char lower) {
                return (written >= 'A' && written <= 'Z' ? written - 'A' + 'a' : written) == lower;
            };
            auto close = std::search(html.begin() + static_cast<std::ptrdiff_t>(i), html.end(),
                                     closing_tag.begin(), closing_tag.end(), same_letter);
            i = close == html.end() ? html.size()
                                    : TagEnd(html, static_cast<std::size_t>(close - html.begin()));
            continue;
        }
        if (name == "br") {
            text.Break(1);
        } else if (IsOneOf(name, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "table", "blockquote",
                                  "pre", "ul", "ol", "dl", "hr"})) {
            text.Break(2);
        } else if (IsOneOf(name, {"div", "tr", "li", "dt", "dd", "section", "article", "header",
                                  "footer", "address", "caption"})) {
            text.Break(1);
        } else if (IsOneOf(name, {"td", "th"})) {
            text.Cell();
        }
    }
    return text.Finish();
}

}  // namespace messaging
