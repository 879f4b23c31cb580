#include "mail/mailbox/pop3_line_buffer.h"

#include <cstring>

namespace kestrom {

Pop3LineBuffer::Pop3LineBuffer(size_t max_line) : max_line_(max_line > 0 ? max_line : 1) {}

char* Pop3LineBuffer::ReceiveSpace(size_t size) {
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
    if (end_ > capacity_) end_ = capacity_;
}

void Pop3LineBuffer::Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(ReceiveSpace(bytes.size()), bytes.data(), bytes.size());
    Commit(bytes.size());
}

std::optional<std::string_view> Pop3LineBuffer::TakeLine() {
    char* const data = data_.get();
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
    const std::string_view part(data_.get() + start_, clean_ - start_);
    start_ = clean_;
    if (end_ < clean_) end_ = clean_;
    return part;
}

}  // namespace kestrom
