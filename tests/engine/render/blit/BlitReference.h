// A slow reference of BlitImage for the tests: every destination pixel is worked out on its own,
// straight from the drawing rules (placement, clipping, scaling, rotation, blending), with no
// buffers, no windows and no two-channel arithmetic. The fast routines must match it exactly.
#pragma once

#include <vector>

#include "engine/render/blit/BlitParams.h"
#include "engine/render/blit/KeyColourWord.h"
#include "engine/render/pps/ImageRecord.h"
#include "platform/WinTypes.h"

namespace blit_test {

// Draws like BlitImage into dest (destWidth x destHeight pixels). params is taken by value; the
// radius the blitter would store is returned through storedRadius.
void ReferenceBlitImage(std::vector<DWORD>& dest, int destWidth, int destHeight, BlitParams params,
                        const ImageRecord& image, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                        double alpha, KeyColourWord keyWord, int* storedRadius = nullptr);

} // namespace blit_test
