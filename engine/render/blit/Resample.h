// Scaling of image rectangles to a draw size: nearest neighbour in 10-bit fixed point (32-bit images
// round, 8-bit images truncate) and, for 32-bit images, bilinear in 16.16. The buffers returned are
// new and belong to the caller. User-interface thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/WinTypes.h"

// The rectangle (sourceX, sourceY, sourceWidth, sourceHeight) of a 32-bit image (rows imageWidth
// pixels long, imageHeight rows) resampled by nearest neighbour to newWidth x newHeight pixels.
// Null when the new size or the part of the rectangle inside the image is empty.
std::unique_ptr<std::uint8_t[]> ResamplePixels(const std::uint8_t* pixels, int imageWidth, int imageHeight, int sourceX,
                                               int sourceY, int sourceWidth, int sourceHeight, int newWidth,
                                               int newHeight);

// The same for an 8-bit image: one byte a pixel, or index/alpha pairs when imageFlags has the alpha
// flag. The buffer always holds two bytes per new pixel. Null as above.
std::unique_ptr<std::uint8_t[]> ResampleIndexed(const std::uint8_t* pixels, int imageWidth, int imageHeight,
                                                int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                                int newWidth, int newHeight, std::uint32_t imageFlags);

// The source rectangle of a scaled draw and the window of the scaled picture wanted from it.
struct ScaleRequest {
    const std::uint8_t* pixels = nullptr;
    int imageWidth = 0;  // pixels per image row
    int imageHeight = 0; // rows in the image
    int sourceX = 0;     // rectangle inside the image (already clipped to it)
    int sourceY = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int drawWidth = 0; // size the rectangle is scaled to
    int drawHeight = 0;
    RECT window{}; // part of the scaled picture to produce, in draw coordinates
};

// 32-bit: the window of the rectangle scaled to the draw size, nearest or (smooth) bilinear, as
// window-width x window-height pixels. Null when the window is empty or memory runs out.
std::unique_ptr<std::uint8_t[]> ScaleSource(const ScaleRequest& request, bool smooth);
// The same written into out, its rows strideBytes apart (a destination surface, a band buffer).
// False, writing nothing, when the window is empty.
bool ScaleSourceInto(const ScaleRequest& request, bool smooth, std::uint8_t* out, std::size_t strideBytes);
// 8-bit: the same by the truncating nearest rule; bytesPerPixel (1 or 2) bytes a pixel in a buffer
// of two bytes per pixel.
std::unique_ptr<std::uint8_t[]> ScaleIndexed(const ScaleRequest& request, int bytesPerPixel);
// The same written into out, bytesPerPixel bytes a pixel, rows strideBytes apart.
bool ScaleIndexedInto(const ScaleRequest& request, int bytesPerPixel, std::uint8_t* out, std::size_t strideBytes);
