/*
 * Carries out the reader declared in the header. Next runs a loop over the parse state, returning
 * whenever the bytes run out or a record completes. Append copies a field's text into that field's
 * own slice of one shared buffer, and EndField moves on to the next field. Because record_ready_
 * delays ClearRecord until the following call, the views that Field returns stay valid between
 * calls.
 */
#include "mail/lists/mail_list_reader.h"

#include <algorithm>
#include <cstring>

namespace kestrom {
namespace {

constexpr char kBlank = ' ';
constexpr char kTab = '\t';
constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kCtrlZ = '\x1a';
constexpr char kQuote = '"';
constexpr char kComma = ',';

// Bytes that interrupt a run of plain text in an unquoted field.
constexpr std::array<bool, 256> MakeUnquotedStops() {
    // The run stops at TAB and LF only so they can be skipped. Comma, CR and Ctrl-Z end the text.
    std::array<bool, 256> stops{};
    for (const char c : {kComma, kCr, kCtrlZ, kTab, kLf})
        stops[static_cast<unsigned char>(c)] = true;
    return stops;
}
constexpr std::array<bool, 256> kUnquotedStop = MakeUnquotedStops();

// 5 × 1024 + 32768 + 16384 = 54272 bytes, one buffer for all seven fields.
constexpr std::size_t TotalCapacity() {
    std::size_t total = 0;
    for (const std::size_t capacity : kMailListFieldCapacity) total += capacity;
    return total;
}

}  // namespace

// Slices follow the MailListField order: sender at 0, recipient at 1024, body at 5120, attachments
// at 37888.
MailListReader::MailListReader() : storage_(new char[TotalCapacity()]) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < kMailListFieldCount; ++i) {
        offset_[i] = offset;
        offset += kMailListFieldCapacity[i];
    }
}

std::string_view MailListReader::Field(MailListField field) const {
    const auto i = static_cast<std::size_t>(field);
    return {storage_.get() + offset_[i], length_[i]};
}

void MailListReader::ClearRecord() {
    length_.fill(0);
    field_ = 0;
    text_ended_ = false;
}

// Bytes past capacity are dropped, but the caller still consumes them, so parsing stays aligned.
// With 1000 of 1024 used and 50 offered, 24 are kept.
void MailListReader::Append(const char* bytes, std::size_t count) {
    if (text_ended_ || count == 0) return;
    const std::size_t room = kMailListFieldCapacity[field_] - length_[field_];
    std::size_t take = std::min(count, room);
    if (take == 0) return;
    // A zero byte cuts the text, and text_ended_ drops the rest of this field.
    if (const void* zero = std::memchr(bytes, 0, take)) {
        take = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
        text_ended_ = true;
    }
    std::memcpy(storage_.get() + offset_[field_] + length_[field_], bytes, take);
    length_[field_] += take;
}

bool MailListReader::EndField() {
    // The zero-byte cutoff applies only to the field it was met in.
    text_ended_ = false;
    if (++field_ == kMailListFieldCount) {
        record_ready_ = true;
        state_ = State::RecordStart;
        return true;
    }
    state_ = State::FieldStart;
    return false;
}

MailListReader::Step MailListReader::Next(const char*& p, const char* end, bool data_ended) {
    if (record_ready_) {
        record_ready_ = false;
        ClearRecord();
    }
    // Each case either returns or moves to another state; EndField() reports a finished record.
    for (;;) {
        switch (state_) {
        case State::Ended:
            return Step::Ended;

        case State::RecordStart:
            // Without data_ended, an empty piece cannot tell the end of the data from a split, so
            // it asks for more.
            if (p == end && !data_ended) return Step::NeedMore;
            if (p == end || *p == kCtrlZ) {
                state_ = State::Ended;
                return Step::Ended;
            }
            ClearRecord();
            state_ = State::FieldStart;
            break;

        case State::FieldStart:
            while (p != end && *p == kBlank) ++p;
            if (p == end && !data_ended) return Step::NeedMore;
            // The empty field consumes nothing, so the next FieldStart sees the same end or
            // Ctrl-Z. The remaining fields then come out empty one by one until the record
            // completes.
            if (p == end || *p == kCtrlZ) {
                if (EndField()) return Step::Record;
            } else if (*p == kQuote) {
                ++p;
                state_ = State::Quoted;
            } else {
                state_ = State::Unquoted;
            }
            break;

        case State::Quoted: {
            // Calling memchr is avoided when the range is empty.
            const auto* quote =
                p == end ? nullptr : static_cast<const char*>(std::memchr(p, kQuote, end - p));
            if (quote == nullptr) {
                Append(p, end - p);
                p = end;
                // When the data ends inside quotes, the text so far becomes the field.
                if (!data_ended) return Step::NeedMore;
                if (EndField()) return Step::Record;
                break;
            }
            Append(p, quote - p);
            p = quote + 1;
            state_ = State::Separator;
            break;
        }

        case State::Unquoted: {
            for (;;) {
                const char* run = p;
                while (p != end && !kUnquotedStop[static_cast<unsigned char>(*p)]) ++p;
                Append(run, p - run);
                if (p == end || (*p != kTab && *p != kLf)) break;
                ++p;  // TAB and LF are left out of the text; the field goes on
            }
            if (p == end && !data_ended) return Step::NeedMore;
            if (p != end && (*p == kComma || *p == kCr)) {
                state_ = State::Separator;
            } else if (EndField()) {  // end of data, or a Ctrl-Z left unconsumed
                return Step::Record;
            }
            break;
        }

        case State::Separator:
            while (p != end && (*p == kBlank || *p == kTab || *p == kLf)) ++p;
            if (p == end && !data_ended) return Step::NeedMore;
            if (p != end && *p == kComma) {
                ++p;
            } else if (p != end && *p == kCr) {
                ++p;
                state_ = State::AfterCr;
                break;
            }
            // Any byte other than a comma is not consumed; it begins the next field.
            if (EndField()) return Step::Record;
            break;

        // This state records a CR seen at the end of a piece, so an LF arriving first in the next
        // piece is still consumed.
        case State::AfterCr:
            if (p == end && !data_ended) return Step::NeedMore;
            if (p != end && *p == kLf) ++p;
            if (EndField()) return Step::Record;
            break;
        }
    }
}

}  // namespace kestrom
