/*
 * Turns an xwd window dump with 24 or 32 bits per pixel into an RGB PNG. XwdToPng checks the
 * header's format, sizes and total length before it reads a pixel, then builds each pixel from its
 * bytes and splits it by the header's colour masks. Every failure returns an empty vector with the
 * reason in *why, which must not be null.
 */
#include "tests/tools/XwdPicture.h"

#include <bit>

#include "platform/ImageEncode.h"

namespace {

// The header's fields as xwd numbers them, each four bytes, most significant first.
enum Field {
    kHeaderSize = 0,
    kVersion = 1,
    kFormat = 2,
    kWidth = 4,
    kHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColours = 19,
    kFields = 25,
};
constexpr std::uint32_t kZPixmap = 2;
// The size of one colour map entry; the map is skipped, not used.
constexpr std::uint64_t kColourBytes = 12;

std::uint32_t Big32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The 8-bit sample that a mask picks out of a pixel.
std::uint8_t Sample(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0) {
        return 0;
    }
    // Shifts the masked bits down, then scales them to eight. Mask 0xf800 has five bits, so a full
    // 31 becomes 31 << 3 = 248; a ten-bit 1023 becomes 1023 >> 2 = 255.
    const std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    const int bits = std::popcount(mask);
    return static_cast<std::uint8_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
}

} // namespace

std::vector<std::uint8_t> XwdToPng(const std::vector<std::uint8_t>& dump, std::string* why)
{
    if (dump.size() < kFields * 4) {
        *why = "shorter than an xwd header";
        return {};
    }
    const auto field = [&](int index) { return Big32(dump.data() + 4 * index); };
    const std::uint64_t width = field(kWidth);
    const std::uint64_t height = field(kHeight);
    const std::uint64_t bitsPerPixel = field(kBitsPerPixel);
    const std::uint64_t stride = field(kBytesPerLine);
    if (field(kVersion) != 7 || field(kFormat) != kZPixmap || (bitsPerPixel != 32 && bitsPerPixel != 24)) {
        *why = "not a true-colour Z pixmap of version 7";
        return {};
    }
    const std::uint64_t pixelBytes = bitsPerPixel / 8;
    // Rows may be padded, so the stride can exceed the pixels' bytes but never fall below them.
    // The limits also keep the 64-bit products below from overflowing.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || stride < width * pixelBytes) {
        *why = "a picture size out of range";
        return {};
    }
    // The pixels follow the header, whose size field gives its full length, and the colour map.
    const std::uint64_t start = std::uint64_t{field(kHeaderSize)} + field(kColours) * kColourBytes;
    if (start + stride * height > dump.size()) {
        *why = "cut short";
        return {};
    }
    const bool mostFirst = field(kByteOrder) == 1;
    platform::PngPicture picture;
    picture.width = static_cast<std::uint32_t>(width);
    picture.height = static_cast<std::uint32_t>(height);
    picture.colour = platform::PngColour::Rgb;
    picture.rows.reserve(width * height * 3);
    for (std::uint64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = dump.data() + start + y * stride;
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + x * pixelBytes;
            std::uint32_t pixel = 0;
            for (std::uint64_t b = 0; b < pixelBytes; ++b) {
                // For 24-bit bytes 11 22 33 the pixel is 0x112233 with the most significant byte
                // first, otherwise 0x332211.
                const std::uint64_t shift = 8 * (mostFirst ? pixelBytes - 1 - b : b);
                pixel |= std::uint32_t{p[b]} << shift;
            }
            picture.rows.push_back(Sample(pixel, field(kRedMask)));
            picture.rows.push_back(Sample(pixel, field(kGreenMask)));
            picture.rows.push_back(Sample(pixel, field(kBlueMask)));
        }
    }
    std::vector<std::uint8_t> png = platform::EncodePng(picture);
    // The empty result is still returned below, now with its reason.
    if (png.empty()) {
        *why = "the PNG writer refused the picture";
    }
    return png;
}
