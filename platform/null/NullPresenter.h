// NullPresenter: a presenter without a display. The picture is kept in memory, so tests and
// headless runs can read what the window would show. Checklist: Resize, Update of dirty
// rectangles and Present as the interface says; no window, nothing is ever on screen.
// Main (user-interface) thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Presenter.h"

namespace platform {

class NullPresenter final : public Presenter {
public:
    // depth: 16, 24 or 32 (other values count as 32).
    explicit NullPresenter(int depth = 32);

    int Depth() const override { return depth_; }
    [[nodiscard]] bool Resize(int width, int height) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    [[nodiscard]] bool Update(const void* frame, const RECT* rects, std::size_t count) override;
    [[nodiscard]] bool Present() override;
    // The held picture as 0xFFRRGGBB words (16-bit pixels widened by repeating their high bits).
    [[nodiscard]] bool ReadBack(std::vector<std::uint32_t>* out) const override;

    // The held picture: Width x Height pixels of Depth / 8 bytes, rows without gaps.
    const std::vector<std::uint8_t>& Picture() const { return picture_; }
    // A pixel of the held picture as its 32-bit word (32-bit depth), 24-bit value or 16-bit word;
    // 0 outside the picture.
    std::uint32_t PixelAt(int x, int y) const;
    // The clamped, non-empty rectangles of the last Update, in order.
    const std::vector<RECT>& LastUpdated() const { return lastUpdated_; }
    int UpdateCount() const { return updates_; }
    int PresentCount() const { return presents_; }

private:
    int BytesPerPixel() const { return depth_ / 8; }

    int depth_ = 32;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> picture_;
    std::vector<RECT> lastUpdated_;
    int updates_ = 0;
    int presents_ = 0;
};

} // namespace platform
