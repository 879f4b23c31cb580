/*
 * Parses a list control's column format into one ListColumn per column, moving a single cursor
 * from left to right. Each column must start with a digit width and an alignment letter. An indent
 * may follow, then any run of border, resize and heading markers, and the column must end with its
 * picture between "@". Any malformed piece makes the whole parse return nothing rather than a
 * partial list.
 */
#include "framework/window/model/list_format.h"

namespace window {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlign(char c) {
    return c == 'L' || c == 'R' || c == 'C' || c == 'D';
}

// Reads an optional "(n)".
bool ReadIndent(std::string_view f, size_t* pos, int* indent) {
    // No "(" means there is no indent, so this succeeds and leaves *indent untouched, keeping the
    // caller's default of 0.
    if (*pos >= f.size() || f[*pos] != '(') return true;
    ++*pos;
    int value = 0;
    bool negative = false;
    if (*pos < f.size() && f[*pos] == '-') {
        negative = true;
        ++*pos;
    }
    const size_t start = *pos;
    while (*pos < f.size() && IsDigit(f[*pos])) value = value * 10 + (f[(*pos)++] - '0');
    // Empty digits, as in "()" or "(-)", or a missing ")" fail; "(-2)" stores -2.
    if (*pos == start || *pos >= f.size() || f[*pos] != ')') return false;
    ++*pos;
    *indent = negative ? -value : value;
    return true;
}

}  // namespace

std::optional<std::vector<ListColumn>> ParseListFormat(std::string_view f) {
    std::vector<ListColumn> columns;
    size_t pos = 0;
    while (pos < f.size()) {
        ListColumn column;
        const size_t start = pos;
        while (pos < f.size() && IsDigit(f[pos]))
            column.width = column.width * 10 + (f[pos++] - '0');
        // Both a digit width and an alignment letter are required, so "L..." or "64X..." fails.
        if (pos == start || pos >= f.size() || !IsAlign(f[pos])) return std::nullopt;
        column.align = f[pos++];
        if (!ReadIndent(f, &pos, &column.indent)) return std::nullopt;
        bool done = false;
        while (!done && pos < f.size()) {
            const char c = f[pos];
            if (c == '|') {
                column.right_border = true;
                ++pos;
            } else if (c == 'M') {
                column.resizable = true;
                ++pos;
            } else if (c == '~') {
                const size_t end = f.find('~', pos + 1);
                if (end == std::string_view::npos) return std::nullopt;
                column.heading = std::string(f.substr(pos + 1, end - pos - 1));
                pos = end + 1;
                // A heading may carry its own alignment; its indent is read only to step past it
                // and is discarded. Without one, the heading takes the data's alignment.
                if (pos < f.size() && IsAlign(f[pos])) {
                    column.heading_align = f[pos++];
                    int ignored = 0;
                    if (!ReadIndent(f, &pos, &ignored)) return std::nullopt;
                } else {
                    column.heading_align = column.align;
                }
            } else if (c == '@') {
                const size_t end = f.find('@', pos + 1);
                if (end == std::string_view::npos) return std::nullopt;
                column.picture = std::string(f.substr(pos + 1, end - pos - 1));
                pos = end + 1;
                // The picture closes the column; the next character must begin the next column's
                // width.
                done = true;
            } else {
                return std::nullopt;
            }
        }
        // A column whose text runs out before its picture is refused.
        if (!done) return std::nullopt;
        columns.push_back(std::move(column));
    }
    return columns;
}

}  // namespace window
