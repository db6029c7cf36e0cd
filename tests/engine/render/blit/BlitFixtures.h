// Small builders for the blitter tests: images of either depth from a pixel rule, and a destination
// surface with guard words around it that must survive every blit.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/blit/BlitParams.h"
#include "engine/render/blit/PixelSurface.h"
#include "engine/render/pps/ImageFlags.h"
#include "engine/render/pps/ImageRecord.h"
#include "platform/WinTypes.h"

namespace blit_test {

constexpr DWORD Bgra(int b, int g, int r, int a)
{
    return DWORD(b) | DWORD(g) << 8 | DWORD(r) << 16 | DWORD(a) << 24;
}

// Draw parameters for a draw of width x height centred on (centreX, centreY), the object's centre
// in the scene the same point, turned by angle.
inline BlitParams Placed(int centreX, int centreY, int width, int height, double angle = 0.0, int flags = 0)
{
    BlitParams p;
    p.centreX = p.sceneX = centreX;
    p.centreY = p.sceneY = centreY;
    p.width = width;
    p.height = height;
    p.angle = angle;
    p.flags = flags;
    return p;
}

// A 32-bit image of width x (height x frames) from pixel(x, y) over the stacked rows. dataSize and
// the pixel block are exactly the pixels unless dataSize is given.
inline ImageRecord MakeImage32(int width, int height, int frames, std::uint32_t flags,
                               const std::function<DWORD(int, int)>& pixel, std::int64_t dataSize = -1)
{
    ImageRecord im;
    im.width = static_cast<std::uint16_t>(width);
    im.height = static_cast<std::uint16_t>(height);
    im.frameCount = static_cast<std::uint16_t>(frames);
    im.flags = flags;
    const std::size_t full = std::size_t(width) * height * frames * 4;
    const std::size_t bytes = dataSize < 0 ? full : std::size_t(dataSize);
    im.dataSize = static_cast<std::uint32_t>(bytes);
    im.pixels = std::make_unique<std::uint8_t[]>(bytes);
    for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
        const int p = int(i / 4);
        const DWORD v = pixel(p % width, p / width);
        std::memcpy(im.pixels.get() + i, &v, 4);
    }
    return im;
}

// An 8-bit image: index(x, y) gives the index, alpha(x, y) the pair alpha when withAlpha.
inline ImageRecord MakeImage8(int width, int height, int frames, bool withAlpha, std::uint32_t key,
                              const std::function<int(int, int)>& index, const std::function<int(int, int)>& alpha,
                              const std::function<DWORD(int)>& paletteRgb, std::int64_t dataSize = -1)
{
    ImageRecord im;
    im.width = static_cast<std::uint16_t>(width);
    im.height = static_cast<std::uint16_t>(height);
    im.frameCount = static_cast<std::uint16_t>(frames);
    im.flags = kImageRgbPalette | (withAlpha ? kImageAlpha : 0u) | (key < 256 ? kImageColourKey : 0u);
    im.colourKey = key;
    const int bpp = withAlpha ? 2 : 1;
    const std::size_t full = std::size_t(width) * height * frames * bpp;
    const std::size_t bytes = dataSize < 0 ? full : std::size_t(dataSize);
    im.dataSize = static_cast<std::uint32_t>(bytes);
    im.pixels = std::make_unique<std::uint8_t[]>(bytes);
    for (std::size_t i = 0; i + bpp <= bytes; i += bpp) {
        const int p = int(i / bpp);
        im.pixels[i] = static_cast<std::uint8_t>(index(p % width, p / width));
        if (withAlpha) {
            im.pixels[i + 1] = static_cast<std::uint8_t>(alpha(p % width, p / width));
        }
    }
    im.palette = AllocatePalette();
    im.paletteCount = 256;
    for (int i = 0; i < 256; ++i) {
        const DWORD rgb = paletteRgb(i); // 0xRRGGBB
        im.palette[3 * i] = static_cast<std::uint8_t>(rgb >> 16);
        im.palette[3 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        im.palette[3 * i + 2] = static_cast<std::uint8_t>(rgb);
    }
    return im;
}

// A destination of width x height pixels inside guard words.
class GuardedSurface {
public:
    static constexpr DWORD kGuard = 0xDEADBEEF;
    static constexpr int kGuardWords = 64;

    GuardedSurface(int width, int height, DWORD fill = 0)
        : width_(width), height_(height), store_(std::size_t(width) * height + 2 * kGuardWords, kGuard)
    {
        for (int i = 0; i < width * height; ++i) {
            store_[kGuardWords + i] = fill;
        }
    }
    PixelSurface Surface() { return PixelSurface{store_.data() + kGuardWords, width_, height_, 4, 0xFF00FF}; }
    DWORD& At(int x, int y) { return store_[kGuardWords + std::size_t(y) * width_ + x]; }
    std::vector<DWORD> Pixels() const
    {
        return std::vector<DWORD>(store_.begin() + kGuardWords, store_.end() - kGuardWords);
    }
    void SetPixels(const std::vector<DWORD>& pixels)
    {
        std::copy(pixels.begin(), pixels.end(), store_.begin() + kGuardWords);
    }
    bool GuardsIntact() const
    {
        for (int i = 0; i < kGuardWords; ++i) {
            if (store_[i] != kGuard || store_[store_.size() - 1 - i] != kGuard) {
                return false;
            }
        }
        return true;
    }

private:
    int width_;
    int height_;
    std::vector<DWORD> store_;
};

} // namespace blit_test
