/*
 * Rebuilds the text in a new buffer from the gaps between matches and the replacement, then swaps
 * it in at the end.
 */
#include "mail/text/replace_all.h"

#include <utility>

namespace kestrom {

size_t ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return 0;
    size_t count = 0;
    size_t at = text.find(from);
    if (at == std::string::npos) return 0;
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    while (at != std::string::npos) {
        out.append(text, copied, at - copied);
        out.append(to);
        // Resuming after the match means "aa" in "aaa" counts once, and inserted text is never
        // searched again.
        copied = at + from.size();
        ++count;
        at = text.find(from, copied);
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
    return count;
}

}  // namespace kestrom
