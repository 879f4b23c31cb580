// LoadedMessage: the mail library's one currently loaded message, process-wide, shared by the
// mailbox functions: filled from the POP3 session (header with TOP, whole message with RETR) or
// from a message file, and read by the header getters, the body text and attachment functions
// and the message export.
//
// It is five lists, each numbered from 1 (see line_store.h):
//   header_lines      lines of the header block, the empty line that ends it included; at most
//                     kHeaderLineCapacity (32767) lines. Filled by the header loads; read by the
//                     header getters.
//   message_lines     every line of the whole message, header block included, without line ends
//                     and with stuffed dots removed. Filled by the whole-message loads.
//   boundaries        MIME boundaries without their leading "--", in the order their
//                     "Content-Type:" lines come (nested multiparts follow one another).
//   part_starts       ascending numbers of the message lines that open a MIME part (a delimiter
//                     line "--" + a known boundary), of every nesting level in one list. The
//                     closing delimiter ("--" boundary "--") is no part start.
//   attachment_names  names of the message's attachments, made by the attachment functions.
//
// The header lines and the other four lists are loaded independently: a whole-message load
// leaves the header lines as they are, so they need not belong to the same message.
//
// The library's one instance is TheLoadedMessage() (mailbox_state.h). It is not guarded by a
// lock: the mailbox functions are called from one thread at a time. The library entry empties it
// at load and at unload (Clear).
//
// Filling it:
//   ClearMessage() before a whole-message load, then AppendMessageLine(line) for each line in
//   order: it stores the line, applies the boundary rule and the part-start rule (below), and
//   returns false when the line could not be stored. Loading from a file with its own part-start
//   rule appends to message_lines and part_starts directly.
//
// Reading it:
//   message_lines.Line(k) is line k (the empty text outside 1..Count()): in constant time when
//   the lines are read in order (even in a few interleaved runs), else after a walk of at most
//   LineStore::kLinesPerMark lengths; range-for gives the lines in order. Part i's lines run from
//   part_starts.Number(i) + 1 (its own part header first) to the line before the next part start,
//   or to the end. The views stay valid until the list they come from is cleared (the next load of
//   that list), so copy what must outlive it.
//
// Boundary rule (BoundaryInLine): a line whose first 13 characters, upper-cased, are
// "CONTENT-TYPE:" and which holds "boundary=" in any case gives the rest of the line after it
// (in its own case) with every leading and trailing double quote removed. Only that line: a
// boundary on a folded continuation line is not found; a parameter after the boundary on the same
// line stays part of it.
// Part-start rule: a line that begins with "--" opens a part when the text after the "--" equals
// one of the boundaries known so far exactly (case-sensitive). The boundaries are looked up in a
// hash set, so a message with many boundaries and delimiter lines loads in linear time; append
// boundaries only through AppendMessageLine, which keeps that set.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "mail/mailbox/line_store.h"

namespace kestrom {

inline constexpr int32_t kHeaderLineCapacity = 32767;

struct LoadedMessage {
    LineStore header_lines{kHeaderLineCapacity};
    LineStore message_lines;
    LineStore boundaries;
    LineNumbers part_starts;
    LineStore attachment_names;

    // Empties all five lists.
    void Clear();
    // Empties what a whole-message load replaces: message lines, boundaries, part starts and
    // attachment names. The header lines stay.
    void ClearMessage();
    // Stores one message line (already without its stuffed dot) and applies the boundary and
    // part-start rules to it. False when the list is full (2147483647 lines).
    bool AppendMessageLine(std::string_view line);

private:
    std::unordered_set<std::string_view> known_boundaries_;  // views into `boundaries`
};

[[nodiscard]] std::optional<std::string_view> BoundaryInLine(std::string_view line);

}  // namespace kestrom
