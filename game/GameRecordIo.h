// Field access for the game's fixed records: runs of 32-bit little-endian integers at their
// offsets, so that nested arrays (hands, card entries, clocks) are read and written one int at a
// time. The caller has checked that the record's bytes are there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ByteOrder.h"

namespace gamerecord {

inline void ReadInts(const std::uint8_t* p, std::size_t offset, std::int32_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = platform::LoadLe32Signed(p + offset + 4 * i);
    }
}

inline void WriteInts(std::uint8_t* p, std::size_t offset, const std::int32_t* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        platform::StoreLe32(p + offset + 4 * i, values[i]);
    }
}

// Every int of a plain array of ints, of any rank.
template <class T> constexpr std::size_t IntsIn(const T& array)
{
    return sizeof(array) / sizeof(std::int32_t);
}

template <class T> void Read(const std::uint8_t* p, std::size_t offset, T& array)
{
    ReadInts(p, offset, reinterpret_cast<std::int32_t*>(&array), IntsIn(array));
}

template <class T> void Write(std::uint8_t* p, std::size_t offset, const T& array)
{
    WriteInts(p, offset, reinterpret_cast<const std::int32_t*>(&array), IntsIn(array));
}

} // namespace gamerecord
