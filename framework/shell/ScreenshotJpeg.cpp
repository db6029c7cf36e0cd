/*
 * Takes a screenshot in three steps: capture a bitmap, repack it as tight RGB rows, then encode
 * and write the JPEG. Each step hands on an empty or zero result when it cannot work, and the next
 * stops there. Row order stays bottom-up throughout and is only declared to the encoder. The main
 * window serves both as the capture source and as the parent of the error box.
 */
#include "framework/shell/ScreenshotJpeg.h"

#include "engine/core/EngineFiles.h"
#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkUtils.h"
#include "net/ZekLog.h"
#include "platform/HostWindow.h"
#include "platform/ImageEncode.h"

namespace {

HWND MainWindow()
{
    const CGameApp* app = GetApp();
    return app != nullptr ? app->GetMainWindow() : 0;
}

} // namespace

std::uint8_t Rgb5To8(unsigned value)
{
    // The mask lets callers pass a shifted pixel without clearing the higher bits. After it, 4
    // becomes 40 and 30 becomes 248.
    value &= 31;
    if (value == 0) {
        return 0;
    }
    return value == 31 ? 255 : static_cast<std::uint8_t>(8 * value + 8);
}

std::vector<std::uint8_t> ScreenBitmapToRgb(const platform::ScreenBitmap& bitmap)
{
    const int depth = bitmap.bitsPerPixel;
    if ((depth != 16 && depth != 32) || bitmap.width <= 0 || bitmap.height <= 0) {
        return {};
    }
    const std::size_t width = static_cast<std::size_t>(bitmap.width);
    const std::size_t height = static_cast<std::size_t>(bitmap.height);
    const std::size_t pixelBytes = static_cast<std::size_t>(depth) / 8;
    // A row may be longer than its pixels but not shorter: 3 pixels of 16 bits need 6 bytes. Since
    // width is at least 1, passing the first test also means bytesPerRow is not 0 in the division,
    // and dividing avoids a product that could overflow.
    if (bitmap.bytesPerRow < width * pixelBytes || bitmap.bits.size() / bitmap.bytesPerRow < height) {
        return {};
    }
    std::vector<std::uint8_t> rgb(width * height * 3);
    std::uint8_t* out = rgb.data();
    for (std::size_t y = 0; y < height; ++y) {
        // Stepping by bytesPerRow skips any padding at the end of a row; the output has none.
        const std::uint8_t* row = bitmap.bits.data() + y * bitmap.bytesPerRow;
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            const std::uint8_t* p = row + x * pixelBytes;
            if (depth == 32) {
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                continue;
            }
            // The low byte comes first, with red in bits 10 to 14, green in 5 to 9 and blue in 0
            // to 4. For 0x7C00 the shifts give 31, 0 and 0 after masking, which is pure red: 255,
            // 0, 0.
            const unsigned v = static_cast<unsigned>(p[0] | p[1] << 8);
            out[0] = Rgb5To8(v >> 10);
            out[1] = Rgb5To8(v >> 5);
            out[2] = Rgb5To8(v);
        }
    }
    return rgb;
}

int WriteJpegFile(const std::string& path, std::span<const std::uint8_t> pixels, int width, int height, int quality)
{
    if (pixels.empty() || width <= 0 || height <= 0) {
        return 0;
    }
    platform::JpegPicture picture;
    picture.width = static_cast<std::uint32_t>(width);
    picture.height = static_cast<std::uint32_t>(height);
    picture.rgb = pixels;
    // The rows arrive bottom row first; without this flag the picture would come out upside down.
    picture.bottomUp = true;
    picture.quality = quality;
    const std::vector<std::uint8_t> file = platform::EncodeJpeg(picture);
    // An encoding failure is only logged, while a file that cannot be written is shown to the
    // user.
    if (file.empty()) {
        ZekLog("JPEG of %dx%d pixels from %zu bytes could not be made", width, height, pixels.size());
        return 0;
    }
    if (WriteWholeFile(path, file.data(), file.size()) == 0) {
        platform::ShowMessageBox(MainWindow(), FormatText("JpegFile :\nCan't open %s\n", path.c_str()), "");
        return 0;
    }
    return 1;
}

void SaveScreenJpeg(const std::string& path, int quality)
{
    platform::ScreenBitmap bitmap;
    if (!platform::CaptureScreen(MainWindow(), &bitmap)) {
        return;
    }
    const std::vector<std::uint8_t> rgb = ScreenBitmapToRgb(bitmap);
    // Empty here means a depth or row size the conversion does not take; the screenshot is dropped
    // without a message.
    if (rgb.empty()) {
        return;
    }
    WriteJpegFile(path, rgb, bitmap.width, bitmap.height, quality);
}
