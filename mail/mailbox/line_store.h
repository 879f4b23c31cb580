// LineStore: a list of text lines numbered from 1, the form in which the loaded message keeps its
// header lines, message lines, boundaries and attachment names. LineNumbers: the same for line
// numbers (the part starts).
//
// Contract:
//   - Positions run from 1 to Count(); position 0 is never used, and an empty list has Count() 0.
//     Line(k) outside 1..Count() is the empty text; Number(k) outside it is 0.
//   - A line is bytes of any value (zero bytes included) and any length; the store keeps them as
//     given, without a line end.
//   - Append copies the line once, into a block that is never moved or resized afterwards: a
//     growing store never copies the lines it already holds, so loading a message takes time and
//     memory that grow with its size. Only the index (one view per line) is reallocated as it
//     grows. Blocks are kBlockSize bytes, or one block of the line's own size for a longer line.
//   - A store made with a capacity holds at most that many lines: Append beyond it stores nothing
//     and returns false. The header lines use kHeaderLineCapacity (their count is a 16-bit number).
//   - The views returned (Line, begin/end) stay valid until Clear() or the store's destruction.
//   - Not thread-safe; the loaded message is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kestrom {

class LineStore {
public:
    static constexpr int32_t kUnlimited = INT32_MAX;
    static constexpr size_t kBlockSize = 256 * 1024;

    explicit LineStore(int32_t capacity = kUnlimited) : capacity_(capacity) {}
    LineStore(LineStore&&) noexcept = default;
    LineStore& operator=(LineStore&&) noexcept = default;

    [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
    [[nodiscard]] bool Empty() const { return lines_.empty(); }
    [[nodiscard]] int32_t Capacity() const { return capacity_; }
    // The line at `position` (1..Count()), or the empty text.
    [[nodiscard]] std::string_view Line(int32_t position) const {
        return position >= 1 && position <= Count() ? lines_[static_cast<size_t>(position) - 1]
                                                    : std::string_view();
    }
    // Appends at the end (position Count() + 1); false, and nothing stored, when the store holds
    // its capacity already.
    bool Append(std::string_view line);
    // Makes room in the index for `count` lines in all, when the number is known before loading.
    void ReserveLines(int32_t count) {
        if (count > 0) lines_.reserve(static_cast<size_t>(count));
    }
    // Empties the list and gives its memory back.
    void Clear();

    // Lines in order, for range-for; positions are the index + 1.
    [[nodiscard]] auto begin() const { return lines_.begin(); }
    [[nodiscard]] auto end() const { return lines_.end(); }
    // Bytes of text held (line ends are not stored).
    [[nodiscard]] size_t TextBytes() const { return text_bytes_; }
    // Bytes allocated for the text blocks and the index together.
    [[nodiscard]] size_t AllocatedBytes() const;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        size_t used = 0;
    };
    char* Reserve(size_t length);

    int32_t capacity_;
    std::vector<Block> blocks_;
    std::vector<std::string_view> lines_;
    size_t text_bytes_ = 0;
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
    [[nodiscard]] auto begin() const { return numbers_.begin(); }
    [[nodiscard]] auto end() const { return numbers_.end(); }

private:
    std::vector<int32_t> numbers_;
};

}  // namespace kestrom
