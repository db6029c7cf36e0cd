// DecodeImage: each declared type goes to its own decoder, so that bytes of one format never reach
// the decoder of another.
#include "platform/ImageDecode.h"

#include "platform/ByteOrder.h"
#include "platform/image/DecodeSupport.h"
#include "platform/image/GifDecode.h"
#include "platform/image/JpegDecode.h"
#include "platform/image/MngDecode.h"
#include "platform/image/PngDecode.h"
#include "platform/image/TiffDecode.h"
#include "platform/image/WbmpDecode.h"
#include "platform/image/WmfWorker.h"
#include "platform/sdl/SdlImageDecode.h"

namespace platform {

namespace {

// Routes by the declared type alone, without looking at the bytes, so a file whose type is wrong
// is left for the chosen decoder to refuse. The switch has no default: a value outside its cases
// drops through to the failure at the end.
bool DecodeByType(const std::uint8_t* data, std::size_t length, ImageFileType type, DecodedImage* out,
                  std::string* error, std::uint64_t maxBytes)
{
    switch (type) {
    case ImageFileType::Png:
        return image::DecodePng(data, length, out, error, maxBytes);
    case ImageFileType::Gif:
        return image::DecodeGif(data, length, out, error, maxBytes);
    case ImageFileType::Jpeg:
        return image::DecodeJpeg(data, length, out, error, maxBytes);
    case ImageFileType::Tiff:
        return image::DecodeTiff(data, length, out, error, maxBytes);
    // These four share one decoder, which is therefore also told the type.
    case ImageFileType::Bmp:
    case ImageFileType::Ico:
    case ImageFileType::Tga:
    case ImageFileType::Pcx:
        return image::DecodeWithSdl(data, length, type, out, error, maxBytes);
    case ImageFileType::Wbmp:
        return image::DecodeWbmp(data, length, out, error, maxBytes);
    case ImageFileType::Mng:
        return image::DecodeMng(data, length, out, error, maxBytes);
    case ImageFileType::Wmf:
        return image::DecodeWmfInWorker(data, length, out, error, maxBytes);
    }
    return image::Fail(error, "this image format cannot be decoded here");
}

} // namespace

// Clears *out before anything else can fail, so no caller sees a previous image after a false
// return.
bool DecodeImage(const void* data, std::size_t length, ImageFileType type, DecodedImage* out, std::string* error,
                 std::uint64_t maxBytes)
{
    if (out == nullptr) {
        return image::Fail(error, "no image to decode into");
    }
    *out = DecodedImage{};
    if (data == nullptr || length == 0) {
        return image::Fail(error, "no image bytes");
    }
    if (!DecodeByType(static_cast<const std::uint8_t*>(data), length, type, out, error, maxBytes)) {
        *out = DecodedImage{};
        return false;
    }
    return true;
}

// Converts width x height pixels from the start of the buffer, so of an animation only the first
// frame. Pixels the buffer is too short for stay 0, which is transparent black.
std::vector<std::uint32_t> ToArgb(const DecodedImage& image)
{
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    std::vector<std::uint32_t> out(count, 0);
    if (!image.paletted) {
        for (std::size_t i = 0; i < count && (i + 1) * 4 <= image.pixels.size(); ++i) {
            // Bytes are stored blue, green, red, alpha: 10 20 30 FF loads as 0xFF302010.
            out[i] = LoadLe32(image.pixels.data() + i * 4);
        }
        return out;
    }
    // With alpha, each paletted pixel is two bytes, the index and then its alpha.
    const std::size_t step = image.hasAlpha ? 2 : 1;
    for (std::size_t i = 0; i < count && (i + 1) * step <= image.pixels.size(); ++i) {
        const std::size_t index = image.pixels[i * step];
        // An entry is three bytes, so index 5 needs a palette of at least 18; a pixel whose index
        // lies beyond it stays 0.
        if (index * 3 + 2 >= image.palette.size()) {
            continue;
        }
        std::uint32_t alpha = image.hasAlpha ? image.pixels[i * step + 1] : 0xFF;
        // The transparent index overrides the pixel's own alpha byte, but its palette colour is
        // kept.
        if (image.transparent && static_cast<int>(index) == image.transparentIndex) {
            alpha = 0;
        }
        const std::uint8_t* rgb = image.palette.data() + index * 3;
        out[i] = (alpha << 24) | (static_cast<std::uint32_t>(rgb[0]) << 16) |
                 (static_cast<std::uint32_t>(rgb[1]) << 8) | rgb[2];
    }
    return out;
}

} // namespace platform
