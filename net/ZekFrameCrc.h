// ZekFrameCrc: the CRC-32 of frame bytes (the value ZekCrc32Update gives) at the speed frames need:
// where the processor multiplies without carries, 64 bytes are folded per step, and zlib takes
// the few bytes left over. Any thread; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues a CRC-32 over further bytes (start from 0), exactly as ZekCrc32Update.
std::uint32_t ZekFrameCrcUpdate(std::uint32_t crc, const void* data, std::size_t length);
