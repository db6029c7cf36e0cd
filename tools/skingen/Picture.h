// Picture: one image of the skin as the generator draws it: frames of one size, each a buffer of
// straight-alpha words 0xAARRGGBB (rows top-down), and with two frames or more the display time
// of each. Plain values; one thread.
#pragma once

#include <cstdint>
#include <vector>

using Argb = std::uint32_t;

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<Argb> pixels; // width x height

    Frame() = default;
    Frame(int w, int h, Argb fill = 0) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), fill) {}
    Argb& At(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    Argb At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

class Picture {
public:
    Picture() = default;
    // A still picture of one frame.
    explicit Picture(Frame frame) { Add(std::move(frame)); }

    // Appends a frame of the picture's size (the first frame sets it), shown for delayMs when the
    // picture is animated.
    void Add(Frame frame, std::uint32_t delayMs = 0);
    // The picture is played: its frames carry their display times.
    void SetAnimated(bool animated) { animated_ = animated; }
    // The image's hotspot. A stretched skin keeps caps of hotspot + half its length at both ends
    // and stretches what lies between them, so a negative hotspot leaves a middle to stretch.
    void SetHotspot(int x, int y)
    {
        hotspotX_ = x;
        hotspotY_ = y;
        hasHotspot_ = true;
    }

    int Width() const { return frames_.empty() ? 0 : frames_.front().width; }
    int Height() const { return frames_.empty() ? 0 : frames_.front().height; }
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    const Frame& FrameAt(int index) const { return frames_.at(std::size_t(index)); }
    std::uint32_t DelayAt(int index) const { return delays_.at(std::size_t(index)); }
    bool IsAnimated() const { return animated_; }
    bool HasHotspot() const { return hasHotspot_; }
    int HotspotX() const { return hotspotX_; }
    int HotspotY() const { return hotspotY_; }

private:
    std::vector<Frame> frames_;
    std::vector<std::uint32_t> delays_;
    bool animated_ = false;
    bool hasHotspot_ = false;
    int hotspotX_ = 0;
    int hotspotY_ = 0;
};
