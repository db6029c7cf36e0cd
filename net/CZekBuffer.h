// CZekBuffer: the growable byte buffer of the network library. Not thread-safe: each buffer
// belongs to one thread at a time (or to the lock its owner names).
//
// Capacity is always a whole number of kilobytes and never shrinks while the buffer lives. A growth
// at least doubles the capacity, so a message built chunk by chunk costs linear time. The bytes sit
// behind a little free room, so that putting a stage header in front of them or taking a frame off
// their front does not move them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CZekBuffer {
public:
    CZekBuffer() = default;
    virtual ~CZekBuffer() = default;
    CZekBuffer(const CZekBuffer&) = delete;
    CZekBuffer& operator=(const CZekBuffer&) = delete;
    CZekBuffer(CZekBuffer&& other) noexcept;
    CZekBuffer& operator=(CZekBuffer&& other) noexcept;

    // Empties the buffer and makes sure at least 1024 bytes are reserved.
    void Clear();
    void Append(const void* bytes, std::size_t n);
    void Prepend(const void* bytes, std::size_t n);
    // Copies the first n bytes (at most Length()) to destination and removes them; returns the count
    // copied. When n is larger than the capacity, nothing happens and the result is 0.
    std::size_t Read(void* destination, std::size_t n);
    // Removes the first n bytes, with the limits of Read; returns the count removed.
    std::size_t Consume(std::size_t n);

    std::size_t Length() const { return length_; }
    // The byte at offset, or null when offset is not below Length().
    const std::uint8_t* At(std::size_t offset) const;
    std::size_t Capacity() const { return capacity_; }

    // The valid bytes (null while nothing was ever reserved); moved by any call that adds bytes.
    std::uint8_t* Data() { return data_ ? data_.get() + start_ : nullptr; }
    const std::uint8_t* Data() const { return data_ ? data_.get() + start_ : nullptr; }
    // Lengthens the buffer by n bytes left for the caller to write, and returns their start.
    std::uint8_t* AppendSpace(std::size_t n);
    // Lengthens the buffer by n bytes in front of the others, left for the caller to write, and
    // returns their start (the new Data()).
    std::uint8_t* PrependSpace(std::size_t n);
    // Cuts the buffer to its first n bytes (nothing when n is not below Length()).
    void Truncate(std::size_t n);
    void Swap(CZekBuffer& other) noexcept;

private:
    // Makes room for front bytes before the data and back bytes after it.
    void MakeRoom(std::size_t front, std::size_t back);
    void RewindIfEmpty();

    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t start_ = 0; // offset of the first valid byte in data_
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
};
