/*
 * Turns the picture a window's presenter reads back, 32-bit pixels with the top row first, into a
 * bottom-up bitmap at the presenter's depth. CaptureScreen clears *out first and fills it only at
 * the end, so a failure leaves it empty; StorePixel packs each pixel.
 */
#include "platform/ScreenCapture.h"

#include <utility>

#include "platform/ByteOrder.h"
#include "platform/Presenter.h"

namespace platform {

namespace {

void StorePixel(std::uint8_t* p, int bitsPerPixel, std::uint32_t argb)
{
    const std::uint8_t red = static_cast<std::uint8_t>(argb >> 16);
    const std::uint8_t green = static_cast<std::uint8_t>(argb >> 8);
    const std::uint8_t blue = static_cast<std::uint8_t>(argb);
    if (bitsPerPixel == 16) {
        // The low three bits of each colour are dropped: red 255, green 128, blue 64 become 31,
        // 16, 8, the word 0x7E08.
        StoreLe16(p, static_cast<std::uint16_t>((red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3)));
        return;
    }
    p[0] = blue;
    p[1] = green;
    p[2] = red;
    if (bitsPerPixel == 32) {
        p[3] = 0;
    }
}

} // namespace

bool CaptureScreen(HWND window, ScreenBitmap* out)
{
    *out = ScreenBitmap{};
    const Presenter* presenter = FindPresenter(window);
    std::vector<std::uint32_t> picture;
    if (presenter == nullptr || !presenter->ReadBack(&picture)) {
        return false;
    }
    const int width = presenter->Width();
    const int height = presenter->Height();
    const int depth = presenter->Depth();
    // The copy below indexes the picture by width and height alone, so its size has to match them
    // exactly.
    if (width <= 0 || height <= 0 ||
        picture.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return false;
    }
    ScreenBitmap bitmap;
    bitmap.bitsPerPixel = depth;
    bitmap.width = width;
    bitmap.height = height;
    // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 12 bytes, of
    // which the last 3 stay zero.
    bitmap.bytesPerRow = (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) + 31) / 32 * 4;
    bitmap.bits.assign(bitmap.bytesPerRow * static_cast<std::size_t>(height), 0);
    const std::size_t pixelBytes = static_cast<std::size_t>(depth) / 8;
    for (int y = 0; y < height; ++y) {
        // The bitmap's first row is the bottom of the picture.
        std::uint8_t* row = bitmap.bits.data() + static_cast<std::size_t>(height - 1 - y) * bitmap.bytesPerRow;
        const std::uint32_t* source = picture.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            StorePixel(row + static_cast<std::size_t>(x) * pixelBytes, depth, source[x]);
        }
    }
    *out = std::move(bitmap);
    return true;
}

} // namespace platform
