// A second, deliberately plain reading of the mail-list field grammar, used as an oracle by the
// reader's tests and its fuzz target: the whole data at once, one index, strings without limit,
// the capacities and the zero byte applied afterwards. It shares no code with MailListReader.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mail/lists/mail_list_reader.h"

namespace kestrom::testing {

using MailListFields = std::array<std::string, kMailListFieldCount>;

inline std::vector<MailListFields> ReferenceReadMailList(std::string_view data) {
    constexpr char kCtrlZ = 26;
    std::size_t i = 0;
    const auto more = [&] { return i < data.size(); };
    const auto next_is = [&](char c) { return more() && data[i] == c; };

    std::vector<MailListFields> records;
    while (more() && data[i] != kCtrlZ) {
        MailListFields record;
        for (std::size_t f = 0; f < kMailListFieldCount; ++f) {
            std::string text;
            while (next_is(' ')) ++i;
            if (more() && data[i] != kCtrlZ) {
                bool separator = false;
                if (data[i] == '"') {
                    ++i;
                    while (more() && data[i] != '"') text += data[i++];
                    if (more()) {
                        ++i;
                        separator = true;
                    }
                } else {
                    while (more() && data[i] != ',' && data[i] != '\r' && data[i] != kCtrlZ) {
                        const char c = data[i++];
                        if (c != '\t' && c != '\n') text += c;
                    }
                    separator = next_is(',') || next_is('\r');
                }
                if (separator) {
                    while (next_is(' ') || next_is('\t') || next_is('\n')) ++i;
                    if (next_is(',')) {
                        ++i;
                    } else if (next_is('\r')) {
                        ++i;
                        if (next_is('\n')) ++i;
                    }
                }
            }
            text = text.substr(0, text.find('\0'));
            if (text.size() > kMailListFieldCapacity[f]) text.resize(kMailListFieldCapacity[f]);
            record[f] = text;
        }
        records.push_back(record);
    }
    return records;
}

// Runs MailListReader over the data, handing it pieces whose sizes come from `piece_size` in
// turn (cycling; a size of 0 hands an empty piece). Each piece is copied into a heap block of
// exactly its size, so that a read past a piece's end is caught by the address sanitizer.
inline std::vector<MailListFields> ReadMailListInPieces(
    std::string_view data, const std::vector<std::size_t>& piece_size) {
    std::vector<MailListFields> records;
    MailListReader reader;
    std::size_t offset = 0;
    std::size_t turn = 0;
    std::size_t empty_in_row = 0;
    std::unique_ptr<char[]> piece;
    const char* cursor = nullptr;
    const char* end = nullptr;
    for (;;) {
        const bool data_ended = offset == data.size();  // no byte follows `end`
        const auto step = reader.Next(cursor, end, data_ended);
        if (step == MailListReader::Step::Ended) return records;
        if (step == MailListReader::Step::Record) {
            MailListFields record;
            for (std::size_t f = 0; f < kMailListFieldCount; ++f)
                record[f] = std::string(reader.Field(static_cast<MailListField>(f)));
            records.push_back(record);
            continue;
        }
        // NeedMore: every byte of the piece must have been consumed.
        if (cursor != end) throw std::logic_error("reader asked for more before using its piece");
        std::size_t size =
            piece_size.empty() ? data.size() : piece_size[turn++ % piece_size.size()];
        size = std::min(size, data.size() - offset);
        if (size == 0 && ++empty_in_row > piece_size.size()) size = 1;  // all sizes 0: still end
        if (size != 0) empty_in_row = 0;
        piece.reset(size == 0 ? nullptr : new char[size]);
        if (size != 0) std::memcpy(piece.get(), data.data() + offset, size);
        offset += size;
        cursor = piece.get();
        end = piece.get() + size;
    }
}

}  // namespace kestrom::testing
