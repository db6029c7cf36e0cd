/*
 * Computes checksums through zlib, which applies the preset and the final complement itself, so
 * results chain without adjustment. The table builder stands apart: the checksum functions never
 * read its output.
 */
#include "net/ZekCrc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7;

std::uint32_t Reflect(std::uint32_t value, int bits)
{
    std::uint32_t out = 0;
    for (int i = 0; i < bits; ++i) {
        out = (out << 1) | ((value >> i) & 1u);
    }
    return out;
}

} // namespace

void ZekCrc32Table(std::uint32_t table[256])
{
    for (std::uint32_t i = 0; i < 256; ++i) {
        // The register shifts left, so the byte enters bit-reversed at the top and the result is
        // reversed back. For i = 128 it starts as 0x01000000, reaches the top bit after seven
        // shifts, becomes 0x04C11DB7 and is stored as 0xEDB88320.
        std::uint32_t reg = Reflect(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & 0x80000000u) ? (reg << 1) ^ kPolynomial : reg << 1;
        }
        table[i] = Reflect(reg, 32);
    }
}

std::uint32_t ZekCrc32Update(std::uint32_t crc, const void* data, std::size_t length)
{
    auto p = static_cast<const Bytef*>(data);
    uLong value = crc;
    // zlib takes lengths as uInt; feed longer runs in slices.
    while (length > 0) {
        const std::size_t slice = std::min<std::size_t>(length, std::numeric_limits<uInt>::max());
        value = crc32(value, p, static_cast<uInt>(slice));
        p += slice;
        length -= slice;
    }
    return static_cast<std::uint32_t>(value);
}

std::uint32_t ZekCrc32(const std::uint32_t[256], const void* data, std::size_t length)
{
    if (data == nullptr || length == 0) {
        return 0;
    }
    return ZekCrc32Update(0, data, length);
}
