/*
 * Passes picture and key colour changes on to the sprite's image reference, and adds up the frame
 * delays of an animation span.
 */
#include "engine/scene/SpriteObject.h"

#include <algorithm>
#include <cstdint>

#include "engine/render/ImageView.h"

void SpriteObject::SetImage(const ImageView* view, bool resize)
{
    if (view != nullptr) {
        image_.SetView(view);
        if (resize) {
            SetSize(view->width, view->height);
        }
    }
    Invalidate();
}

void SpriteObject::SetKeyColour(int keyColour)
{
    image_.SetKeyColour(static_cast<std::uint32_t>(keyColour));
}

int SpriteObject::SumFrameDurations(int start, int end)
{
    const std::int64_t count = GetFrameCount();
    std::int64_t last = end;
    if (last < start) {
        last += count;
    }
    const std::int64_t frames = last - start;
    if (frames <= 0 || count == 0) {
        return 0;
    }
    // Whole cycles at once: a long span costs no more than one pass over the frames.
    std::int64_t sum = (frames / count) * GetTotalDuration();
    // What is left is shorter than one cycle: with 4 frames, start 3 and end 1, the end is raised
    // to 5 and the delays of frames 3 and 0 are added.
    for (std::int64_t i = 0; i < frames % count; ++i) {
        sum += GetFrameDuration(static_cast<int>((start + i) % count));
    }
    return static_cast<int>(std::min<std::int64_t>(sum, INT32_MAX));
}
