// BodyView: a received body (server reply or notification) read by offset, never past its length.
// Every read checks the bytes are there; a count-bearing body is checked whole (fixed part plus
// count times the record size, the count within the holder's capacity) before any record is read.
// Any thread; it only borrows the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class BodyView {
public:
    BodyView(const std::uint8_t* data, std::size_t length);

    // True when bytes bytes from offset are inside the body.
    bool Has(std::size_t offset, std::size_t bytes) const;
    // The 32-bit little-endian integer at offset; 0 when it is not inside the body.
    std::int32_t Int(std::size_t offset) const;
    // The text of the field of width bytes at offset: up to its first zero, the field's width or the
    // end of the body, whichever comes first.
    std::string Text(std::size_t offset, std::size_t width) const;
    // True when count is 0..capacity and fixed + count * recordBytes bytes are there.
    bool HasRecords(std::size_t fixed, std::int64_t count, std::size_t recordBytes, std::int64_t capacity) const;
    // The address of offset, or null when it is outside the body.
    const std::uint8_t* At(std::size_t offset) const;

    const std::uint8_t* Data() const { return data_; }
    std::size_t Length() const { return length_; }

private:
    const std::uint8_t* data_;
    std::size_t length_;
};
