// The TIFF decoder behind DecodeImage. Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ImageDecode.h"

namespace platform::image {

// Decodes the first image of a TIFF file with libtiff's RGBA interface into 32-bit pixels. The size
// in its directory is checked before any pixel memory is taken, and no single allocation of the
// library may pass maxBytes.
[[nodiscard]] bool DecodeTiff(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                              std::uint64_t maxBytes);

} // namespace platform::image
