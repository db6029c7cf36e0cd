/*
 * Holds a tightly packed copy of the frame and records what was done to it. Resize comes first,
 * since width and height start at zero and every rectangle is clamped to them. Update copies the
 * changed rectangles from a frame laid out exactly like the picture, and ReadBack converts the
 * result through PixelAt.
 */
#include "platform/null/NullPresenter.h"

#include <cstring>

namespace platform {

NullPresenter::NullPresenter(int depth) : depth_(depth == 16 || depth == 24 ? depth : 32) {}

bool NullPresenter::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    width_ = width;
    height_ = height;
    // Everything turns to zero bytes, so the next Update must cover the whole picture to fill it.
    // At 24 bits, 10 x 4 pixels take 120 bytes, with no row padding.
    picture_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BytesPerPixel(), 0);
    return true;
}

bool NullPresenter::Update(const void* frame, const RECT* rects, std::size_t count)
{
    // A null list is accepted with a count of zero: that call copies nothing, yet it is counted
    // and empties the last list. A refused call changes neither.
    if (frame == nullptr || (count > 0 && rects == nullptr)) {
        return false;
    }
    ++updates_;
    lastUpdated_.clear();
    const auto* source = static_cast<const std::uint8_t*>(frame);
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * BytesPerPixel();
    for (std::size_t i = 0; i < count; ++i) {
        const RECT r = ClampToPicture(rects[i], width_, height_);
        if (r.right <= r.left || r.bottom <= r.top) {
            continue;
        }
        lastUpdated_.push_back(r);
        const std::size_t bytes = static_cast<std::size_t>(r.right - r.left) * BytesPerPixel();
        if (bytes == rowBytes) {
            // Whole rows follow each other without gaps: one copy.
            const std::size_t offset = static_cast<std::size_t>(r.top) * rowBytes;
            std::memcpy(picture_.data() + offset, source + offset, bytes * static_cast<std::size_t>(r.bottom - r.top));
            continue;
        }
        for (LONG row = r.top; row < r.bottom; ++row) {
            // One offset serves both buffers. At 16 bits and width 100, row 2 and left 10 give 2 *
            // 200 + 20 = 420.
            const std::size_t offset =
                static_cast<std::size_t>(row) * rowBytes + static_cast<std::size_t>(r.left) * BytesPerPixel();
            std::memcpy(picture_.data() + offset, source + offset, bytes);
        }
    }
    return true;
}

bool NullPresenter::Present()
{
    // Counted even when the answer is false for want of a picture.
    ++presents_;
    return width_ > 0 && height_ > 0;
}

bool NullPresenter::ReadBack(std::vector<std::uint32_t>* out) const
{
    if (out == nullptr || width_ <= 0 || height_ <= 0) {
        return false;
    }
    out->resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    std::size_t i = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x, ++i) {
            const std::uint32_t v = PixelAt(x, y);
            if (depth_ != 16) {
                (*out)[i] = 0xFF000000u | (v & 0xFFFFFFu);
                continue;
            }
            // Repeating the high bits makes the top value reach full brightness: 31 becomes 248 |
            // 7 = 255, while 0 stays 0.
            const std::uint32_t r = (v >> 11) & 31;
            const std::uint32_t g = (v >> 5) & 63;
            const std::uint32_t b = v & 31;
            (*out)[i] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
        }
    }
    return true;
}

std::uint32_t NullPresenter::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    const std::size_t offset =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
        BytesPerPixel();
    std::uint32_t value = 0;
    // The lowest byte comes first: at 16 bits the bytes 0x34, 0x12 give 0x1234.
    for (int b = 0; b < BytesPerPixel(); ++b) {
        value |= static_cast<std::uint32_t>(picture_[offset + b]) << (8 * b);
    }
    return value;
}

} // namespace platform
