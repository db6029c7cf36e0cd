/*
 * Carries pictures between the decoder's form, the engine's record and plain RGBA.
 * RecordFromDecoded checks the sizes, builds a local record and hands it over only when complete;
 * FrameToRgba turns one frame of a record into bytes for a PNG. The record's flags tie the two
 * together: they settle how many bytes a pixel takes and whether the palette and the key are
 * consulted.
 */
#include "ImageConvert.h"

#include <algorithm>
#include <cstring>

bool RecordFromDecoded(const platform::DecodedImage& decoded, ImageRecord& out, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (decoded.width <= 0 || decoded.height <= 0 || decoded.frameCount <= 0) {
        return fail("the picture has no pixels");
    }
    // The record keeps these in 16 bits; 65536 would turn into 0.
    if (decoded.width > 65535 || decoded.height > 65535 || decoded.frameCount > 65535) {
        return fail("a side or the frame count is above 65535");
    }
    // Keeps the copy into the record's palette within its 256 entries of three bytes.
    if (decoded.paletted && decoded.palette.size() > kPaletteBytes) {
        return fail("the palette has more than 256 entries");
    }
    ImageRecord image;
    image.width = static_cast<std::uint16_t>(decoded.width);
    image.height = static_cast<std::uint16_t>(decoded.height);
    image.frameCount = static_cast<std::uint16_t>(decoded.frameCount);
    image.flags = decoded.paletted ? kImageRgbPalette : 0u;
    image.flags |= decoded.hasAlpha ? kImageAlpha : 0u;
    // The frame size follows from the sides and the flags, so both must be set before this. A
    // 32-bit picture of 10 x 4 with 3 frames needs 10 * 4 * 4 * 3 = 480 bytes. The equality also
    // keeps the memcpy below inside the decoded pixels.
    const std::uint64_t expected = ImageFrameSize(image) * image.frameCount;
    if (decoded.pixels.size() != expected || expected > kMaxImageBytes) {
        return fail("the decoded pixels do not match the picture's size");
    }
    if (decoded.paletted) {
        image.palette = AllocatePalette();
        std::copy(decoded.palette.begin(), decoded.palette.end(), image.palette.get());
        image.paletteCount = static_cast<std::uint16_t>(decoded.palette.size() / 3);
        // For a paletted picture the key is a palette index, otherwise a colour value. An index
        // outside 0 to 255 leaves the record without a key.
        image.colourKey = kNoPaletteKey;
        if (decoded.transparent && decoded.transparentIndex >= 0 && decoded.transparentIndex < 256) {
            image.flags |= kImageColourKey;
            image.colourKey = static_cast<std::uint32_t>(decoded.transparentIndex);
        }
    } else if (decoded.transparent) {
        image.flags |= kImageColourKey;
        image.colourKey = decoded.transparentColour;
    }
    if (image.frameCount > 1) {
        image.flags |= kImageAnimated;
        // The array starts as zeros, so frames the decoder gave no delay keep 0: three frames with
        // the one delay 100 get 100, 0, 0.
        image.delays = std::make_unique<std::uint32_t[]>(image.frameCount);
        for (std::uint32_t i = 0; i < image.frameCount && i < decoded.delaysMs.size(); ++i) {
            image.delays[i] = decoded.delaysMs[i];
        }
    }
    image.dataSize = static_cast<std::uint32_t>(expected);
    image.pixels = std::make_unique<std::uint8_t[]>(expected);
    std::memcpy(image.pixels.get(), decoded.pixels.data(), expected);
    // The caller's record changes only here, so a failure above leaves it as it was.
    out = std::move(image);
    return true;
}

std::vector<std::uint8_t> FrameToRgba(const ImageRecord& image, std::uint32_t frame)
{
    const std::uint8_t* pixels = ImageFramePixels(image, frame);
    if (pixels == nullptr) {
        return {};
    }
    // Widened first, since two 16-bit sides multiply as int and 65535 * 65535 does not fit one.
    const std::size_t count = std::size_t{image.width} * image.height;
    std::vector<std::uint8_t> rgba(count * 4);
    if (!IsEightBitImage(image.flags)) {
        for (std::size_t i = 0; i < count; ++i) {
            // The record's 32-bit pixels are blue, green, red, alpha; bytes 1, 2, 3, 4 come out as
            // 3, 2, 1, 4.
            rgba[4 * i] = pixels[4 * i + 2];
            rgba[4 * i + 1] = pixels[4 * i + 1];
            rgba[4 * i + 2] = pixels[4 * i];
            rgba[4 * i + 3] = pixels[4 * i + 3];
        }
        return rgba;
    }
    const bool pairs = (image.flags & kImageAlpha) != 0;
    const bool keyed = (image.flags & kImageColourKey) != 0;
    static const std::uint8_t grey[kPaletteBytes] = {};
    const std::uint8_t* palette = image.palette ? image.palette.get() : grey;
    for (std::size_t i = 0; i < count; ++i) {
        // With alpha, each pixel is an index byte followed by its alpha byte. Index 5 then takes
        // its colour from palette bytes 15 to 17.
        const std::uint8_t index = pairs ? pixels[2 * i] : pixels[i];
        rgba[4 * i] = palette[index * 3];
        rgba[4 * i + 1] = palette[index * 3 + 1];
        rgba[4 * i + 2] = palette[index * 3 + 2];
        rgba[4 * i + 3] = pairs ? pixels[2 * i + 1] : 0xFF;
        // Comes after the alpha is set, so the key wins over a pixel's own alpha.
        if (keyed && index == image.colourKey) {
            rgba[4 * i + 3] = 0;
        }
    }
    return rgba;
}
