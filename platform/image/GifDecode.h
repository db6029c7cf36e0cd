// The GIF decoder behind DecodeImage. Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ImageDecode.h"

namespace platform::image {

// Decodes a GIF file with giflib. Every block is walked first: each frame's descriptor, colour
// table, LZW code size (2 to 8) and data must lie inside the file, no frame may be empty, and the
// frames' pixels together must stay within maxBytes, before giflib decodes anything. One frame
// stays paletted at its own size with its transparent index; several become 32-bit frames of the
// screen's size, each drawn over what the previous one left (GIF disposal), with their delays.
[[nodiscard]] bool DecodeGif(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                             std::uint64_t maxBytes);

} // namespace platform::image
