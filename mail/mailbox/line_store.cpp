/*
 * Stores a message's lines in three growing areas: text in blocks, one length entry per line in a
 * byte stream, and a mark for every kLinesPerMark-th line in another. A text block is never moved
 * or grown, only cut at its end, so its views last until Clear. Line starts from its group's mark,
 * or from a remembered cursor, and steps through length entries; iteration steps the same way.
 * Append keeps a line already written in the last block's free room, or copies it there. When the
 * block is full, a new block opens and the first line in it carries a flag in its length entry.
 */
#include "mail/mailbox/line_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace kestrom {
namespace {

// Blocks and streams of this size and more are mapped from the system directly, so what a store
// gives back (a block's unused end, a shrunk stream) is returned to the system at once and a
// growing stream is moved without copying its bytes.
constexpr size_t kMapFrom = 64 * 1024;
// The smallest new text block. TailSpace also takes at least an eighth of the text stored so far,
// so at 1 MiB stored a new block is at least 128 KiB.
constexpr size_t kFirstBlock = 4096;

size_t PageSize() {
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

size_t RoundToPages(size_t bytes) {
    const size_t page = PageSize();
    // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192 and 8192 stays 8192.
    return (bytes + page - 1) / page * page;
}

void* MapBytes(size_t size) {
    // A failed mapping throws std::bad_alloc, just as a failed malloc does elsewhere in this file.
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    return at;
}

// A length entry: the line's length shifted left by one, the low bit set when the line opens the
// next block; 7 bits a byte, least significant first, the high bit set on all but the last.
constexpr size_t kLongestEntry = 10;

// Writes seven bits a byte, low bits first: 300 gives 0xAC then 0x02. A 64-bit value never needs
// more than kLongestEntry bytes.
size_t EncodeEntry(uint8_t* at, uint64_t value) {
    size_t n = 0;
    while (value >= 0x80) {
        at[n++] = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    at[n++] = static_cast<uint8_t>(value);
    return n;
}

}  // namespace

// ---- ByteStream ----

LineStore::ByteStream::~ByteStream() {
    Clear();
}

// The other stream is left empty and unmapped, so its destructor's Clear frees nothing.
LineStore::ByteStream::ByteStream(ByteStream&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

LineStore::ByteStream& LineStore::ByteStream::operator=(ByteStream&& other) noexcept {
    if (this != &other) {
        Clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

// Moves the bytes into a buffer of `capacity` bytes. At kMapFrom and above, the capacity is
// rounded to pages and mapped, and a mapped buffer grows by mremap without copying. Below it, a
// mapped buffer is copied into malloc memory and unmapped, and a malloc buffer is reallocated. A
// capacity of zero frees everything.
void LineStore::ByteStream::Reallocate(size_t capacity) {
    if (capacity == 0) {
        Clear();
        return;
    }
    if (capacity >= kMapFrom) {
        capacity = RoundToPages(capacity);
        void* at = nullptr;
        if (mapped_) {
            at = ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
            if (at == MAP_FAILED) throw std::bad_alloc();
        } else {
            at = MapBytes(capacity);
            if (size_ > 0) std::memcpy(at, data_, size_);
            std::free(data_);
        }
        data_ = static_cast<uint8_t*>(at);
        mapped_ = true;
    } else if (mapped_) {
        void* at = std::malloc(capacity);
        if (!at) throw std::bad_alloc();
        std::memcpy(at, data_, std::min(size_, capacity));
        ::munmap(data_, capacity_);
        data_ = static_cast<uint8_t*>(at);
        mapped_ = false;
    } else {
        void* at = std::realloc(data_, capacity);
        if (!at) throw std::bad_alloc();
        data_ = static_cast<uint8_t*>(at);
    }
    capacity_ = capacity;
}

uint8_t* LineStore::ByteStream::Grow(size_t more) {
    if (capacity_ - size_ < more) {
        // Grows by at least a quarter of the capacity and to no less than 256 bytes, so many small
        // Grow calls reallocate rarely: 256, 320, 400, 500.
        Reallocate(std::max({size_ + more, capacity_ + capacity_ / 4, size_t{256}}));
    }
    // The pointer is only good until the next Grow, which may move the buffer.
    uint8_t* at = data_ + size_;
    size_ += more;
    return at;
}

void LineStore::ByteStream::ShrinkToFit() {
    // A mapped or large stream shrinks to whole pages; one mapped but now under kMapFrom goes back
    // to malloc at exactly its size. For example, 70000 bytes in a mapping of 81920 keep 73728
    // with 4096-byte pages.
    const size_t wanted = size_ >= kMapFrom || mapped_ ? RoundToPages(size_) : size_;
    if (wanted < capacity_) Reallocate(size_ < kMapFrom && mapped_ ? size_ : wanted);
}

void LineStore::ByteStream::Clear() {
    if (mapped_) {
        ::munmap(data_, capacity_);
    } else {
        std::free(data_);
    }
    data_ = nullptr;
    size_ = capacity_ = 0;
    mapped_ = false;
}

// ---- blocks ----

LineStore::Block LineStore::NewBlock(size_t size) {
    // Large blocks are mapped and page-rounded so TrimBlock can later unmap their unused end;
    // small ones come from malloc at the exact size.
    Block block;
    if (size >= kMapFrom) {
        block.size = RoundToPages(size);
        block.bytes = static_cast<char*>(MapBytes(block.size));
        block.mapped = true;
    } else {
        block.size = size;
        block.bytes = static_cast<char*>(std::malloc(size));
        if (!block.bytes) throw std::bad_alloc();
    }
    return block;
}

void LineStore::FreeBlock(Block& block) {
    if (block.mapped) {
        // A block trimmed while it held no text was already unmapped whole and has size 0.
        if (block.size > 0) ::munmap(block.bytes, block.size);
    } else {
        std::free(block.bytes);
    }
    block = Block{};
}

void LineStore::TrimBlock(Block& block) {
    // Only mapped blocks: the end of a mapping is given back where it stands, so the lines in
    // it keep their addresses.
    if (!block.mapped) return;
    // Keeps only the pages that hold text: 5000 used bytes of a 65536-byte mapping keep 8192 and
    // give back 57344.
    const size_t keep = RoundToPages(block.used);
    if (keep < block.size) {
        ::munmap(block.bytes + keep, block.size - keep);
        block.size = keep;
    }
}

// ---- the store ----

LineStore::~LineStore() {
    Clear();
}

// The other store keeps capacity_ and next_cursor_ but loses its lines, blocks and cursors.
LineStore::LineStore(LineStore&& other) noexcept
    : capacity_(other.capacity_),
      count_(std::exchange(other.count_, 0)),
      text_bytes_(std::exchange(other.text_bytes_, 0)),
      blocks_(std::move(other.blocks_)),
      next_in_new_block_(std::exchange(other.next_in_new_block_, false)),
      lengths_(std::move(other.lengths_)),
      marks_(std::move(other.marks_)),
      cursors_(other.cursors_),
      next_cursor_(other.next_cursor_) {
    // A moved-from vector's contents are unspecified, so it is cleared and keeps no block this
    // store now owns.
    other.blocks_.clear();
    other.cursors_ = {};
}

LineStore& LineStore::operator=(LineStore&& other) noexcept {
    if (this != &other) {
        Clear();
        capacity_ = other.capacity_;
        count_ = std::exchange(other.count_, 0);
        text_bytes_ = std::exchange(other.text_bytes_, 0);
        blocks_ = std::move(other.blocks_);
        other.blocks_.clear();
        next_in_new_block_ = std::exchange(other.next_in_new_block_, false);
        lengths_ = std::move(other.lengths_);
        marks_ = std::move(other.marks_);
        cursors_ = std::exchange(other.cursors_, {});
        next_cursor_ = other.next_cursor_;
    }
    return *this;
}

// Takes bytes while their high bit is set. The value's low bit is the next-block flag and the rest
// is the length, so entry 0xAC 0x02 is 300: length 150, flag clear. Returns the bytes read, so
// callers can step past the entry.
size_t LineStore::DecodeLength(const uint8_t* at, size_t* length, bool* next_block) {
    uint64_t value = 0;
    size_t n = 0;
    int shift = 0;
    uint8_t byte = 0;
    do {
        byte = at[n++];
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    *length = static_cast<size_t>(value >> 1);
    *next_block = (value & 1) != 0;
    return n;
}

// Encodes into a local array first, because the entry's size is known only after encoding and Grow
// reserves exactly that many bytes.
void LineStore::StoreLength(size_t length, bool next_block) {
    uint8_t entry[kLongestEntry];
    const size_t n =
        EncodeEntry(entry, (static_cast<uint64_t>(length) << 1) | (next_block ? 1 : 0));
    std::memcpy(lengths_.Grow(n), entry, n);
}

// Marks are kept as raw bytes, so each one is copied out rather than read in place.
LineStore::Mark LineStore::MarkAt(int32_t index) const {
    Mark mark;
    std::memcpy(&mark, marks_.Data() + static_cast<size_t>(index) * sizeof(Mark), sizeof mark);
    return mark;
}

// Moves past the line's entry and text. The next entry is only read while a next line exists; when
// its flag is set, the cursor goes to offset 0 of the following block.
void LineStore::Step(Cursor& cursor) const {
    size_t length = 0;
    bool next_block = false;
    cursor.length_at += DecodeLength(lengths_.Data() + cursor.length_at, &length, &next_block);
    cursor.offset += length;
    ++cursor.line;
    if (cursor.line < count_) {
        DecodeLength(lengths_.Data() + cursor.length_at, &length, &next_block);
        if (next_block) {
            ++cursor.block;
            cursor.offset = 0;
        }
    }
}

std::string_view LineStore::Line(int32_t position) const {
    // Positions count from 1; anything outside 1..count_ gives an empty view, the same as an empty
    // line.
    if (position < 1 || position > count_) return {};
    const int32_t line = position - 1;
    // The mark gives the block, offset and entry of the first line in this line's group.
    const Mark mark = MarkAt(line / kLinesPerMark);
    Cursor cursor{line / kLinesPerMark * kLinesPerMark, mark.block, mark.offset, mark.length_at};
    size_t slot = cursors_.size();
    // Uses a remembered cursor at or before the line but not before the mark, so reading in order
    // steps once per line; the last match in the array wins.
    for (size_t i = 0; i < cursors_.size(); ++i) {
        if (cursors_[i].line >= cursor.line && cursors_[i].line <= line) {
            cursor = cursors_[i];
            slot = i;
        }
    }
    while (cursor.line < line) Step(cursor);
    // A new position takes the slots in turn, replacing the oldest; a reused slot just moves
    // forward.
    if (slot == cursors_.size()) slot = next_cursor_++ % cursors_.size();
    cursors_[slot] = cursor;
    size_t length = 0;
    bool next_block = false;
    DecodeLength(lengths_.Data() + cursor.length_at, &length, &next_block);
    // An empty line may have no block to stand in, so blocks_ is not indexed for it.
    if (length == 0) return {};
    return {blocks_[cursor.block].bytes + cursor.offset, length};
}

// Gives room for `size` bytes after the last line's text. When the last block lacks room, the
// `keep` bytes already written there are copied to the start of a new block, the old block is
// trimmed, and the next line is flagged to open the new block.
char* LineStore::TailSpace(size_t size, size_t keep) {
    if (!blocks_.empty()) {
        Block& back = blocks_.back();
        if (back.size - back.used >= size) return back.bytes + back.used;
    }
    size = std::max(size, keep);
    Block block = NewBlock(std::max({size, kFirstBlock, text_bytes_ / 8}));
    if (!blocks_.empty()) {
        Block& back = blocks_.back();
        if (keep > 0) std::memcpy(block.bytes, back.bytes + back.used, keep);
        if (back.used == 0) {
            // A block that holds no text (none, or only empty lines, which stand at its start
            // whatever block that is) is replaced where it stands.
            FreeBlock(back);
            back = block;
            return back.bytes;
        }
        TrimBlock(back);
        // CommitTail stores this flag in the next line's entry; that flag is how Step finds the
        // new block.
        next_in_new_block_ = true;
    }
    blocks_.push_back(block);
    return blocks_.back().bytes;
}

bool LineStore::CommitTail(size_t length) {
    // Past capacity_ the line is refused and nothing is stored.
    if (count_ >= capacity_) return false;
    const uint32_t block = blocks_.empty() ? 0 : static_cast<uint32_t>(blocks_.size() - 1);
    const size_t offset = blocks_.empty() ? 0 : blocks_.back().used;
    // The mark is taken before this line's entry is stored, so it points at this line's own entry
    // and text.
    if (count_ % kLinesPerMark == 0) {
        const Mark mark{lengths_.Size(), offset, block};
        std::memcpy(marks_.Grow(sizeof mark), &mark, sizeof mark);
    }
    StoreLength(length, next_in_new_block_);
    next_in_new_block_ = false;
    // An empty line stores only its entry; it needs no block.
    if (length > 0) blocks_.back().used += length;
    text_bytes_ += length;
    ++count_;
    return true;
}

bool LineStore::Append(std::string_view line) {
    if (count_ >= capacity_) return false;
    if (line.empty()) return CommitTail(0);
    if (!blocks_.empty()) {
        // A line already written into the room after the last line is moved to its start.
        Block& back = blocks_.back();
        const auto at = reinterpret_cast<uintptr_t>(line.data());
        const auto room = reinterpret_cast<uintptr_t>(back.bytes + back.used);
        // The line must lie wholly inside the free room after back.used; a line anywhere else is
        // copied.
        if (at >= room && at + line.size() <= room + (back.size - back.used)) {
            if (at != room) std::memmove(back.bytes + back.used, line.data(), line.size());
            return CommitTail(line.size());
        }
    }
    // When TailSpace opens a block, CommitTail records this line as the first in it, with the flag
    // set.
    std::memcpy(TailSpace(line.size()), line.data(), line.size());
    return CommitTail(line.size());
}

// Only the last block can hold unused mapped room, because earlier ones were trimmed when the next
// one opened.
void LineStore::ShrinkToFit() {
    if (!blocks_.empty()) TrimBlock(blocks_.back());
    lengths_.ShrinkToFit();
    marks_.ShrinkToFit();
}

// Counts what was taken from the system, unused room included, not the bytes of text.
size_t LineStore::AllocatedBytes() const {
    size_t bytes = lengths_.Allocated() + marks_.Allocated();
    for (const Block& block : blocks_) bytes += block.size;
    return bytes;
}

void LineStore::Clear() {
    for (Block& block : blocks_) FreeBlock(block);
    // Swapping with an empty vector releases its storage, which clear alone would keep.
    std::vector<Block>().swap(blocks_);
    marks_.Clear();
    lengths_.Clear();
    count_ = 0;
    text_bytes_ = 0;
    next_in_new_block_ = false;
    // Remembered cursors point into the freed areas, so they are reset together with them.
    cursors_ = {};
    next_cursor_ = 0;
}

// ---- iteration ----

LineStore::Iterator LineStore::begin() const {
    Iterator it;
    it.store_ = this;
    if (count_ > 0) {
        const Mark mark = MarkAt(0);
        it.block_ = mark.block;
        it.offset_ = mark.offset;
        it.length_at_ = mark.length_at;
    }
    return it;
}

LineStore::Iterator LineStore::end() const {
    Iterator it;
    it.store_ = this;
    it.line_ = count_;
    return it;
}

// The length is decoded afresh on each dereference; an empty line never indexes blocks_.
std::string_view LineStore::Iterator::operator*() const {
    size_t length = 0;
    bool next_block = false;
    DecodeLength(store_->lengths_.Data() + length_at_, &length, &next_block);
    if (length == 0) return {};
    return {store_->blocks_[block_].bytes + offset_, length};
}

// Uses the same Step as Line, so the next-block flag is followed the same way.
LineStore::Iterator& LineStore::Iterator::operator++() {
    Cursor cursor{line_, static_cast<uint32_t>(block_), offset_, length_at_};
    store_->Step(cursor);
    line_ = cursor.line;
    block_ = cursor.block;
    offset_ = cursor.offset;
    length_at_ = cursor.length_at;
    return *this;
}

}  // namespace kestrom
