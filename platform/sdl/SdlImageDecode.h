// The BMP, ICO, TGA and PCX decoder behind DecodeImage, on the loaders of SDL and SDL2_image.
// Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ImageDecode.h"

namespace platform::image {

// Decodes a file of one of those four types with that type's own loader. Bytes without the type's
// signature (or, for TGA, a plausible header) and headers declaring more than maxBytes are refused
// before the loader runs.
[[nodiscard]] bool DecodeWithSdl(const std::uint8_t* data, std::size_t length, ImageFileType type, DecodedImage* out,
                                 std::string* error, std::uint64_t maxBytes);

} // namespace platform::image
