/*
 * Stores bytes in one block that doubles when it fills up. Append writes at the cursor and then
 * moves both cursor and size; growing replaces the storage, so pointers obtained earlier no longer
 * hold.
 */
#include "engine/core/ByteBuffer.h"

#include <cstring>
#include <limits>

ByteBuffer::ByteBuffer() : data_(std::make_unique<std::uint8_t[]>(32)) {}

std::uint8_t* ByteBuffer::GetAt(std::int32_t n)
{
    if (n < 0 || n > size_) {
        return nullptr;
    }
    return data_.get() + n;
}

std::int32_t ByteBuffer::Append(const void* bytes, std::int32_t n)
{
    // This is 2^30, the largest capacity that doubling from 32 reaches within an int32.
    constexpr std::int64_t kMaxCapacity = std::numeric_limits<std::int32_t>::max() / 2 + 1;
    if (n < 0 || cursor_ < 0 || static_cast<std::int64_t>(size_) + n >= kMaxCapacity || cursor_ + n >= kMaxCapacity) {
        return size_;
    }
    // Growing at equality keeps the size below the capacity: 30 bytes plus 2 already turns 32 into
    // 64.
    while (static_cast<std::int64_t>(size_) + n >= capacity_) {
        Grow();
    }
    // A Skip may have left the cursor past the end; the bytes still land at the cursor.
    while (cursor_ + n >= capacity_) {
        Grow();
    }
    if (n > 0) {
        std::memcpy(data_.get() + cursor_, bytes, static_cast<std::size_t>(n));
    }
    cursor_ += n;
    size_ += n;
    return size_;
}

void ByteBuffer::Grow()
{
    const std::int32_t grown = capacity_ * 2;
    auto data = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(grown));
    // The whole old capacity is copied, not just size_ bytes, and the new half starts zeroed.
    std::memcpy(data.get(), data_.get(), static_cast<std::size_t>(capacity_));
    data_ = std::move(data);
    capacity_ = grown;
}

void ByteBuffer::Clear()
{
    size_ = 0;
    cursor_ = 0;
    std::memset(data_.get(), 0, static_cast<std::size_t>(capacity_));
}

void ByteBuffer::Seek(std::int32_t position)
{
    cursor_ = position < 0 ? 0 : (position < size_ ? position : size_);
}
