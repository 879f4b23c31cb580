// FirstLineFinder: over the lines of one message, the first line from a given line on that ends a
// stretch (a test on the line, e.g. "is empty"), and the last line before it that a second test
// marks. The readers of the parts ask this from many lines of the same stretch: the header blocks
// of parts that open inside another part's header block end where that one ends. The finder
// remembers the stretch it read last, so a question from a line inside it is answered at once and
// one from just before it reads only the lines up to it.
//
// Contract:
//   - From(first) gives `end`, the first line k >= first whose line ends a stretch, or Count() + 1
//     when none does, and `last_marked`, the last line in first..end-1 that the mark test picks
//     out, or 0 when none does. Lines are numbered as in the LineStore (from 1).
//   - Asked from ascending lines, each line is read at most once over all questions. A question
//     from before the stretch read last reads only the lines up to it when nothing ends on the
//     way. In any other order the answers stay exact; only lines may be read again.
//   - Keeps a reference to the lines: they must outlive the finder and not change meanwhile.
#pragma once

#include <cstdint>
#include <string_view>

#include "mail/mailbox/line_store.h"

namespace kestrom {

template <typename Ends, typename Marks>
class FirstLineFinder {
public:
    struct Found {
        int64_t end = 0;
        int64_t last_marked = 0;
    };

    FirstLineFinder(const LineStore& lines, Ends ends, Marks marks)
        : lines_(lines), ends_(ends), marks_(marks) {}

    Found From(int64_t first) {
        if (!known_ || first < from_ || first > end_) Read(first);
        return {end_, last_marked_ >= first ? last_marked_ : 0};
    }

private:
    void Read(int64_t first) {
        // A question from before the stretch read last reads up to it and joins it, when nothing
        // ends on the way.
        const bool may_join = known_ && first < from_;
        int64_t marked = 0;
        int64_t k = first;
        for (; k <= lines_.Count(); ++k) {
            if (may_join && k == from_) break;
            const std::string_view line = lines_.Line(static_cast<int32_t>(k));
            if (ends_(line)) break;
            if (marks_(line)) marked = k;
        }
        if (may_join && k == from_) {
            if (last_marked_ < from_) last_marked_ = marked;  // a mark in the old stretch is later
        } else {
            end_ = k;
            last_marked_ = marked;
        }
        from_ = first;
        known_ = true;
    }

    const LineStore& lines_;
    Ends ends_;
    Marks marks_;
    // What was read last: no line in from_..end_-1 ends a stretch, end_ does (or lies past the
    // last line); last_marked_ is the last marked line in from_..end_-1, or 0.
    bool known_ = false;
    int64_t from_ = 0;
    int64_t end_ = 0;
    int64_t last_marked_ = 0;
};

}  // namespace kestrom
