// Byte-order access to the fields of wire and file records: every record is read and written
// through these, field by field, never by casting outside bytes to a struct. The caller has checked
// that the bytes are there.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Assembles integers from bytes and takes them apart again with shifts, so the result does not
// depend on the machine's own byte order or on the alignment of the pointer. The 64-bit and signed
// forms are built on the unsigned 32-bit ones, and the appending forms grow the vector and then
// call the matching store. None of them checks a length.
constexpr std::uint16_t LoadLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint32_t LoadLe32(const std::uint8_t* p)
{
    // Each byte is widened to 32 unsigned bits before its shift: as an int, a top byte of 0x80 or
    // more would be shifted into the sign bit. Bytes 78 56 34 12 give 0x12345678.
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

constexpr std::int32_t LoadLe32Signed(const std::uint8_t* p)
{
    // Keeps the bit pattern: bytes FE FF FF FF give -2.
    return static_cast<std::int32_t>(LoadLe32(p));
}

constexpr std::uint64_t LoadLe64(const std::uint8_t* p)
{
    // The high half is widened first, because shifting a 32-bit value by 32 is undefined.
    return static_cast<std::uint64_t>(LoadLe32(p)) | (static_cast<std::uint64_t>(LoadLe32(p + 4)) << 32);
}

constexpr std::uint16_t LoadBe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

constexpr std::uint32_t LoadBe32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

constexpr void StoreLe16(std::uint8_t* p, std::uint16_t v)
{
    // The cast keeps the low eight bits: 0x1234 is stored as 34 12.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr void StoreLe32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

constexpr void StoreLe32(std::uint8_t* p, std::int32_t v)
{
    StoreLe32(p, static_cast<std::uint32_t>(v));
}

constexpr void StoreLe64(std::uint8_t* p, std::uint64_t v)
{
    StoreLe32(p, static_cast<std::uint32_t>(v));
    StoreLe32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

constexpr void StoreBe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

constexpr void StoreBe32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Appending forms, for building records and files in a growing buffer.
inline void AppendLe16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.resize(out.size() + 2);
    // data() is read after the resize, which may have moved the buffer.
    StoreLe16(out.data() + out.size() - 2, v);
}

inline void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.resize(out.size() + 4);
    StoreLe32(out.data() + out.size() - 4, v);
}

inline void AppendBe16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.resize(out.size() + 2);
    StoreBe16(out.data() + out.size() - 2, v);
}

inline void AppendBe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.resize(out.size() + 4);
    StoreBe32(out.data() + out.size() - 4, v);
}

} // namespace platform
