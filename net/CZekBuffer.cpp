/*
 * Keeps a run of bytes inside a larger block, at start_ for length_ bytes, with start_ + length_
 * never above capacity_. Additions take free room at either end and call MakeRoom when it is
 * short, while removals only move the bounds. Emptying the run puts start_ back to the headroom.
 */
#include "net/CZekBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kGrain = 1024;
// Free room kept in front of the bytes: enough for two stage prefixes.
constexpr std::size_t kHeadroom = 64;

std::size_t RoundUpToGrain(std::size_t n)
{
    return (n + kGrain - 1) / kGrain * kGrain;
}

} // namespace

CZekBuffer::CZekBuffer(CZekBuffer&& other) noexcept
{
    Swap(other);
}

CZekBuffer& CZekBuffer::operator=(CZekBuffer&& other) noexcept
{
    if (this != &other) {
        // The old block moves into a temporary that frees it, so other ends up empty rather than
        // holding this buffer's bytes.
        CZekBuffer gone(std::move(*this));
        Swap(other);
    }
    return *this;
}

void CZekBuffer::MakeRoom(std::size_t front, std::size_t back)
{
    if (start_ >= front && capacity_ - start_ - length_ >= back) {
        return;
    }
    // First try to shift the bytes inside the block; a growth copies them anyway.
    const std::size_t shiftedHead = front > 0 ? front + kHeadroom : std::min(start_, kHeadroom);
    if (data_ && shiftedHead + length_ + back <= capacity_) {
        // The old and new places may overlap, hence memmove.
        std::memmove(data_.get() + shiftedHead, data_.get() + start_, length_);
        start_ = shiftedHead;
        return;
    }
    const std::size_t head = front + kHeadroom;
    // A full 1024-byte block with start_ 64 and length_ 960 that needs one more byte goes to 2048.
    const std::size_t capacity = RoundUpToGrain(std::max(head + length_ + back, capacity_ * 2));
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (length_ > 0) {
        std::memcpy(data.get() + head, data_.get() + start_, length_);
    }
    data_ = std::move(data);
    capacity_ = capacity;
    start_ = head;
}

void CZekBuffer::RewindIfEmpty()
{
    if (length_ == 0) {
        start_ = std::min(kHeadroom, capacity_);
    }
}

void CZekBuffer::Clear()
{
    length_ = 0;
    // Capacity is 0 or at least one grain, so this holds only when nothing is reserved yet.
    if (capacity_ < kGrain) {
        data_ = std::make_unique_for_overwrite<std::uint8_t[]>(kGrain);
        capacity_ = kGrain;
    }
    RewindIfEmpty();
}

void CZekBuffer::Append(const void* bytes, std::size_t n)
{
    if (n == 0) {
        return;
    }
    std::memcpy(AppendSpace(n), bytes, n);
}

std::uint8_t* CZekBuffer::AppendSpace(std::size_t n)
{
    if (capacity_ - start_ - length_ < n) {
        MakeRoom(0, n);
    }
    std::uint8_t* end = data_.get() + start_ + length_;
    length_ += n;
    return end;
}

void CZekBuffer::Prepend(const void* bytes, std::size_t n)
{
    if (n == 0) {
        return;
    }
    std::memcpy(PrependSpace(n), bytes, n);
}

std::uint8_t* CZekBuffer::PrependSpace(std::size_t n)
{
    if (start_ < n) {
        MakeRoom(n, 0);
    }
    start_ -= n;
    length_ += n;
    return data_ ? data_.get() + start_ : nullptr;
}

std::size_t CZekBuffer::Read(void* destination, std::size_t n)
{
    if (n > capacity_) {
        return 0;
    }
    const std::size_t count = std::min(n, length_);
    if (count > 0) {
        // Copied before Consume, which may move start_.
        std::memcpy(destination, Data(), count);
    }
    return Consume(count);
}

std::size_t CZekBuffer::Consume(std::size_t n)
{
    // With capacity 1024 and 10 bytes held, 20 removes all 10 but 2000 removes none.
    if (n > capacity_) {
        return 0;
    }
    const std::size_t count = std::min(n, length_);
    start_ += count;
    length_ -= count;
    if (length_ == 0) {
        RewindIfEmpty();
    }
    return count;
}

const std::uint8_t* CZekBuffer::At(std::size_t offset) const
{
    return offset < length_ ? Data() + offset : nullptr;
}

void CZekBuffer::Truncate(std::size_t n)
{
    length_ = std::min(n, length_);
    RewindIfEmpty();
}

void CZekBuffer::Swap(CZekBuffer& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(start_, other.start_);
    std::swap(length_, other.length_);
    std::swap(capacity_, other.capacity_);
}
