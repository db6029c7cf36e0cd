// The WBMP decoder behind DecodeImage. Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ImageDecode.h"

namespace platform::image {

// Decodes a wireless bitmap of type 0 (one bit a pixel, no extension headers). Its type, width
// and height are multi-byte integers (seven bits a byte, the high bit saying another byte
// follows) of at most three bytes; the size is then checked as for every format, and every row
// must be in the file. The picture stays paletted: index 0 black, 1 white, as the bits give them.
[[nodiscard]] bool DecodeWbmp(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                              std::uint64_t maxBytes);

} // namespace platform::image
