// Writing of PNG files from rows of samples, for the tools and the tests, carried by libpng; and
// of baseline JPEG files from RGB pixels, for screenshots, carried by libjpeg-turbo.
// Any thread (no state is shared between calls).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// The PNG colour types, by their number in the file.
enum class PngColour : std::uint8_t { Grey = 0, Rgb = 2, Indexed = 3, GreyAlpha = 4, Rgba = 6 };

struct PngPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PngColour colour = PngColour::Rgba;
    int bitDepth = 8;        // 1, 2, 4, 8 or 16, as the colour type allows
    bool interlaced = false; // Adam7
    // Rows top to bottom without gaps, samples packed as in the file: a row is
    // (width x channels x bitDepth + 7) / 8 bytes, 16-bit samples most significant byte first.
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> palette; // Indexed: red, green, blue of each entry, at most 256
    // The tRNS chunk: Indexed, the alpha of the first entries; Grey, one sample and Rgb, three
    // samples of the transparent colour. Empty for none.
    std::vector<std::uint8_t> alphas;
    std::vector<std::uint16_t> keySamples;
};

// The bytes of the PNG file of the picture; empty when the picture does not describe a PNG (no
// pixels, a bit depth the colour type does not have, rows or palette of the wrong size).
std::vector<std::uint8_t> EncodePng(const PngPicture& picture);

struct JpegPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // width x height pixels of three bytes red, green, blue, rows without gaps; not owned.
    std::span<const std::uint8_t> rgb;
    // The rows are stored bottom row first (a bottom-up bitmap); the file is always top row first.
    bool bottomUp = false;
    int quality = 75; // 1 (smallest) to 100 (best); values outside are taken as the nearer end
};

// The bytes of the baseline JPEG file (three components, the standard tables scaled to the quality
// and forced to baseline values); empty when the picture does not describe one (no pixels, a side
// longer than the format allows, pixels of the wrong size) or the compressor failed.
std::vector<std::uint8_t> EncodeJpeg(const JpegPicture& picture);

} // namespace platform
