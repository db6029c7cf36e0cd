/*
 * Draws an image into a pixel surface, clipped, scaled or turned as its parameters ask. BlitImage
 * passes the whole surface as one area to BlitImageInto, which cuts the source and destination to
 * what exists, picks a routine and fills a job for it. At equal size the routine reads the image's
 * own pixels; otherwise DrawScaled resamples first and points the job at the result. Either way
 * the routine runs once per area, with the job's clip narrowed to that area. The one thing carried
 * from call to call is the radius stored in the parameters.
 */
#include "engine/render/blit/Blitter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "engine/core/EngineLog.h"
#include "engine/render/blit/BlitJob.h"
#include "engine/render/blit/Resample.h"
#include "engine/render/blit/RotatedBlits.h"
#include "engine/render/blit/UnrotatedBlits.h"
#include "engine/render/pps/ImageFlags.h"
#include "platform/Rect.h"

namespace {

// Decides what the job's left and top mean: the draw rectangle's corner, or the corner of the
// square around the centre.
enum class Mapping { Unrotated, Rotated };

// The routine and its mapping travel together, because a routine given the other kind of corner
// would draw in the wrong place.
struct Route {
    void (*routine)(const BlitJob&) = nullptr;
    Mapping mapping = Mapping::Unrotated;
};

Route ChooseRoute(const ImageRecord& image, const BlitParams& params, double alpha)
{
    const bool hasAlpha = (image.flags & kImageAlpha) != 0;
    const bool keyed = (image.flags & kImageColourKey) != 0;
    const bool smooth = (params.flags & kBlitSmoothRotation) != 0;
    const bool angleZero = params.angle == 0.0;
    // Images without alpha ignore angles below one degree either way.
    const bool nearlyUnrotated = std::trunc(params.angle) == 0.0;
    // Inversion is tested first, so it wins over alpha, angle and smoothing. Its routines are
    // placed by the square box even at angle 0.
    if ((params.flags & kBlitInvert) != 0 && keyed) {
        return {IsEightBitImage(image.flags) ? BlitInvertIndexed : BlitInvertRgb, Mapping::Rotated};
    }
    if (IsEightBitImage(image.flags)) {
        if (hasAlpha) {
            // Images with alpha need an angle of exactly 0 here: at 0.5 degrees they are turned,
            // while images without alpha still count as upright.
            if (angleZero) {
                return {(params.flags & kBlitOnOpaque) != 0 ? BlitIndexedAlphaOnOpaque : BlitIndexedAlpha,
                        Mapping::Unrotated};
            }
            return {smooth ? BlitSmoothRotatedIndexedAlpha : BlitRotatedIndexedAlpha, Mapping::Rotated};
        }
        if (nearlyUnrotated) {
            return {BlitIndexed, Mapping::Unrotated};
        }
        return {smooth ? BlitSmoothRotatedIndexed : BlitRotatedIndexed, Mapping::Rotated};
    }
    if (hasAlpha) {
        if (angleZero) {
            return {(params.flags & kBlitOnOpaque) != 0 ? BlitRgbAlphaOnOpaque : BlitRgbAlpha, Mapping::Unrotated};
        }
        return {smooth ? BlitSmoothRotated : BlitRotatedRgbAlpha, Mapping::Rotated};
    }
    if (nearlyUnrotated) {
        // The plain copy neither skips key pixels nor blends, so it is chosen only when there is
        // no colour key and the global alpha is at least 1.
        return {keyed || alpha < 1.0 ? BlitRgb : BlitOpaqueCopy, Mapping::Unrotated};
    }
    return {smooth ? BlitSmoothRotated : BlitRotatedRgb, Mapping::Rotated};
}

// The surface, limited with kBlitClip to the clip rectangle. The clip is in world pixels; the
// destination sits (centre - scene centre) away from them.
bool DestinationClip(const PixelSurface& surface, const BlitParams& params, RECT& out)
{
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = surface.width;
    std::int64_t bottom = surface.height;
    if ((params.flags & kBlitClip) != 0) {
        // With the centre at 100 and the scene centre at 1000 the shift is -900, so a clip edge at
        // world x 950 lands on surface x 50. The sums are 64-bit so that far-off coordinates
        // cannot overflow.
        const std::int64_t dx = std::int64_t{params.centreX} - params.sceneX;
        const std::int64_t dy = std::int64_t{params.centreY} - params.sceneY;
        left = std::max(left, params.clip.left + dx);
        top = std::max(top, params.clip.top + dy);
        right = std::min(right, params.clip.right + dx);
        bottom = std::min(bottom, params.clip.bottom + dy);
    }
    if (left >= right || top >= bottom) {
        return false;
    }
    // The casts lose nothing: after the test above, each edge lies between 0 and the surface size.
    out = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
    return true;
}

// The palette as pixel words (alpha 255). The record's palette buffer always holds 256 entries.
std::array<DWORD, 256> PaletteWords(const std::uint8_t* palette)
{
    std::array<DWORD, 256> words{};
    // Entries are three bytes each, red first: entry 2 is read from bytes 6, 7 and 8.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const DWORD red = palette[3 * i];
        const DWORD green = palette[3 * i + 1];
        const DWORD blue = palette[3 * i + 2];
        words[i] = kAlphaMask | (red << 16) | (green << 8) | blue;
    }
    return words;
}

