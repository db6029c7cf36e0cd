// A growable byte block with a cursor: appends land at the cursor. The replay recorder and
// player keep one replay in it. Invariant after every operation but Skip:
// data <= cursor <= data + size, and size < capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class ByteBuffer {
public:
    ByteBuffer(); // size 0, capacity 32 zeroed bytes, cursor at the start
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    std::uint8_t* GetData() { return data_.get(); }
    const std::uint8_t* GetData() const { return data_.get(); }
    std::uint8_t* GetCursor() { return data_.get() + cursor_; }
    std::int32_t GetSize() const { return size_; }
    std::int32_t GetCapacity() const { return capacity_; }
    // Byte n, or null when n is negative or beyond the size (n == size gives the end).
    std::uint8_t* GetAt(std::int32_t n);
    // Copies the bytes to the cursor, grows the size by n and moves the cursor past them;
    // returns the new size. Grows first while size + n >= capacity. After a Seek backwards the
    // bytes overwrite from the cursor and the size still grows by n. A negative n, or one that
    // would take the size past the int32 range, appends nothing.
    std::int32_t Append(const void* bytes, std::int32_t n);
    // Doubles the capacity, keeping the bytes and the cursor's place.
    void Grow();
    // Size 0, cursor at the start, every byte zeroed; the capacity stays.
    void Clear();
    // Cursor to min(position, size); a negative position goes to the start.
    void Seek(std::int32_t position);
    // Moves the cursor by n without a bound check: the caller keeps it inside the data.
    void Skip(std::int32_t n) { cursor_ += n; }

private:
    std::int32_t size_ = 0;
    std::int32_t capacity_ = 32;
    std::unique_ptr<std::uint8_t[]> data_;
    std::int64_t cursor_ = 0; // offset from the data
};
