// PixelSurface: a 32-bit destination buffer the blitter draws into. Plain data; the owner of the
// pixels (the paint module's frame buffers, a canvas) keeps them alive while a blit runs.
#pragma once

#include "platform/WinTypes.h"

struct PixelSurface {
    // width x height pixels, bytes blue, green, red, alpha, rows top to bottom without gaps
    DWORD* pixels = nullptr;
    int width = 0;
    int height = 0;
    // The display's depth in bytes; informational only: the blitter always writes four bytes a pixel.
    int bytesPerPixel = 4;
    DWORD colourKey = 0xFF00FF;
};
