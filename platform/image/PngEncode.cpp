// EncodePng through libpng's writer. libpng reports errors by longjmp, so the frame that calls it
// holds nothing with a destructor; the caller prepares the row pointers and the palette.
#include <png.h>

#include <new>

#include "platform/ImageEncode.h"

namespace platform {

namespace {

// Samples per pixel. The 0 for a value outside the enum is not reached from Describable, which
// asks DepthAllowed first.
int Channels(PngColour colour)
{
    switch (colour) {
    case PngColour::Grey:
    case PngColour::Indexed:
        return 1;
    case PngColour::GreyAlpha:
        return 2;
    case PngColour::Rgb:
        return 3;
    case PngColour::Rgba:
        return 4;
    }
    return 0;
}

// The depths PNG permits for each colour type; a value outside the enum has none.
bool DepthAllowed(PngColour colour, int depth)
{
    switch (colour) {
    case PngColour::Grey:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PngColour::Indexed:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case PngColour::Rgb:
    case PngColour::GreyAlpha:
    case PngColour::Rgba:
        return depth == 8 || depth == 16;
    }
    return false;
}

// Bytes in one packed row, the last partly used byte counted whole: 10 grey pixels at 1 bit give
// (10 + 7) / 8 = 2. The product is taken in 64 bits, as a wide row's bits do not fit in 32.
std::uint64_t RowBytes(const PngPicture& p)
{
    return (std::uint64_t{p.width} * static_cast<std::uint64_t>(Channels(p.colour)) *
                static_cast<std::uint64_t>(p.bitDepth) +
            7) /
           8;
}

// Decides whether the picture's fields agree with each other, since EncodePng and Write index the
// rows, palette and key samples without further checks.
bool Describable(const PngPicture& p)
{
    if (p.width == 0 || p.height == 0 || p.width > PNG_UINT_31_MAX || p.height > PNG_UINT_31_MAX ||
        !DepthAllowed(p.colour, p.bitDepth) || p.rows.size() != RowBytes(p) * p.height) {
        return false;
    }
    const bool indexed = p.colour == PngColour::Indexed;
    const std::size_t entries = p.palette.size() / 3;
    // A palette must be there exactly when the colour is Indexed, in whole red, green, blue
    // triples.
    if (indexed != !p.palette.empty() || p.palette.size() % 3 != 0 || entries > 256) {
        return false;
    }
    // There may be fewer alphas than palette entries; PNG takes the entries left over as opaque.
    if (!p.alphas.empty() && (!indexed || p.alphas.size() > entries)) {
        return false;
    }
    // One key sample for Grey, three for Rgb; for the other colours the count is 0, so that giving
    // any sample is refused.
    const std::size_t keyCount = p.colour == PngColour::Grey ? 1 : p.colour == PngColour::Rgb ? 3 : 0;
    return p.keySamples.empty() || p.keySamples.size() == keyCount;
}

// Appends each piece libpng hands over to the vector that Write registered.
void AppendBytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        // A C++ exception must not unwind through libpng's C code, so a failed allocation is
        // reported as a libpng error instead.
        png_error(png, "out of memory");
    }
}

// The bytes are already in the vector, so there is nothing to flush.
void Flush(png_structp) {}

void Quiet(png_structp, png_const_charp) {}

// libpng's error function must not return. The message is dropped: the caller of EncodePng sees
// only an empty result.
void FailWrite(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// The libpng calls; false when libpng gave up.
bool Write(png_structp png, png_infop info, const PngPicture& p, const png_color* palette, png_bytepp rows,
           std::vector<std::uint8_t>* out)
{
    // Errors in the calls below come back here through FailWrite, so this must stay ahead of them.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, Flush);
    // The colour is passed on by value, so PngColour's numbers must be libpng's colour types.
    png_set_IHDR(png, info, p.width, p.height, p.bitDepth, static_cast<int>(p.colour),
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) {
        png_set_PLTE(png, info, palette, static_cast<int>(p.palette.size() / 3));
    }
    if (!p.alphas.empty()) {
        png_set_tRNS(png, info, p.alphas.data(), static_cast<int>(p.alphas.size()), nullptr);
    }
    // Never meets the alphas above: Describable allows those only for Indexed, and key samples
    // only for Grey and Rgb.
    if (!p.keySamples.empty()) {
        png_color_16 key{};
        if (p.colour == PngColour::Grey) {
            key.gray = p.keySamples[0];
        } else {
            key.red = p.keySamples[0];
            key.green = p.keySamples[1];
            key.blue = p.keySamples[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // This writes out the palette and transparency, so both must be set by now. png_write_image
    // then makes the interlace passes itself.
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

// Returns the whole PNG file, or an empty vector when the picture is not describable or libpng
// fails.
std::vector<std::uint8_t> EncodePng(const PngPicture& picture)
{
    if (!Describable(picture)) {
        return {};
    }
    std::vector<png_color> palette(picture.palette.size() / 3);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = png_color{picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
    }
    const std::uint64_t rowBytes = RowBytes(picture);
    std::vector<png_bytep> rows(picture.height);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        // libpng only reads the rows; its interface takes them as writable.
        rows[y] = const_cast<png_bytep>(picture.rows.data() + y * rowBytes);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailWrite, Quiet);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<std::uint8_t> out;
    const bool ok =
        info != nullptr && Write(png, info, picture, palette.empty() ? nullptr : palette.data(), rows.data(), &out);
    // Runs on every outcome, and accepts null for a structure that was never made.
    png_destroy_write_struct(&png, &info);
    // After a failure out may hold the start of a file, which is not handed on.
    if (!ok) {
        return {};
    }
    return out;
}

} // namespace platform
