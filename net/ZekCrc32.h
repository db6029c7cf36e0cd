// The CRC-32 of IEEE 802.3 (reflected polynomial 0x04C11DB7, preset all ones, final complement),
// as every frame carries it. Thread-safe: no shared state.
#pragma once

#include <cstddef>
#include <cstdint>

// Fills a table of 256 entries, entry i being the CRC register after byte i.
void ZekCrc32Table(std::uint32_t table[256]);
// The CRC-32 of the data; 0 when data is null or length is 0. The table is accepted for the
// callers' sake; the checksum is computed by zlib, which holds the same table.
std::uint32_t ZekCrc32(const std::uint32_t table[256], const void* data, std::size_t length);
// Continues a CRC-32 over further bytes (start from 0): ZekCrc32Update(ZekCrc32Update(0, a), b)
// is the CRC of a followed by b.
std::uint32_t ZekCrc32Update(std::uint32_t crc, const void* data, std::size_t length);
