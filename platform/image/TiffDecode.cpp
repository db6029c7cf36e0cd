/*
 * Decodes the first image of a TIFF held in memory into one 32-bit frame. DecodeTiff checks the
 * signature, opens the bytes through callbacks, checks the size, and lets libtiff render the
 * picture before reordering its channels. The callbacks share one Source, which holds the read
 * position and the last error text for the refusal. It is declared ahead of the TIFF handle so
 * that it outlives it.
 */
#include "platform/image/TiffDecode.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/image/DecodeSupport.h"

namespace platform::image {

namespace {

// The file's bytes as libtiff reads them, and the library's last complaint.
struct Source {
    ByteSource bytes;
    // Each new error overwrites the one before; empty until the first.
    char text[256] = "";
};

// A negative count is stopped here because the cast to size_t would turn it into a huge one.
tmsize_t ReadBytes(thandle_t handle, void* out, tmsize_t count)
{
    if (count <= 0) {
        return 0;
    }
    return static_cast<tmsize_t>(static_cast<Source*>(handle)->bytes.Read(out, static_cast<std::size_t>(count)));
}

// The file is opened for reading only; -1 reports failure.
tmsize_t RefuseWrite(thandle_t, void*, tmsize_t)
{
    return -1;
}

// Moves the shared read position and returns it. With SEEK_SET the base stays 0. A step of -8 from
// 100 arrives as 2^64 - 8, and the sum wraps to 92.
toff_t Seek(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<Source*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) {
        base = source->bytes.at;
    } else if (whence == SEEK_END) {
        base = source->bytes.length;
    }
    // Offsets are unsigned: a step back arrives as a huge value and wraps, as libtiff expects.
    source->bytes.at = base + offset;
    return source->bytes.at;
}

// The bytes belong to DecodeTiff's caller, so there is nothing to release.
int Close(thandle_t)
{
    return 0;
}

toff_t Size(thandle_t handle)
{
    return static_cast<Source*>(handle)->bytes.length;
}

// Returning 0 tells libtiff that no mapping is to be had, so it goes through ReadBytes.
int NoMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

// Formats the message first, then puts the module's name before it; both steps cut off what does
// not fit. Returning 1 keeps libtiff from calling its global handler as well.
int KeepError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* source = static_cast<Source*>(user);
    char message[200];
    std::vsnprintf(message, sizeof message, format, args);
    std::snprintf(source->text, sizeof source->text, "%s: %s", module != nullptr ? module : "libtiff", message);
    return 1;
}

// Returning 1 marks the warning as dealt with, so it is not printed.
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The version number follows the file's byte order: 42, 0 after "II" but 0, 42 after "MM".
bool IsTiffSignature(const std::uint8_t* d, std::size_t n)
{
    if (n < 4) {
        return false;
    }
    // Classic TIFF (42) or BigTIFF (43), little- or big-endian.
    const bool little = d[0] == 'I' && d[1] == 'I' && d[3] == 0 && (d[2] == 42 || d[2] == 43);
    const bool big = d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43);
    return little || big;
}

} // namespace

bool DecodeTiff(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                std::uint64_t maxBytes)
{
    if (!IsTiffSignature(data, length)) {
        return Fail(error, "not a TIFF file");
    }
    Source source{{data, length, 0}};
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) {
        return Fail(error, "cannot start the TIFF decoder");
    }
    // Caps each single allocation libtiff makes, not their sum.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(maxBytes));
    // Handlers set through the options serve this handle only, so decodes on other threads keep
    // their errors apart.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    // "m": never map the file; the bytes are read through the functions above only.
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpenExt("image", "rm", &source, ReadBytes, RefuseWrite, Seek, Close,
                                                            Size, NoMap, NoUnmap, options.get()));
    if (!tiff) {
        return Fail(error, std::string("cannot decode the TIFF: ") + source.text);
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1) {
        return Fail(error, "the TIFF does not give its size");
    }
    // Comes before the pixel buffer is allocated, at the 4 bytes a pixel it will take.
    if (!CheckSize(width, height, 1, 4, maxBytes, error)) {
        return false;
    }
    // libtiff expects room for 1024 characters here.
    char why[1024] = "";
    if (TIFFRGBAImageOK(tiff.get(), why) != 1) {
        return Fail(error, std::string("cannot decode the TIFF: ") + why);
    }
    // libtiff writes words of red in the low byte up to alpha in the high one; they are turned into
    // blue, green, red, alpha in place.
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    // The orientation asks for the top row first. The final 1 stops at the first read error, so a
    // damaged file is refused rather than shown in part.
    if (TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<std::uint32_t*>(pixels.data()),
                                  ORIENTATION_TOPLEFT, 1) != 1) {
        return Fail(error, std::string("cannot decode the TIFF: ") + source.text);
    }
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        std::uint32_t abgr = 0;
        // The word is copied out first because the lines below overwrite its bytes. Red 0x11,
        // green 0x22, blue 0x33, alpha 0xFF come as 0xFF332211 and are stored as 33 22 11 FF.
        std::memcpy(&abgr, pixels.data() + i, 4);
        pixels[i] = static_cast<std::uint8_t>(TIFFGetB(abgr));
        pixels[i + 1] = static_cast<std::uint8_t>(TIFFGetG(abgr));
        pixels[i + 2] = static_cast<std::uint8_t>(TIFFGetR(abgr));
        pixels[i + 3] = static_cast<std::uint8_t>(TIFFGetA(abgr));
    }
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->frameCount = 1;
    out->pixels = std::move(pixels);
    // An alpha channel that is opaque everywhere means nothing.
    out->hasAlpha = AnyTranslucent(out->pixels);
    return true;
}

} // namespace platform::image
