// An object that shows a picture: a view of an image in the paint module's cache, possibly one
// frame of an animation. The record belongs to the cache; the sprite holds only its reference, so
// deleting the sprite frees nothing but the reference.
// User-interface thread.
#pragma once

#include <cstdint>

#include "engine/render/ImageRef.h"
#include "engine/scene/BaseObject.h"

struct ImageView;

class SpriteObject : public BaseObject {
public:
    SpriteObject() = default;
    ~SpriteObject() override = default;

    int GetType() override { return 2; }
    // Always the sprite's own reference: the sprite is drawn whenever it is shown and bound.
    ImageRef* GetDrawImage() override { return &image_; }

    // Shows the view (a null view changes nothing); with resize the object takes the view's size.
    // Then Invalidate.
    virtual void SetImage(const ImageView* view, bool resize);
    // The key colour word handed to the blitter with every draw.
    virtual void SetKeyColour(int keyColour);

    // Frames of the image, as the image reference counts them.
    int GetFrameCount() { return image_.GetFrameCount(); }
    int GetFrame() { return image_.GetFrame(); }
    int GetTotalDuration() { return image_.GetTotalDuration(); }
    // The delay of the frame, taken modulo the frame count.
    int GetFrameDuration(int frame) { return image_.GetFrameDuration(frame); }
    // Shows the frame and returns its duration.
    int SetFrame(int frame) { return image_.SetFrame(frame); }
    // The frame an animation started at startFrame shows after elapsed ms.
    void FrameForTime(int startFrame, std::uint32_t elapsed) { image_.FrameForTime(elapsed, startFrame); }
    // Advances one frame and returns its duration.
    int NextFrame() { return image_.NextFrame(); }
    // The durations of frames start to end - 1 (frame numbers modulo the count); an end below start
    // is first raised by the frame count, so the sum wraps past the last frame.
    int SumFrameDurations(int start, int end);

private:
    ImageRef image_;
};
