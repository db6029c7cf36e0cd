/*
 * Builds synthetic images for the pps tests and compares two records field by field. MakeImage
 * turns a Shape into a full record with pixels, delays and palette, and the same arguments give
 * the same bytes. Its pattern mixes flat stretches, noise and a moving block, so that runs,
 * literals and frame deltas all have something to work on.
 */
#include "tests/engine/render/pps/PpsTestImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "engine/render/pps/ImageFlags.h"

namespace ppsimages {

ImageRecord MakeImage(const Shape& s, std::uint16_t width, std::uint16_t height, unsigned seed)
{
    std::mt19937 rng(seed);
    ImageRecord image;
    image.width = width;
    image.height = height;
    image.frameCount = s.frames;
    image.flags = kImageHotspot;
    image.flags |= s.eightBit ? kImageRgbPalette : 0u;
    image.flags |= s.alpha ? kImageAlpha : 0u;
    image.flags |= s.colourKey ? kImageColourKey : 0u;
    image.flags |= s.frames > 1 ? kImageAnimated : 0u;
    image.colourKey = s.colourKey ? (s.eightBit ? 3 : 0xFF00FF) : (s.eightBit ? kNoPaletteKey : 0);
    image.hotspotX = -5;
    image.hotspotY = 9;
    // Depends on the flags, so they have to be complete before this line; a wrong value would
    // throw off the frame size and the buffer.
    const std::uint32_t bpp = ImageBytesPerPixel(image.flags);
    const std::uint32_t frameSize = width * height * bpp;
    image.dataSize = frameSize * s.frames;
    image.pixels = std::make_unique<std::uint8_t[]>(image.dataSize);
    for (std::uint32_t f = 0; f < s.frames; ++f) {
        std::uint8_t* frame = image.pixels.get() + f * frameSize;
        for (std::uint32_t i = 0; i < width * height; ++i) {
            const std::uint32_t x = i % width;
            const std::uint32_t y = i / width;
            // At width 37 this covers columns 19 to 36 of every third row. The generator runs on
            // from frame to frame, so the noise differs between frames.
            const bool noisy = x > width / 2 && y % 3 == 0;
            // A 4 x 4 block that moves three columns per frame: columns 0 to 3 in frame 0, 3 to 6
            // in frame 1.
            const bool block = x >= f * 3 && x < f * 3 + 4 && y < 4;
            for (std::uint32_t b = 0; b < bpp; ++b) {
                std::uint8_t v = noisy ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>(x / 8 + b);
                if (block) {
                    v = static_cast<std::uint8_t>(0xA0 + b);
                }
                frame[i * bpp + b] = v;
            }
            // 32-bit images carry their key as alpha 0; without alpha or key the alpha byte is opaque.
            if (!s.eightBit) {
                // With the alpha flag set the pattern byte stays as alpha, even for a keyed image.
                if (!s.alpha) {
                    frame[i * 4 + 3] = s.colourKey && x == 0 ? 0 : 0xFF;
                }
            }
        }
    }
    if (s.frames > 1) {
        image.delays = std::make_unique<std::uint32_t[]>(s.frames);
        for (std::uint32_t f = 0; f < s.frames; ++f) {
            image.delays[f] = 40 + 10 * f;
        }
    }
    if (s.eightBit) {
        image.palette = AllocatePalette();
        // The codec tests compute offsets from the 200 * 3 = 600 bytes this gives, so changing the
        // count breaks them.
        image.paletteCount = 200;
        for (std::uint32_t i = 0; i < 200 * 3; ++i) {
            image.palette[i] = static_cast<std::uint8_t>(i * 7);
        }
    }
    return image;
}

// A failed ASSERT leaves only this function, and the caller goes on. The sizes are asserted first
// because the pixel loop indexes both buffers by a.dataSize.
void ExpectSameImage(const ImageRecord& a, const ImageRecord& b, const std::string& what)
{
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    ASSERT_EQ(a.frameCount, b.frameCount) << what;
    ASSERT_EQ(a.flags, b.flags) << what;
    ASSERT_EQ(a.dataSize, b.dataSize) << what;
    EXPECT_EQ(a.colourKey, b.colourKey) << what;
    EXPECT_EQ(a.hotspotX, b.hotspotX) << what;
    EXPECT_EQ(a.hotspotY, b.hotspotY) << what;
    EXPECT_EQ(a.paletteCount, b.paletteCount) << what;
    for (std::uint32_t i = 0; i < a.dataSize; ++i) {
        ASSERT_EQ(a.pixels[i], b.pixels[i]) << what << ": byte " << i;
    }
    if (a.palette) {
        ASSERT_NE(b.palette, nullptr) << what;
        EXPECT_EQ(0, std::memcmp(a.palette.get(), b.palette.get(), std::size_t{a.paletteCount} * 3)) << what;
    }
    // A single frame is left out because its delay is stored as 0 and would not match the source.
    if (a.delays && a.frameCount > 1) {
        ASSERT_NE(b.delays, nullptr) << what;
        for (std::uint32_t f = 0; f < a.frameCount; ++f) {
            EXPECT_EQ(a.delays[f], b.delays[f]) << what << ": delay " << f;
        }
    }
}

} // namespace ppsimages
