// The entry point of the software blitter: one rectangle of one image drawn into a 32-bit surface,
// placed by its centre, clipped, scaled to the draw size, optionally rotated, and blended by the
// image's alpha or colour key, a global alpha and optionally a matte (KeyColourWord).
// User-interface thread (the paint module's rendering, canvases); keeps no state.
#pragma once

#include <span>

#include "engine/render/blit/BlitParams.h"
#include "engine/render/blit/KeyColourWord.h"
#include "engine/render/blit/PixelSurface.h"
#include "engine/render/pps/ImageRecord.h"
#include "platform/WinTypes.h"

// Draws the source rectangle (sourceY already includes the frame: frame x height) of the image.
// Reads no pixel beyond the record's dataSize. Stores the rotation radius into params when it is
// below 1 and the angle is not 0. An 8-bit image without palette is not drawn and is logged.
void BlitImage(PixelSurface* surface, BlitParams* params, const ImageRecord& image, int sourceX, int sourceY,
               int sourceWidth, int sourceHeight, double alpha, KeyColourWord keyWord);

// The same draw made only inside the areas (surface pixels, right and bottom edges outside), which
// must not overlap: a pixel inside one becomes exactly what BlitImage makes of it, a pixel outside
// every area is not written. The draw is resolved once (route, palette, a turned draw's scaled
// picture) and only the areas it reaches are walked, so that a frame can redraw a large object into
// its few dirty rectangles for the cost of their pixels.
void BlitImageInto(std::span<const RECT> areas, PixelSurface* surface, BlitParams* params, const ImageRecord& image,
                   int sourceX, int sourceY, int sourceWidth, int sourceHeight, double alpha, KeyColourWord keyWord);

// The destination box BlitImage works in: the draw rectangle at angle 0.0, else the square of the
// rotation radius around the centre (the radius computed and stored when below 1). Returns out.
RECT* RotatedBounds(RECT* out, BlitParams* params);
