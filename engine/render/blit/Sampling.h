// Sampling of source pixels at 16.16 fixed-point positions, for smooth scaling and smooth rotation.
// A fetch is any callable (x, y) -> pixel word, so 8-bit sources sample through their palette.
// Positions are 64-bit: integer part and fraction never overflow whatever the image size.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/WinTypes.h"

// The pixel at (x >> 16, y >> 16), each coordinate limited to [0, width) and [0, height); a pixel
// reached by limiting a coordinate gets alpha 0.
template <class Fetch> DWORD SampleClamped(const Fetch& fetch, int width, int height, std::int64_t x, std::int64_t y)
{
    std::int64_t ix = x >> 16;
    std::int64_t iy = y >> 16;
    const std::int64_t cx = std::clamp<std::int64_t>(ix, 0, width - 1);
    const std::int64_t cy = std::clamp<std::int64_t>(iy, 0, height - 1);
    DWORD pixel = fetch(static_cast<int>(cx), static_cast<int>(cy));
    if (cx != ix || cy != iy) {
        pixel &= 0x00FFFFFFu;
    }
    return pixel;
}

// Bilinear blend of the four pixels at (X, Y) .. (X + 1, Y + 1), X = x >> 16, with 8-bit weights
// from the fraction; blue/red and green/alpha are each weighted two to a multiplication. The caller
// guarantees that all four pixels lie inside the source.
// The bilinear blend of four pixels with the fractions u (across) and v (down), 0 to 255.
inline DWORD BlendFour(DWORD p00, DWORD p10, DWORD p01, DWORD p11, DWORD u, DWORD v)
{
    const DWORD w11 = (u * v) >> 8;
    const DWORD w10 = u - w11;
    const DWORD w01 = v - w11;
    const DWORD w00 = 256 - w10 - w01 - w11;
    constexpr DWORD kPairs = 0x00FF00FFu;
    const DWORD rb = (p00 & kPairs) * w00 + (p10 & kPairs) * w10 + (p01 & kPairs) * w01 + (p11 & kPairs) * w11;
    const DWORD ga = ((p00 >> 8) & kPairs) * w00 + ((p10 >> 8) & kPairs) * w10 + ((p01 >> 8) & kPairs) * w01 +
                     ((p11 >> 8) & kPairs) * w11;
    return ((rb >> 8) & kPairs) | (ga & 0xFF00FF00u);
}

template <class Fetch> DWORD SampleBilinear(const Fetch& fetch, std::int64_t x, std::int64_t y)
{
    const int X = static_cast<int>(x >> 16);
    const int Y = static_cast<int>(y >> 16);
    return BlendFour(fetch(X, Y), fetch(X + 1, Y), fetch(X, Y + 1), fetch(X + 1, Y + 1),
                     static_cast<DWORD>((x >> 8) & 255), static_cast<DWORD>((y >> 8) & 255));
}
