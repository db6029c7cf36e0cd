// The PNG decoder behind DecodeImage. Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ImageDecode.h"

namespace platform::image {

// Decodes a PNG file with libpng. The signature, the header and the length of every chunk are
// checked against the bytes before libpng reads any of them. A palette of opaque entries (or with
// one transparent entry) and grey pixels stay paletted; everything else becomes 32-bit, a
// transparent colour giving alpha 0 to its pixels.
[[nodiscard]] bool DecodePng(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                             std::uint64_t maxBytes);

} // namespace platform::image
