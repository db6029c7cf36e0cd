// Pixel arithmetic shared by every blit routine. A pixel is a 32-bit word whose bytes in memory are
// blue, green, red, alpha, so on the little-endian targets it reads as 0xAARRGGBB. Channels are mixed
// with a shift by 8 in place of a division by 255, two channels per multiplication.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/render/blit/KeyColourWord.h"
#include "platform/WinTypes.h"

static_assert(std::endian::native == std::endian::little, "pixel words are read as little-endian");

constexpr DWORD kAlphaMask = 0xFF000000u;
constexpr DWORD kColourMask = 0x00FFFFFFu;

inline DWORD LoadPixel(const std::uint8_t* p)
{
    DWORD v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr DWORD AlphaOf(DWORD pixel)
{
    return pixel >> 24;
}
constexpr DWORD WithAlpha(DWORD colour, DWORD alpha)
{
    return (colour & kColourMask) | (alpha << 24);
}

// The colour bytes of (s * a + d * (255 - a)) >> 8 for blue, green and red. Weight 255 gives s exactly
// and weight 0 gives d exactly: the shift alone would take one level off an opaque source. The alpha
// byte of the result is 0.
constexpr DWORD MixColour(DWORD s, DWORD d, DWORD a)
{
    if (a >= 255) {
        return s & kColourMask;
    }
    if (a == 0) {
        return d & kColourMask;
    }
    const DWORD na = 255 - a;
    const DWORD rb = (((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * na) >> 8) & 0x00FF00FFu;
    const DWORD g = (((s & 0x0000FF00u) * a + (d & 0x0000FF00u) * na) >> 8) & 0x0000FF00u;
    return rb | g;
}

constexpr DWORD InvertColour(DWORD d)
{
    return (~d & kColourMask) | kAlphaMask;
}

// The global alpha of one draw: nothing is drawn at 0 or below, full strength at 1 or above, and in
// between the byte G = truncate(alpha x 255) scales every weight.
struct GlobalAlpha {
    bool visible = false;
    bool full = false;
    DWORD g = 0;

    static GlobalAlpha From(double alpha)
    {
        GlobalAlpha ga;
        if (!(alpha > 0.0)) {
            return ga; // also NaN
        }
        ga.visible = true;
        ga.full = alpha >= 1.0;
        ga.g = ga.full ? 255u : static_cast<DWORD>(alpha * 255.0);
        return ga;
    }
    // The drawing weight of a source alpha.
    DWORD Weight(DWORD alpha) const { return full ? alpha : (alpha * g) >> 8; }
};
