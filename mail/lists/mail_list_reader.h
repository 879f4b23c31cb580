// The record reader of mail-list files: a pure state machine over bytes, no I/O.
//
// A mail-list file is a stream of fields, seven to a record (sender, recipient, copy, blind copy,
// subject, body, attachments). Line ends only separate fields; they never end a record. The
// grammar of one field, with blank = 32 only, TAB = 9, LF = 10, CR = 13, Ctrl-Z = 26:
//   1. skip blanks;
//   2. no byte left, or a Ctrl-Z: the field is empty and nothing is consumed;
//   3. a double quote: the text is every byte up to the next double quote (commas, CR, LF, TAB and
//      Ctrl-Z included); the closing quote is consumed; data that ends first ends the text; then
//      the separator step;
//   4. any other byte: the text runs up to the first comma, CR or Ctrl-Z (or the end of the data),
//      leaving out TAB and LF bytes and keeping every other byte, trailing blanks and double
//      quotes included; a Ctrl-Z is not consumed; at a comma or CR comes the separator step;
//   5. separator step: skip blanks, TABs and LFs; consume a comma, or a CR and an LF right after
//      it; any other byte begins the next field.
// Before each record the data counts as ended when no byte is left or the next one is a Ctrl-Z.
// A record that meets the end of the data part way through has its remaining fields empty.
//
// Each field keeps at most its capacity in bytes (1024 for the five address and subject fields,
// 32768 for the body, 16384 for the attachments); the rest of an over-long field is still read
// and dropped, so the next field starts where it would have. A zero byte ends a field's text.
//
// The reader holds one record at a time in fixed buffers and keeps its place across calls, so
// the caller may feed the data in pieces of any size, split anywhere (between a CR and its LF
// too); the records are the same for every split.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace kestrom {

enum class MailListField : std::size_t {
    Sender,
    Recipient,
    Copy,
    BlindCopy,
    Subject,
    Body,
    Attachments,
};

inline constexpr std::size_t kMailListFieldCount = 7;

// Field capacities when read, in the order of MailListField.
inline constexpr std::array<std::size_t, kMailListFieldCount> kMailListFieldCapacity = {
    1024, 1024, 1024, 1024, 1024, 32768, 16384};

class MailListReader {
public:
    enum class Step {
        NeedMore,  // every byte given was consumed; call again with more data
        Record,    // one record was read; its fields are valid until the next call of Next
        Ended,     // the data has ended (end of data or a Ctrl-Z where a record begins)
    };

    MailListReader();

    // Reads from [cursor, end), moving cursor past what it consumed. data_ended tells that no
    // byte follows `end`; then the result is never NeedMore. After Ended every call gives Ended.
    [[nodiscard]] Step Next(const char*& cursor, const char* end, bool data_ended);

    // A field of the record that the last call of Next returned.
    [[nodiscard]] std::string_view Field(MailListField field) const;

private:
    enum class State { RecordStart, FieldStart, Quoted, Unquoted, Separator, AfterCr, Ended };

    void Append(const char* bytes, std::size_t count);
    // Ends the current field; true when that completed the record.
    bool EndField();
    void ClearRecord();

    State state_ = State::RecordStart;
    std::size_t field_ = 0;
    bool record_ready_ = false;
    bool text_ended_ = false;  // a zero byte ended the current field's text
    std::array<std::size_t, kMailListFieldCount> offset_{};
    std::array<std::size_t, kMailListFieldCount> length_{};
    std::unique_ptr<char[]> storage_;
};

}  // namespace kestrom
