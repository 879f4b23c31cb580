#include "mail/mailbox/pop3_line_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mail/mailbox/line_store.h"

namespace kestrom {

Pop3LineBuffer::Pop3LineBuffer(size_t max_line) : max_line_(max_line > 0 ? max_line : 1) {}

Pop3LineBuffer::ReceiveIntoStore::ReceiveIntoStore(Pop3LineBuffer& buffer, LineStore& store)
    : buffer_(buffer) {
    buffer_.SwitchTo(&store);
}

Pop3LineBuffer::ReceiveIntoStore::~ReceiveIntoStore() {
    buffer_.SwitchTo(nullptr);
}

void Pop3LineBuffer::SwitchTo(LineStore* store) {
    if (store && !store_) {
        // The buffer's own memory is made large enough now for what may be pending when the
        // store is left (at most a line and one receive), so leaving never needs memory.
        (void)ReceiveSpace(max_line_ + kMaxPop3Line);
        const size_t pending = end_ - start_;
        char* const room = store->TailSpace(pending);
        if (pending > 0) std::memcpy(room, data_.get() + start_, pending);
        clean_ -= start_;
        end_ -= start_;
        start_ = 0;
        store_ = store;
        room_ = room;
    } else if (!store && store_) {
        FollowStore();
        const size_t pending = end_ - start_;
        if (pending > 0) std::memcpy(data_.get(), room_ + start_, std::min(pending, capacity_));
        clean_ -= start_;
        end_ = std::min(pending, capacity_);
        start_ = 0;
        store_ = nullptr;
        room_ = nullptr;
    }
}

void Pop3LineBuffer::FollowStore() {
    if (!store_) return;
    const auto tail = reinterpret_cast<uintptr_t>(store_->Tail());
    const auto room = reinterpret_cast<uintptr_t>(room_);
    if (tail == room) return;
    if (tail > room && tail - room <= start_) {
        // The store took the line(s) delivered last: they now stand before its new tail.
        const size_t taken = tail - room;
        start_ -= taken;
        clean_ -= taken;
        end_ -= taken;
        room_ += taken;
        return;
    }
    // Something else was done to the store (outside this buffer's contract): what was pending
    // cannot be trusted to be there any more.
    start_ = clean_ = end_ = 0;
    room_ = const_cast<char*>(store_->Tail());
}

char* Pop3LineBuffer::ReceiveSpace(size_t size) {
    if (store_) {
        FollowStore();
        if (store_->TailRoom() < end_ + size) {
            // Out of room: the pending bytes go to the room's start, and the room to a new
            // block if it is still too small.
            if (start_ > 0) std::memmove(room_, room_ + start_, end_ - start_);
            clean_ -= start_;
            end_ -= start_;
            start_ = 0;
            room_ = store_->TailSpace(end_ + size, end_);
        }
        return room_ + end_;
    }
    if (capacity_ - end_ < size && start_ > 0) {
        // Move the pending bytes to the front; they are at most one line and one receive.
        std::memmove(data_.get(), data_.get() + start_, end_ - start_);
        clean_ -= start_;
        end_ -= start_;
        start_ = 0;
    }
    if (capacity_ - end_ < size) {
        size_t grown = capacity_ ? capacity_ * 2 : 4096;
        while (grown - end_ < size) grown *= 2;
        auto bigger = std::make_unique_for_overwrite<char[]>(grown);
        if (end_ > 0) std::memcpy(bigger.get(), data_.get(), end_);
        data_ = std::move(bigger);
        capacity_ = grown;
    }
    return data_.get() + end_;
}

void Pop3LineBuffer::Commit(size_t received) {
    end_ += received;
    if (!store_ && end_ > capacity_) end_ = capacity_;
}

void Pop3LineBuffer::Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(ReceiveSpace(bytes.size()), bytes.data(), bytes.size());
    Commit(bytes.size());
}

std::optional<std::string_view> Pop3LineBuffer::TakeLine() {
    FollowStore();
    char* const data = Data();
    // Fast path: the line's end is here, it holds no CR but perhaps one right before the LF, and
    // it is short enough: deliver it where it stands.
    if (clean_ < end_) {
        const char* lf = static_cast<const char*>(std::memchr(data + clean_, '\n', end_ - clean_));
        if (lf) {
            const size_t lf_at = static_cast<size_t>(lf - data);
            size_t content_end = lf_at;
            if (content_end > clean_ && data[content_end - 1] == '\r') --content_end;
            if (content_end - start_ <= max_line_ &&
                !std::memchr(data + clean_, '\r', content_end - clean_)) {
                const std::string_view line(data + start_, content_end - start_);
                start_ = clean_ = lf_at + 1;
                return line;
            }
        }
    }
    // Byte by byte: CRs are dropped by moving the bytes after them down over them.
    size_t at = clean_;
    while (at < end_) {
        const char c = data[at];
        if (c == '\n') {
            const std::string_view line(data + start_, clean_ - start_);
            start_ = clean_ = at + 1;
            return line;
        }
        if (c == '\r') {
            ++at;
            continue;
        }
        if (clean_ - start_ == max_line_) {
            // A full line with more of it to come: the rest is the next line.
            const std::string_view line(data + start_, clean_ - start_);
            start_ = clean_ = at;
            return line;
        }
        data[clean_++] = c;
        ++at;
    }
    end_ = clean_;  // only CRs were left after the clean part
    return std::nullopt;
}

std::string_view Pop3LineBuffer::TakePartial() {
    FollowStore();
    const std::string_view part(Data() + start_, clean_ - start_);
    start_ = clean_;
    if (end_ < clean_) end_ = clean_;
    return part;
}

}  // namespace kestrom
