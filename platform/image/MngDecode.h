// The MNG decoder behind DecodeImage. Any thread; no state is shared between calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ImageDecode.h"
#include "platform/image/DecodeSupport.h"

namespace platform::image {

// Plays an MNG stream with libmng into 32-bit frames of the stream's frame size, each with the time
// it shows (the last frame: the frame delay in force at the end of the stream). Before libmng sees
// a byte, the signature, the header and the length of every chunk are checked against the file,
// the frame size is capped as for every format, and the loops' iterations together may not pass
// 65535; a looping stream is played once. While it plays, libmng's memory stays within maxBytes
// and a little more, the frames together within maxBytes and 65535 frames, and the whole decode
// within `budget`; a stream that passes any of these is refused.
[[nodiscard]] bool DecodeMng(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                             std::uint64_t maxBytes, std::chrono::milliseconds budget = kDecodeTimeBudget);

} // namespace platform::image
