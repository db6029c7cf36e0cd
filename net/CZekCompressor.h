// CZekCompressor: the zlib stage of the codec. Made on the stack for one call; any thread.
//
// Compressing writes the zlib format in sync-flushed steps and never finishes the stream: the data
// ends at a sync-flush point, without a final block or a checksum trailer, as the peer expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CZekCompressor {
public:
    CZekCompressor() = default;
    virtual ~CZekCompressor() = default;

    // flags must hold kZekMethodZlib and one direction bit (0x401 compresses, 0x402 decompresses).
    // Returns 1 with the result in output (replaced), or 0 when the flags are wrong, zlib reports an
    // error, the result is empty, or a decompressed result would exceed kZekMaxMessageBytes.
    [[nodiscard]] int Transform(const std::uint8_t* input, std::size_t inputLength, std::vector<std::uint8_t>& output,
                                std::uint32_t flags);
};
