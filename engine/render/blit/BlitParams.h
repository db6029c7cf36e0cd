// BlitParams: where and how BlitImage draws one image. Filled by the paint module from a draw record
// (or by a canvas); the blitter may store the rotation radius back into it.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

// The object flags the blitter reads from BlitParams::flags.
enum BlitFlags : std::int32_t {
    kBlitClip = 0x2,             // limit drawing to the clip rectangle
    kBlitOnOpaque = 0x8,         // unrotated images with alpha: only onto destination alpha 255
    kBlitSmoothRotation = 0x20,  // rotated drawing in 16.16 with bilinear sampling
    kBlitInvert = 0x800,         // colour-keyed images invert the destination under them
    kBlitSmoothScaling = 0x4000, // 32-bit scaling samples bilinearly
};

struct BlitParams {
    double angle = 0.0;       // degrees, counter-clockwise on screen
    std::int32_t centreX = 0; // destination x of the image centre
    std::int32_t centreY = 0; // destination y of the image centre
    std::int32_t reserved1 = 0;
    std::int32_t sceneX = 0; // the object's world centre, truncated: places the clip rectangle
    std::int32_t sceneY = 0;
    std::int32_t reserved2 = 0;
    std::int32_t width = 0; // draw size in pixels
    std::int32_t height = 0;
    std::int32_t radius = 0; // rotation radius; below 1 the blitter computes and stores it
    std::int32_t flags = 0;  // BlitFlags among the object's flags
    RECT clip{};             // world pixels, used with kBlitClip
};
