// Little-endian access to the 32-bit words of wire and file records. Every record of the network
// library is read and written through these, field by field, never by casting outside bytes.
#pragma once

#include <cstdint>

inline std::uint32_t LoadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t LoadLe32Signed(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(LoadLe32(p));
}

inline void StoreLe32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void StoreLe32(std::uint8_t* p, std::int32_t v)
{
    StoreLe32(p, static_cast<std::uint32_t>(v));
}
