#include "mail/mailbox/line_store.h"

#include <cstring>

namespace kestrom {

char* LineStore::Reserve(size_t length) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < length) {
        Block block;
        block.size = length > kBlockSize ? length : kBlockSize;
        block.bytes = std::make_unique_for_overwrite<char[]>(block.size);
        blocks_.push_back(std::move(block));
    }
    Block& block = blocks_.back();
    char* at = block.bytes.get() + block.used;
    block.used += length;
    return at;
}

bool LineStore::Append(std::string_view line) {
    if (Count() >= capacity_) return false;
    if (line.empty()) {
        lines_.emplace_back();
        return true;
    }
    char* at = Reserve(line.size());
    std::memcpy(at, line.data(), line.size());
    lines_.emplace_back(at, line.size());
    text_bytes_ += line.size();
    return true;
}

size_t LineStore::AllocatedBytes() const {
    size_t bytes = lines_.capacity() * sizeof(std::string_view);
    for (const Block& block : blocks_) bytes += block.size;
    return bytes;
}

void LineStore::Clear() {
    std::vector<std::string_view>().swap(lines_);
    std::vector<Block>().swap(blocks_);
    text_bytes_ = 0;
}

}  // namespace kestrom
