// Small writers of image files for decoder and paint tests: each makes the bytes of one file in
// its format from pixels given here, so tests know exactly what a decoder must give back.
#pragma once

#include <cstdint>
#include <vector>

namespace testimages {

using Bytes = std::vector<std::uint8_t>;

// A true-colour picture: width x height words 0xAARRGGBB, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// A paletted picture: indices rows top to bottom; palette of red, green, blue triples.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint8_t> palette;
};

Bytes EncodeBmp24(const Picture& picture);
Bytes EncodeBmp8(const IndexedPicture& picture);
Bytes EncodePngRgba(const Picture& picture);
// transparent: the index whose tRNS alpha is 0 (others 255), or -1 for no tRNS chunk.
Bytes EncodePngIndexed(const IndexedPicture& picture, int transparent);
// A paletted PNG whose tRNS chunk gives entry i the alpha alphas[i].
Bytes EncodePngIndexedAlpha(const IndexedPicture& picture, const std::vector<std::uint8_t>& alphas);
Bytes EncodeTga32(const Picture& picture);
Bytes EncodePcx8(const IndexedPicture& picture);
Bytes EncodeIco32(const Picture& picture);
Bytes EncodeTiffRgb(const Picture& picture);
// One frame of EncodeGifFrames: its place on the screen, its indices, and its control block.
struct GifFrameSpec {
    int left = 0;
    int top = 0;
    IndexedPicture picture; // the frame's size and indices; a palette becomes its local table
    int delay = 0;          // hundredths of a second
    int transparent = -1;   // the transparent index, or -1
    int disposal = 0;       // what happens to the frame's rectangle after it: 0 to 3
    bool interlaced = false;
};
// A GIF of a width x height screen with a global table of the palette (padded to 256 entries).
Bytes EncodeGifFrames(int width, int height, const Bytes& palette, const std::vector<GifFrameSpec>& frames);
// Frames of one size sharing the palette; delays in hundredths of a second, one per frame;
// transparent: the transparent index or -1.
Bytes EncodeGif(const std::vector<IndexedPicture>& frames, const std::vector<int>& delays, int transparent);
// A WBMP of type 0 whose pixels are the bits (0 black, 1 white), rows top to bottom.
Bytes EncodeWbmp(int width, int height, const std::vector<std::uint8_t>& bits);
// One chunk of a PNG or MNG stream: length, name, data and its CRC.
Bytes PngChunk(const char* name, const Bytes& data);
// The chunks of an RGBA PNG of the picture without the PNG signature, as an MNG embeds them.
Bytes EmbeddedPng(const Picture& picture);
// An MNG stream of a width x height frame at ticksPerSecond: signature, header, the chunks as given, end.
Bytes MngStream(int width, int height, int ticksPerSecond, const Bytes& chunks);
// An MNG whose frames each start with a FRAM chunk setting its delay (ticks; -1 sets none) and are
// each an embedded PNG; looping puts a TERM chunk in front that repeats the frames for ever.
Bytes EncodeMng(int ticksPerSecond, const std::vector<Picture>& frames, const std::vector<int>& delays, bool looping);
// One record of a Windows metafile: its function and its 16-bit parameters.
struct WmfRecord {
    std::uint16_t function = 0;
    std::vector<std::uint16_t> parameters;
};
// A placeable Windows metafile whose frame is width x height units at unitsPerInch, with the
// records (an end record follows them).
Bytes EncodeWmf(int width, int height, int unitsPerInch, const std::vector<WmfRecord>& records);
// Records that fill a rectangle of the frame with a colour (0x00BBGGRR) and no outline.
std::vector<WmfRecord> WmfFilledRectangle(int left, int top, int right, int bottom, std::uint32_t colour);
// A 600 x 300 metafile at 1440 units an inch, white, with "Hi" at 20, 60 in black bold Helvetica 40
// units high: text, whose fonts libwmf reads only as it draws.
Bytes WmfWithText();
// An 8 x 8 baseline JPEG of one flat colour, red 200, green 40, blue 40 (within a few levels).
Bytes SmallJpeg();
// An 8 x 8 JPEG of one flat colour in Adobe's inverted CMYK (stored cyan 255, magenta 95, yellow 95,
// black 200), which shows as red 200, green 74, blue 74 (within a few levels).
Bytes SmallCmykJpeg();

} // namespace testimages
