// zlib's compress and uncompress over whole buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Exactly the compressed bytes (an empty input compresses too); nothing when zlib fails.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> CompressBuffer(const void* data, std::size_t length);
// Inflates into a block of expectedLength bytes. Nothing when the data is damaged, inflates to
// another size, or expectedLength is more than any zlib stream of that length can give.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> UncompressBuffer(std::size_t expectedLength, const void* data,
                                                                        std::size_t length);
