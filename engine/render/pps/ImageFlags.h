// The flag word of an ImageRecord; a ".pps" header carries the same word.
#pragma once

#include <cstdint>

enum ImageFlags : std::uint32_t {
    kImageColourKey = 0x1,     // a colour key is in use
    kImagePaletteBlock = 0x2,  // 8-bit, the palette is a 32-byte block (wins over kImageRgbPalette)
    kImageRgbPalette = 0x4,    // 8-bit, the palette is paletteCount red, green, blue triples
    kImageAlpha = 0x8,         // 32-bit: the alpha byte means something; 8-bit: index/alpha pairs
    kImageAnimated = 0x10,     // delays holds one display time per frame
    kImageHotspot = 0x20,      // hotspotX/hotspotY are set
    kImageFrameChanged = 0x200 // the displayed frame changed (set by the image reference at run time)
};

// An image is 8-bit when either palette flag is set, else 32-bit.
constexpr bool IsEightBitImage(std::uint32_t flags)
{
    return (flags & (kImagePaletteBlock | kImageRgbPalette)) != 0;
}

// Bytes one pixel takes in ImageRecord::pixels: 4 (BGRA), 2 (index, alpha) or 1 (index).
constexpr std::uint32_t ImageBytesPerPixel(std::uint32_t flags)
{
    if (!IsEightBitImage(flags)) {
        return 4;
    }
    return (flags & kImageAlpha) != 0 ? 2 : 1;
}
