// The JPEG decoder behind DecodeImage. Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ImageDecode.h"

namespace platform::image {

// Decodes a JPEG file with libjpeg-turbo into opaque 32-bit pixels. The size in the frame header is
// checked before any pixel memory is taken; the library's own memory stays within twice maxBytes,
// a progressive file may have at most a few hundred scans, and a file whose data ends inside a scan
// is refused.
[[nodiscard]] bool DecodeJpeg(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                              std::uint64_t maxBytes);

} // namespace platform::image
