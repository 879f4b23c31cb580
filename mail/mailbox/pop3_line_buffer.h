// Pop3LineBuffer: the bytes received from a POP3 server and not yet delivered, cut into lines.
// Pure: the session (pop3_session.h) receives into it and takes lines out; tests and the fuzz
// target feed it bytes directly.
//
// Line rules:
//   - A line is every byte up to the next LF, without the LF; every CR in it is dropped, wherever
//     it stands.
//   - A line holds at most max_line bytes (65536 in the session). When a line has that many and
//     more of it follows (a byte other than CR or LF), it is delivered and the rest becomes the
//     next line. A line of exactly max_line bytes followed by its LF is one line.
//   - TakeLine delivers a complete line, or nothing while the line's end has not arrived.
//   - TakePartial delivers what has arrived of an incomplete line (possibly nothing) and forgets
//     it; the session uses it when a wait runs out or the server closed the connection.
//
// Memory and time: bytes are received straight into the buffer (ReceiveSpace + Commit); a line
// that holds no CR is delivered as a view into it without a copy. What is kept of an incomplete
// line is never more than max_line bytes plus one receive, and no byte is looked at twice, so
// reading takes time that grows with the bytes read, whatever the line lengths and the receive
// sizes. A view returned stays valid until the next call that changes the buffer.
//
// Receiving into a line store: while a ReceiveIntoStore lives, the buffer keeps its bytes in the
// room after the store's last line (LineStore::TailSpace) instead of its own memory, so a whole
// message is received where its lines stay: a delivered line that is appended to the store
// (LineStore::Append with the view, or a part of it such as the line without a stuffed dot) is
// only moved down over the line ends before it, never copied into another buffer. Meanwhile
// nothing but lines this buffer delivered may be appended to that store; a line delivered and
// not appended (the terminator) is simply left behind. Bytes still pending when it ends go back
// to the buffer's own memory.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace kestrom {

inline constexpr size_t kMaxPop3Line = 65536;

class LineStore;

class Pop3LineBuffer {
public:
    explicit Pop3LineBuffer(size_t max_line = kMaxPop3Line);
    Pop3LineBuffer(const Pop3LineBuffer&) = delete;
    Pop3LineBuffer& operator=(const Pop3LineBuffer&) = delete;

    // Receives into `store` for its lifetime (see above).
    class ReceiveIntoStore {
    public:
        ReceiveIntoStore(Pop3LineBuffer& buffer, LineStore& store);
        ~ReceiveIntoStore();
        ReceiveIntoStore(const ReceiveIntoStore&) = delete;
        ReceiveIntoStore& operator=(const ReceiveIntoStore&) = delete;

    private:
        Pop3LineBuffer& buffer_;
    };

    // Room for at least `size` more bytes at the end; write into it, then Commit what was written.
    [[nodiscard]] char* ReceiveSpace(size_t size);
    void Commit(size_t received);
    // ReceiveSpace + copy + Commit.
    void Append(std::string_view bytes);

    [[nodiscard]] std::optional<std::string_view> TakeLine();
    // Call after TakeLine returned nothing.
    [[nodiscard]] std::string_view TakePartial();

    // True when no byte is held (neither a line nor part of one).
    [[nodiscard]] bool Empty() const { return start_ == end_; }
    void Clear() { start_ = clean_ = end_ = 0; }

private:
    // The bytes: the buffer's own memory, or the room in the store it receives into.
    [[nodiscard]] char* Data() const { return store_ ? room_ : data_.get(); }
    // Takes account of the lines the store took since the last call (they left the room's start).
    void FollowStore();
    void SwitchTo(LineStore* store);

    size_t max_line_;
    std::unique_ptr<char[]> data_;
    size_t capacity_ = 0;
    LineStore* store_ = nullptr;
    char* room_ = nullptr;  // with a store: where the offsets below count from
    // [start_, clean_): bytes of the current line seen so far, CRs already taken out.
    // [clean_, end_): bytes not looked at yet.
    size_t start_ = 0;
    size_t clean_ = 0;
    size_t end_ = 0;
};

}  // namespace kestrom
