// KeyColourWord: the word an image view hands to the blitter with every draw. 0xFF00FF means "draw over
// the destination"; any other value is a matte: the image is composited over a solid colour instead,
// and only source pixels passing an alpha threshold are drawn.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

using KeyColourWord = std::uint32_t;

constexpr KeyColourWord kNoMatte = 0xFF00FF;

constexpr bool HasMatte(KeyColourWord word)
{
    return word != kNoMatte;
}
// The top byte: the alpha a source pixel must pass to be drawn over the matte.
constexpr DWORD MatteThreshold(KeyColourWord word)
{
    return word >> 24;
}
// The matte colour as a destination pixel word (blue in the low byte, alpha 0). The key word holds
// it as 0x00BBGGRR, red in the low byte.
constexpr DWORD MatteColour(KeyColourWord word)
{
    return ((word >> 16) & 0xFF) | (word & 0xFF00) | ((word & 0xFF) << 16);
}
