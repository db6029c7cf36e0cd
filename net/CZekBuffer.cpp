#include "net/CZekBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kGrain = 1024;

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
        CZekBuffer gone(std::move(*this));
        Swap(other);
    }
    return *this;
}

void CZekBuffer::Reserve(std::size_t size)
{
    if (size <= capacity_) {
        return;
    }
    const std::size_t capacity = RoundUpToGrain(std::max(size, capacity_ * 2));
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (length_ > 0) {
        std::memcpy(data.get(), data_.get(), length_);
    }
    data_ = std::move(data);
    capacity_ = capacity;
}

void CZekBuffer::Clear()
{
    length_ = 0;
    Reserve(kGrain);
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
    Reserve(length_ + n);
    std::uint8_t* start = data_.get() + length_;
    length_ += n;
    return start;
}

void CZekBuffer::Prepend(const void* bytes, std::size_t n)
{
    if (n == 0) {
        return;
    }
    Reserve(length_ + n);
    std::memmove(data_.get() + n, data_.get(), length_);
    std::memcpy(data_.get(), bytes, n);
    length_ += n;
}

std::size_t CZekBuffer::Read(void* destination, std::size_t n)
{
    if (n > capacity_) {
        return 0;
    }
    const std::size_t count = std::min(n, length_);
    if (count > 0) {
        std::memcpy(destination, data_.get(), count);
    }
    return Consume(count);
}

std::size_t CZekBuffer::Consume(std::size_t n)
{
    if (n > capacity_) {
        return 0;
    }
    const std::size_t count = std::min(n, length_);
    if (count == 0) {
        return 0;
    }
    std::memmove(data_.get(), data_.get() + count, length_ - count);
    length_ -= count;
    return count;
}

const std::uint8_t* CZekBuffer::At(std::size_t offset) const
{
    return offset < length_ ? data_.get() + offset : nullptr;
}

void CZekBuffer::Truncate(std::size_t n)
{
    length_ = std::min(n, length_);
}

void CZekBuffer::Swap(CZekBuffer& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(length_, other.length_);
    std::swap(capacity_, other.capacity_);
}
