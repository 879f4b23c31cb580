// LineStore: a list of text lines numbered from 1, the form in which the loaded message keeps its
// header lines, message lines, boundaries and attachment names. LineNumbers: the same for line
// numbers (the part starts).
//
// Contract:
//   - Positions run from 1 to Count(); position 0 is never used, and an empty list has Count() 0.
//     Line(k) outside 1..Count() is the empty text; Number(k) outside it is 0.
//   - A line is bytes of any value (zero bytes included) and any length; the store keeps them as
//     given, without a line end.
//   - Memory follows the bytes, not the number of lines: the text of the lines stands end to end
//     in a few large blocks, and each line adds only its length to a byte stream (1 byte for a
//     line shorter than 64 bytes, 2 below 8192). Every kLinesPerMark lines a mark records where
//     the text and the lengths stand, so Line(k) walks at most that many lengths; the store keeps
//     a few cursors of its last look-ups, so reading the lines in order, even in two or three
//     interleaved runs, costs a constant time per line. A message of empty lines therefore costs
//     about one byte per line, the same as its line ends did.
//   - Blocks are never moved or resized while they hold lines: a growing store never copies the
//     lines it already holds. A new block is an eighth of the text held (at least 4 KiB, at least
//     the line), and what a finished block did not use is given back; ShrinkToFit does the same
//     for the last block once a load is complete.
//   - Text can be written straight into the store: TailSpace gives room after the last line, and
//     CommitTail makes the first bytes written there the next line. A reader that receives or
//     reads into this room and cuts its lines in place needs no buffer of its own.
//   - A store made with a capacity holds at most that many lines: Append beyond it stores nothing
//     and returns false. The header lines use kHeaderLineCapacity (their count is a 16-bit number).
//   - The views returned (Line, iteration) stay valid until Clear() or the store's destruction.
//   - Not thread-safe, not even for reading (Line moves the cursors); the loaded message is used
//     by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace kestrom {

class LineStore {
public:
    static constexpr int32_t kUnlimited = INT32_MAX;
    static constexpr int32_t kLinesPerMark = 256;

    explicit LineStore(int32_t capacity = kUnlimited) : capacity_(capacity) {}
    ~LineStore();
    LineStore(LineStore&& other) noexcept;
    LineStore& operator=(LineStore&& other) noexcept;
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    [[nodiscard]] int32_t Count() const { return count_; }
    [[nodiscard]] bool Empty() const { return count_ == 0; }
    [[nodiscard]] int32_t Capacity() const { return capacity_; }
    // The line at `position` (1..Count()), or the empty text.
    [[nodiscard]] std::string_view Line(int32_t position) const;
    // Appends at the end (position Count() + 1); false, and nothing stored, when the store holds
    // its capacity already. The line may lie in the room TailSpace gave.
    bool Append(std::string_view line);
    // Room for at least `size` bytes right after the text held, the first `keep` of which are
    // bytes already written into the room the last call gave (carried over when the room has to
    // move to a new block). Valid until the next call that changes the store.
    [[nodiscard]] char* TailSpace(size_t size, size_t keep = 0);
    // The first `length` bytes of the room are the next line; false, and nothing stored, when the
    // store holds its capacity already.
    bool CommitTail(size_t length);
    // Where the room begins (right after the last line's text), and how many bytes it has before
    // TailSpace must move it to a new block; nullptr and 0 before the first block.
    [[nodiscard]] const char* Tail() const {
        return blocks_.empty() ? nullptr : blocks_.back().bytes + blocks_.back().used;
    }
    [[nodiscard]] size_t TailRoom() const {
        return blocks_.empty() ? 0 : blocks_.back().size - blocks_.back().used;
    }
    // Gives back the room after the last line (once a load is complete).
    void ShrinkToFit();
    // Empties the list and gives its memory back.
    void Clear();