// Serves both axes. An odd size puts its extra pixel before the centre: size 5 at centre 10 starts
// at 7, size 4 at 8.
std::int64_t UnrotatedLeft(std::int32_t centre, std::int32_t size)
{
    return std::int64_t{centre} - (std::int64_t{size} + 1) / 2;
}

// An inverted image at angle 0 arrives without a stored radius, so one is worked out here and not
// written back.
std::int32_t EffectiveRadius(const BlitParams& params)
{
    return params.radius >= 1 ? params.radius : RotationRadius(params.width, params.height);
}

// Clamping keeps a far-off edge on its own side of the surface, where a plain cast could wrap it
// into view.
LONG ToLong(std::int64_t v)
{
    return static_cast<LONG>(
        std::clamp<std::int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// The image as one tall picture of stacked frames, and the requested rectangle clipped to it.
struct ClippedSource {
    const std::uint8_t* pixels = nullptr;
    int bytesPerPixel = 0;
    int imageWidth = 0;
    int stackedHeight = 0; // only rows the pixel block really holds
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// False when nothing of the rectangle lies inside the image. Negative offsets start at its edge.
bool ClipSource(const ImageRecord& image, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                ClippedSource& out)
{
    const std::uint64_t bytesPerPixel = ImageBytesPerPixel(image.flags);
    const std::uint64_t rowBytes = std::uint64_t{image.width} * bytesPerPixel;
    if (!image.pixels || rowBytes == 0) {
        return false;
    }
    // A frame count of 0 or 1 means a single picture.
    const std::uint64_t frames = image.frameCount > 1 ? image.frameCount : 1u;
    // The smallest limit wins: 4 frames of 10 rows with data for only 25 rows give 25, so later
    // reads stay inside the block.
    const std::uint64_t rows = std::min<std::uint64_t>(
        {image.height * frames, image.dataSize / rowBytes, std::uint64_t{std::numeric_limits<int>::max()}});
    out.pixels = image.pixels.get();
    out.bytesPerPixel = static_cast<int>(bytesPerPixel);
    out.imageWidth = image.width;
    out.stackedHeight = static_cast<int>(rows);
    out.x = std::max(sourceX, 0);
    out.y = std::max(sourceY, 0);
    // The width is cut at the right edge but not shortened for a negative offset: 20 columns from
    // -5 become columns 0 to 19, and 20 from 90 in a 100-wide image become 10. An offset past the
    // edge gives a size of 0 or less, which the return value reports.
    out.width = static_cast<int>(std::min<std::int64_t>(sourceWidth, std::int64_t{out.imageWidth} - out.x));
    out.height = static_cast<int>(std::min<std::int64_t>(sourceHeight, std::int64_t{out.stackedHeight} - out.y));
    return out.width > 0 && out.height > 0;
}

// Unrotated: the scaled window is made a band of rows at a time in a small buffer and drawn by the
// route, so that no buffer of the whole window is ever made; an opaque copy is made straight in the
// destination, since the scaled pixels are what it draws.
void DrawScaledBands(BlitJob job, const Route& route, const ScaleRequest& request, bool smooth, int bytesPerPixel,
                     bool eightBit)
{
    const RECT& window = request.window;
    // The window counts from the draw rectangle's corner, so adding that corner gives surface
    // coordinates.
    const std::int64_t left = job.left + window.left;
    if (route.routine == BlitOpaqueCopy) {
        // The window lies inside the clip, which lies inside the surface.
        DWORD* to = job.dest + (job.top + window.top) * job.destWidth + left;
        ScaleSourceInto(request, smooth, reinterpret_cast<std::uint8_t*>(to), std::size_t(job.destWidth) * 4);
        return;
    }
    constexpr std::size_t kBandBytes = 64 * 1024;
    const std::size_t rowBytes = std::size_t(window.right - window.left) * bytesPerPixel;
    // A window 300 pixels wide at 4 bytes takes 1200 bytes a row, which gives bands of 54 rows. A
    // row longer than the band size still gets a band of one row. The division needs a window that
    // is not empty, which ForEachPart ensures.
    const LONG bandRows = static_cast<LONG>(std::max<std::size_t>(1, kBandBytes / rowBytes));
    const std::unique_ptr<std::uint8_t[]> band(new (std::nothrow) std::uint8_t[rowBytes * bandRows]);
    if (!band) {
        return;
    }
    // Saved because job.top is overwritten for each band, and every band's position counts from
    // the original top.
    const std::int64_t top = job.top;
    for (LONG from = window.top; from < window.bottom; from += bandRows) {
        // Only the window's rows change. The source rectangle and full draw size stay, so each
        // band is a slice of the same scaled picture and not a picture of its own.
        ScaleRequest part = request;
        part.window.top = from;
        part.window.bottom = std::min<LONG>(from + bandRows, window.bottom);
        const bool made = eightBit ? ScaleIndexedInto(part, bytesPerPixel, band.get(), rowBytes)
                                   : ScaleSourceInto(part, smooth, band.get(), rowBytes);
        // A failed band ends the drawing; bands above it stay on the surface.
        if (!made) {
            return;
        }
        // The job now describes the band as a complete image at draw size, placed where its rows
        // belong. The clip still holds for the whole part.
        job.source = band.get();
        job.left = left;
        job.top = top + from;
        job.sourceX = 0;
        job.sourceY = 0;
        job.rowLength = window.right - window.left;
        job.sourceHeight = part.window.bottom - part.window.top;
        job.drawWidth = job.rowLength;
        job.drawHeight = job.sourceHeight;
        route.routine(job);
    }
}

// The box a routine of the mapping may write in before any clip: the draw rectangle from (left, top)
// unrotated; turned, the square whose side the rotated walks take from the draw size.
RECT Reach(const BlitJob& job, Mapping mapping, int drawWidth, int drawHeight)
{
    std::int64_t width = drawWidth;
    std::int64_t height = drawHeight;
    if (mapping == Mapping::Rotated) {
        width = height = 2 * std::int64_t{RotationRadius(drawWidth, drawHeight)};
    }
    return RECT{ToLong(job.left), ToLong(job.top), ToLong(job.left + width), ToLong(job.top + height)};
}

// Calls draw(part) for each area's part inside both the clip and the reach.
template <class Draw>
void ForEachPart(std::span<const RECT> areas, const RECT& clip, const RECT& reach, const Draw& draw)
{
    // The shared bound is worked out once. Areas are handled independently, so a pixel lying in
    // two of them is drawn twice, which shows with blending or inversion; such callers need areas
    // that do not overlap.
    RECT bound;
    if (!IntersectRect(&bound, clip, reach)) {
        return;
    }
    for (const RECT& area : areas) {
        RECT part;
        if (IntersectRect(&part, bound, area)) {
            draw(part);
        }
    }
}

// Scales the clipped source to the block's draw size and draws it into each part of the areas.
// Unrotated, only the part of the scaled picture inside each part is made; rotated, all of it, once.
void DrawScaled(const BlitJob& job, const Route& route, const ClippedSource& source, const BlitParams& params,
                bool eightBit, std::span<const RECT> areas)
{
    if (params.width <= 0 || params.height <= 0) {
        return;
    }
    const bool smooth = (params.flags & kBlitSmoothScaling) != 0;
    const RECT reach = Reach(job, route.mapping, params.width, params.height);
    ScaleRequest request{source.pixels, source.imageWidth, source.stackedHeight, source.x,      source.y,
                         source.width,  source.height,     params.width,         params.height, {}};
    if (route.mapping == Mapping::Unrotated) {
        ForEachPart(areas, job.clip, reach, [&](const RECT& part) {
            // Turns surface coordinates into positions in the scaled picture: with the draw
            // rectangle at 40, a part starting at 100 starts at column 60.
            request.window = RECT{ToLong(part.left - job.left), ToLong(part.top - job.top),
                                  ToLong(part.right - job.left), ToLong(part.bottom - job.top)};
            BlitJob clipped = job;
            clipped.clip = part;
            // Scaled 32-bit pixels take 4 bytes each; 8-bit images keep their one or two bytes, so
            // that index and alpha stay paired.
            DrawScaledBands(clipped, route, request, smooth, eightBit ? source.bytesPerPixel : 4, eightBit);
        });
        return;
    }
    // A turned part can draw on pixels from anywhere in the picture, so the window is the full
    // draw size.
    request.window = RECT{0, 0, params.width, params.height};
    std::unique_ptr<std::uint8_t[]> buffer;
    bool made = false;
    ForEachPart(areas, job.clip, reach, [&](const RECT& part) {
        // Made on the first part that is really visible, so a hidden image costs no scaling. The
        // flag is set before the attempt, so a failure is not repeated for each further part.
        if (!made) {
            made = true;
            buffer = eightBit ? ScaleIndexed(request, source.bytesPerPixel) : ScaleSource(request, smooth);
        }
        if (!buffer) {
            return;
        }
        BlitJob clipped = job;
        clipped.clip = part;
        // The buffer holds just the scaled picture, so the offsets into the original image no
        // longer apply.
        clipped.source = buffer.get();
        clipped.sourceX = 0;
        clipped.sourceY = 0;
        clipped.rowLength = params.width;
        clipped.sourceHeight = params.height;
        clipped.drawWidth = clipped.rowLength;
        clipped.drawHeight = clipped.sourceHeight;
        route.routine(clipped);
    });
}

} // namespace

// Gives the surface rectangle an image covers, clamped but not clipped to a surface. With a null
// argument the output is left untouched.
RECT* RotatedBounds(RECT* out, BlitParams* params)
{
    if (out == nullptr || params == nullptr) {
        return out;
    }
    if (params->angle == 0.0) {
        const std::int64_t left = UnrotatedLeft(params->centreX, params->width);
        const std::int64_t top = UnrotatedLeft(params->centreY, params->height);
        *out = RECT{ToLong(left), ToLong(top), ToLong(left + params->width), ToLong(top + params->height)};
        return out;
    }
    // A radius of 1 or more is reused as it stands, so whoever changes the draw size in the same
    // record must set the radius back below 1. Centre 100 with radius 30 gives 70 to 130.
    if (params->radius < 1) {
        params->radius = RotationRadius(params->width, params->height);
    }
    const std::int64_t r = params->radius;
    *out = RECT{ToLong(params->centreX - r), ToLong(params->centreY - r), ToLong(params->centreX + r),
                ToLong(params->centreY + r)};
    return out;
}

void BlitImage(PixelSurface* surface, BlitParams* params, const ImageRecord& image, int sourceX, int sourceY,
               int sourceWidth, int sourceHeight, double alpha, KeyColourWord keyWord)
{
    // A null surface gives an empty rectangle here and is turned away by the callee. The span
    // refers to this local, which outlives the call.
    const RECT whole{0, 0, surface != nullptr ? surface->width : 0, surface != nullptr ? surface->height : 0};
    BlitImageInto(std::span(&whole, 1), surface, params, image, sourceX, sourceY, sourceWidth, sourceHeight, alpha,
                  keyWord);
}

void BlitImageInto(std::span<const RECT> areas, PixelSurface* surface, BlitParams* params, const ImageRecord& image,
                   int sourceX, int sourceY, int sourceWidth, int sourceHeight, double alpha, KeyColourWord keyWord)
{
    if (surface == nullptr || params == nullptr) {
        return;
    }
    // Done before the other checks, so the caller gets the radius back even when nothing is drawn,
    // for instance at alpha 0.
    if (params->angle != 0.0 && params->radius < 1) {
        params->radius = RotationRadius(params->width, params->height);
    }
    // Written as a negated comparison so that a NaN alpha is refused along with 0 and negative
    // values.
    if (!std::isfinite(params->angle) || !(alpha > 0.0) || surface->pixels == nullptr || surface->width <= 0 ||
        surface->height <= 0) {
        return;
    }
    ClippedSource source;
    RECT clip;
    if (!ClipSource(image, sourceX, sourceY, sourceWidth, sourceHeight, source) ||
        !DestinationClip(*surface, *params, clip)) {
        return;
    }
    const bool eightBit = IsEightBitImage(image.flags);
    // The job points into this array, so it must live until the last routine call returns.
    std::array<DWORD, 256> palette; // filled for 8-bit images only
    if (eightBit) {
        if (!image.palette) {
            WriteDailyLog("256color pic without rgbquad!");
            return;
        }
        palette = PaletteWords(image.palette.get());
    }

    const Route route = ChooseRoute(image, *params, alpha);
    BlitJob job;
    job.dest = surface->pixels;
    job.destWidth = surface->width;
    job.destHeight = surface->height;
    job.clip = clip;
    job.palette = eightBit ? palette.data() : nullptr;
    job.keyIndex = image.colourKey;
    job.indexAlphaPairs = source.bytesPerPixel == 2;
    job.alpha = alpha;
    job.keyWord = keyWord;
    job.angle = params->angle;
    if (route.mapping == Mapping::Unrotated) {
        job.left = UnrotatedLeft(params->centreX, params->width);
        job.top = UnrotatedLeft(params->centreY, params->height);
    } else {
        const std::int64_t r = EffectiveRadius(*params);
        job.left = params->centreX - r;
        job.top = params->centreY - r;
    }

    // Compares with the requested size, not the clipped one. A 64-wide request with only 40
    // columns left in the image, drawn 64 wide, therefore stays unscaled and fills just the first
    // 40 columns.
    if (params->width != sourceWidth || params->height != sourceHeight) {
        DrawScaled(job, route, source, *params, eightBit, areas);
        return;
    }
    job.source = source.pixels;
    job.sourceX = source.x;
    job.sourceY = source.y;
    // The routine reads the image in place, so it steps by the full image row and not by the drawn
    // width.
    job.rowLength = source.imageWidth;
    job.sourceHeight = source.stackedHeight;
    job.drawWidth = source.width;
    job.drawHeight = source.height;
    // One job serves every part; only its clip changes between calls.
    ForEachPart(areas, clip, Reach(job, route.mapping, job.drawWidth, job.drawHeight), [&](const RECT& part) {
        job.clip = part;
        route.routine(job);
    });
}
