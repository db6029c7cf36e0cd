// The rotated drawing routines and the invert mode that BlitImage chooses. Each visits the 2R x 2R box
// whose top-left is (job.left, job.top), R being the rotation radius of the draw size, and maps every
// box pixel inside the clip back into the source: in 10-bit fixed point to the nearest pixel, or
// (the smooth routines) in 16.16 with bilinear sampling. Pixels mapping outside the source are
// skipped. Nothing is drawn at global alpha 0 or below. User-interface thread; no state.
#pragma once

#include <cstdint>

#include "engine/render/blit/BlitJob.h"
#include "engine/render/blit/PixelMath.h"

// truncate(sqrt((width / 2)^2 + (height / 2)^2)) in doubles; 0 when either side is not above 0.
int RotationRadius(int width, int height);

// Cosine and sine of the angle scaled by factor (1024 or 65536) and truncated; exactly 0, 90, 180
// and 270 degrees give the exact values.
struct RotationCoefficients {
    std::int64_t c = 0;
    std::int64_t s = 0;
};
RotationCoefficients ComputeRotation(double angleDegrees, std::int64_t factor);

void BlitRotatedRgb(const BlitJob& job);          // 32-bit without alpha flag, nearest
void BlitRotatedRgbAlpha(const BlitJob& job);     // 32-bit with alpha, nearest
void BlitRotatedIndexed(const BlitJob& job);      // 8-bit indices, nearest
void BlitRotatedIndexedAlpha(const BlitJob& job); // 8-bit index/alpha pairs, nearest
void BlitSmoothRotated(const BlitJob& job);       // 32-bit, with or without alpha flag
void BlitSmoothRotatedIndexed(const BlitJob& job);
void BlitSmoothRotatedIndexedAlpha(const BlitJob& job);
// Invert the destination's colour (alpha becomes 255) under every visible source pixel.
void BlitInvertRgb(const BlitJob& job);
void BlitInvertIndexed(const BlitJob& job); // job.indexAlphaPairs says whether pixels are pairs

// One smooth sample over a destination pixel: weight = sample alpha scaled by the global alpha.
void BlendSample(DWORD& destination, DWORD sample, const GlobalAlpha& alpha);