    // Bytes of text held (line ends are not stored).
    [[nodiscard]] size_t TextBytes() const { return text_bytes_; }
    // Bytes allocated for the text blocks, the lengths and the marks together.
    [[nodiscard]] size_t AllocatedBytes() const;

    // Lines in order, for range-for and algorithms; positions are the index + 1.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = std::string_view;

        Iterator() = default;
        std::string_view operator*() const;
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return line_ == other.line_; }

    private:
        friend class LineStore;
        const LineStore* store_ = nullptr;
        int32_t line_ = 0;  // index from 0
        size_t block_ = 0;
        size_t offset_ = 0;
        size_t length_at_ = 0;
    };
    [[nodiscard]] Iterator begin() const;
    [[nodiscard]] Iterator end() const;

private:
    struct Block {
        char* bytes = nullptr;
        size_t size = 0;  // bytes allocated
        size_t used = 0;  // bytes of lines
        bool mapped = false;
    };
    // Where line `line` (index from 0) stands: its block and offset, and where its length is.
    struct Cursor {
        int32_t line = -1;
        uint32_t block = 0;
        size_t offset = 0;
        size_t length_at = 0;
    };
    struct Mark {
        size_t length_at;
        size_t offset;
        uint32_t block;
    };
    // A growable byte stream for the lengths and the marks (moved as it grows, without copying
    // once it is large; only offsets point into it).
    class ByteStream {
    public:
        ByteStream() = default;
        ~ByteStream();
        ByteStream(ByteStream&& other) noexcept;
        ByteStream& operator=(ByteStream&& other) noexcept;
        [[nodiscard]] const uint8_t* Data() const { return data_; }
        [[nodiscard]] size_t Size() const { return size_; }
        [[nodiscard]] size_t Allocated() const { return capacity_; }
        uint8_t* Grow(size_t more);  // room for `more` bytes at the end; size grows by it
        void ShrinkToFit();
        void Clear();

    private:
        void Reallocate(size_t capacity);
        uint8_t* data_ = nullptr;
        size_t size_ = 0;
        size_t capacity_ = 0;
        bool mapped_ = false;
    };

    static Block NewBlock(size_t size);
    static void FreeBlock(Block& block);
    static void TrimBlock(Block& block);
    // Decodes the length entry at `at`: the line's length and whether it opens the next block.
    static size_t DecodeLength(const uint8_t* at, size_t* length, bool* next_block);
    void Step(Cursor& cursor) const;  // to the next line
    [[nodiscard]] Mark MarkAt(int32_t index) const;
    void StoreLength(size_t length, bool next_block);

    int32_t capacity_;
    int32_t count_ = 0;
    size_t text_bytes_ = 0;
    std::vector<Block> blocks_;
    // The next line opens a new block (set when the room moved to one).
    bool next_in_new_block_ = false;
    ByteStream lengths_;
    ByteStream marks_;  // a Mark for every kLinesPerMark-th line
    mutable std::array<Cursor, 4> cursors_{};
    mutable size_t next_cursor_ = 0;
};

class LineNumbers {
public:
    [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(numbers_.size()); }
    [[nodiscard]] bool Empty() const { return numbers_.empty(); }
    [[nodiscard]] int32_t Number(int32_t position) const {
        return position >= 1 && position <= Count() ? numbers_[static_cast<size_t>(position) - 1]
                                                    : 0;
    }
    void Append(int32_t number) { numbers_.push_back(number); }
    void Clear() { std::vector<int32_t>().swap(numbers_); }
    void ShrinkToFit() { numbers_.shrink_to_fit(); }
    [[nodiscard]] size_t AllocatedBytes() const { return numbers_.capacity() * sizeof(int32_t); }
    [[nodiscard]] auto begin() const { return numbers_.begin(); }
    [[nodiscard]] auto end() const { return numbers_.end(); }

private:
    std::vector<int32_t> numbers_;
};

}  // namespace kestrom
