/*
 * Reads numbers, text and record blocks out of borrowed bytes, checking offsets against the length
 * first; a null pointer counts as an empty body.
 */
#include "framework/core/BodyView.h"

#include "platform/ByteOrder.h"

BodyView::BodyView(const std::uint8_t* data, std::size_t length) : data_(data), length_(data == nullptr ? 0 : length) {}

bool BodyView::Has(std::size_t offset, std::size_t bytes) const
{
    // Written as a subtraction so that huge values cannot wrap: with length 10, offset 8 and bytes
    // 4, only 2 bytes are left and the test fails.
    return offset <= length_ && bytes <= length_ - offset;
}

std::int32_t BodyView::Int(std::size_t offset) const
{
    return Has(offset, 4) ? platform::LoadLe32Signed(data_ + offset) : 0;
}

std::string BodyView::Text(std::size_t offset, std::size_t width) const
{
    if (offset >= length_) {
        return std::string();
    }
    const std::size_t limit = length_ - offset < width ? length_ - offset : width;
    const char* p = reinterpret_cast<const char*>(data_ + offset);
    std::size_t n = 0;
    while (n < limit && p[n] != '\0') {
        ++n;
    }
    return std::string(p, n);
}

bool BodyView::HasRecords(std::size_t fixed, std::int64_t count, std::size_t recordBytes, std::int64_t capacity) const
{
    if (count < 0 || count > capacity) {
        return false;
    }
    // count is known not to be negative here, so the cast keeps its value.
    return static_cast<std::uint64_t>(fixed) + static_cast<std::uint64_t>(count) * recordBytes <= length_;
}

const std::uint8_t* BodyView::At(std::size_t offset) const
{
    return offset < length_ ? data_ + offset : nullptr;
}
