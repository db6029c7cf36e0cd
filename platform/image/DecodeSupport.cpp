/*
 * Shared steps of the image decoders: bounded reading from memory, the size check made before
 * pixels are allocated, error reporting, and turning raw pixels into the facts a DecodedImage
 * carries. The functions keep no state of their own; results go through the caller's pointers and
 * the return value, with false for a refusal.
 */
#include "platform/image/DecodeSupport.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::image {

std::size_t ByteSource::Read(void* out, std::size_t count)
{
    // A position at or past the end leaves 0 bytes instead of wrapping round. With length 10 and
    // at 8, a request for 4 copies 2 and the next one copies 0.
    const std::uint64_t left = at < length ? length - at : 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, left));
    if (n != 0) {
        std::memcpy(out, data + at, n);
    }
    at += n;
    return n;
}

bool Fail(std::string* error, const std::string& why)
{
    if (error != nullptr) {
        *error = why;
    }
    // The constant false lets a check end with "return Fail(...)".
    return false;
}

bool CheckSize(std::int64_t width, std::int64_t height, std::uint64_t frames, std::uint64_t bytesPerPixel,
               std::uint64_t maxBytes, std::string* error)
{
    // The sides are still signed here; a negative one would turn huge in the casts below.
    if (width <= 0 || height <= 0 || frames == 0) {
        return Fail(error, "the image has no pixels");
    }
    if (width > 65535 || height > 65535) {
        return Fail(error, "the image is " + std::to_string(width) + " x " + std::to_string(height) +
                               ", a side is longer than 65535");
    }
    if (frames > 65535) {
        return Fail(error, "the image has " + std::to_string(frames) + " frames, more than 65535");
    }
    if (bytesPerPixel == 0 || bytesPerPixel > 8) {
        return Fail(error, "the image has no pixel format");
    }
    // Sides and frames of at most 16 bits and at most 8 bytes a pixel: the product fits in 64 bits.
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * frames * bytesPerPixel;
    // A block of exactly maxBytes passes: 100 x 50 x 3 frames x 4 bytes is 60000, accepted at a
    // limit of 60000 and refused at 59999.
    if (bytes > maxBytes) {
        return Fail(error,
                    "the image needs " + std::to_string(bytes) + " bytes, more than " + std::to_string(maxBytes));
    }
    return true;
}

bool AnyTranslucent(const std::vector<std::uint8_t>& pixels)
{
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        if (pixels[i] != 255) {
            return true;
        }
    }
    return false;
}

void FillPaletted(std::vector<std::uint8_t>&& indices, int width, int height, const std::uint8_t* palette, int entries,
                  int keyIndex, DecodedImage* out)
{
    out->width = width;
    out->height = height;
    out->frameCount = 1;
    out->paletted = true;
    out->hasAlpha = false;
    out->transparent = keyIndex >= 0;
    out->transparentIndex = keyIndex;
    // The palette is copied, so the caller's table may go away afterwards.
    out->palette.assign(palette, palette + static_cast<std::size_t>(entries) * 3);
    out->pixels = std::move(indices);
    const std::uint8_t last = static_cast<std::uint8_t>(entries - 1);
    for (std::uint8_t& index : out->pixels) {
        if (index >= entries) {
            index = last;
        }
        // Compared after the clamp: with 4 entries and key 3, an index of 9 becomes 3 and counts
        // as a key pixel. The count is added to, so keyPixels must be 0 on entry. A key of -1
        // matches no index.
        if (index == keyIndex) {
            ++out->keyPixels;
        }
    }
}

} // namespace platform::image
