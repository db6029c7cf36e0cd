// Decoding of the common image file formats from memory into frames of one size, with their
// palette, transparency, alpha and frame delays. Each declared type is read by that format's own
// decoder only: PNG by libpng, GIF by giflib, JPEG by libjpeg-turbo, TIFF by libtiff, MNG by
// libmng, WMF by libwmf, BMP, ICO, TGA and PCX by their loaders in SDL and SDL2_image, and WBMP by
// a reader of its own. Bytes that are not of the declared type are refused. Every length and size
// in the file is checked before a decoder allocates for it; the old libraries (MNG, WMF) also get
// a bound on their memory and on the time one picture may take. Any thread (no state is shared
// between calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A file type, as the file's extension names it.
enum class ImageFileType { Bmp, Gif, Jpeg, Png, Ico, Tiff, Tga, Pcx, Mng, Wbmp, Wmf };

struct DecodedImage {
    int width = 0; // of one frame
    int height = 0;
    int frameCount = 0;
    // Paletted: each pixel is an index into `palette` (with hasAlpha the pair index, alpha).
    // Otherwise each pixel is four bytes blue, green, red, alpha.
    bool paletted = false;
    bool hasAlpha = false; // per-pixel alpha means something
    // A transparent colour or index is in use (paletted: transparentIndex; otherwise pixels of
    // transparentColour carry alpha 0). keyPixels counts the pixels that are transparent by it.
    bool transparent = false;
    int transparentIndex = -1;
    std::uint32_t transparentColour = 0; // 0x00BBGGRR
    std::uint64_t keyPixels = 0;
    std::vector<std::uint8_t> palette;   // paletted: entries x (red, green, blue), at most 256 entries
    std::vector<std::uint32_t> delaysMs; // one per frame when frameCount > 1, as the file gives them
    // Every frame, one after another, rows top to bottom without gaps.
    std::vector<std::uint8_t> pixels;
};

// The largest pixel block the decoder makes unless told otherwise (width x height x frames x bytes).
constexpr std::uint64_t kDefaultMaxDecodedBytes = 256ull * 1024 * 1024;

// Decodes `length` bytes of a file of `type` into *out. False, with *error saying why and *out
// left empty, for a type the decoder cannot read, bytes that are not an image file of that type, an
// image of no pixels, a side longer than 65535, more than 65535 frames, or a pixel block (or, for
// GIF, the frames' pixels together) of more than maxBytes; an MNG or WMF also when its library
// needs more than maxBytes and a little more or it takes too long, and an MNG when it loops more
// than 65535 times.
[[nodiscard]] bool DecodeImage(const void* data, std::size_t length, ImageFileType type, DecodedImage* out,
                               std::string* error, std::uint64_t maxBytes = kDefaultMaxDecodedBytes);

// The first frame as 0xAARRGGBB words, rows top down: paletted images through their palette, with
// the transparent index (or alpha pairs) made transparent.
std::vector<std::uint32_t> ToArgb(const DecodedImage& image);

} // namespace platform
