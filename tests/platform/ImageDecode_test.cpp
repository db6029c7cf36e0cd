#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ByteOrder.h"
#include "platform/ImageDecode.h"
#include "platform/ImageEncode.h"
#include "platform/image/MngDecode.h"
#include "platform/image/WmfDecode.h"
#include "platform/image/WmfWorker.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/TestNeeds.h"
#include "tests/support/WaitUntil.h"

namespace {

using platform::DecodedImage;
using platform::DecodeImage;
using platform::ImageFileType;
using testimages::Bytes;

testimages::Picture Colours(int width, int height, bool withAlpha)
{
    testimages::Picture p{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        const std::uint32_t alpha = withAlpha ? static_cast<std::uint32_t>(i * 37 % 256) : 255u;
        p.argb.push_back(alpha << 24 | static_cast<std::uint32_t>(i * 40 % 256) << 16 |
                         static_cast<std::uint32_t>(255 - i * 9) << 8 | static_cast<std::uint32_t>(i * 3));
    }
    return p;
}

testimages::IndexedPicture Indexed(int width, int height, int offset)
{
    testimages::IndexedPicture p{width, height, {}, {}};
    for (int i = 0; i < width * height; ++i) {
        p.indices.push_back(static_cast<std::uint8_t>((i + offset) % 5));
    }
    for (int i = 0; i < 5; ++i) {
        p.palette.insert(p.palette.end(), {static_cast<std::uint8_t>(i * 50), static_cast<std::uint8_t>(200 - i * 30),
                                           static_cast<std::uint8_t>(i * 7)});
    }
    return p;
}

std::uint32_t PixelWord(const DecodedImage& image, std::size_t index)
{
    return platform::LoadLe32(image.pixels.data() + index * 4);
}

TEST(ImageDecode, TrueColourFormatsGiveTheirPixelsTopRowFirst)
{
    struct Case {
        const char* name;
        ImageFileType type;
        std::function<Bytes(const testimages::Picture&)> encode;
        bool alpha;     // the file carries varying alpha
        bool alphaFlag; // what the decoder reports
    };
    // An icon's transparency is its mask (none here): its pixels come back opaque.
    const Case cases[] = {
        {"png", ImageFileType::Png, testimages::EncodePngRgba, true, true},
        {"bmp", ImageFileType::Bmp, testimages::EncodeBmp24, false, false},
        {"tga", ImageFileType::Tga, testimages::EncodeTga32, true, true},
        {"ico", ImageFileType::Ico, testimages::EncodeIco32, false, false},
        {"tif", ImageFileType::Tiff, testimages::EncodeTiffRgb, false, false},
    };
    for (const Case& c : cases) {
        const testimages::Picture picture = Colours(5, 3, c.alpha);
        const Bytes file = c.encode(picture);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), c.type, &image, &error)) << c.name << ": " << error;
        EXPECT_EQ(image.width, 5) << c.name;
        EXPECT_EQ(image.height, 3) << c.name;
        EXPECT_EQ(image.frameCount, 1) << c.name;
        EXPECT_FALSE(image.paletted) << c.name;
        EXPECT_EQ(image.hasAlpha, c.alphaFlag) << c.name;
        ASSERT_EQ(image.pixels.size(), 5u * 3 * 4) << c.name;
        for (std::size_t i = 0; i < picture.argb.size(); ++i) {
            // A colour with alpha 0 may come back with any colour; its alpha must stay 0.
            if ((picture.argb[i] >> 24) == 0) {
                EXPECT_EQ(PixelWord(image, i) >> 24, 0u) << c.name << " pixel " << i;
                continue;
            }
            EXPECT_EQ(PixelWord(image, i), picture.argb[i]) << c.name << " pixel " << i << ": expected " << std::hex
                                                            << picture.argb[i] << ", got " << PixelWord(image, i);
        }
    }
}

TEST(ImageDecode, PalettedFormatsStayPalettedWithTheirIndices)
{
    struct Case {
        const char* name;
        ImageFileType type;
        Bytes file;
    };
    const testimages::IndexedPicture picture = Indexed(6, 4, 0);
    // The same indices stored interlaced, and with the palette as the frame's own table under a
    // global table of other colours.
    testimages::GifFrameSpec interlaced{0, 0, picture};
    interlaced.picture.palette.clear();
    interlaced.interlaced = true;
    const testimages::GifFrameSpec local{0, 0, picture};
    const Case cases[] = {
        {"bmp8", ImageFileType::Bmp, testimages::EncodeBmp8(picture)},
        {"pcx", ImageFileType::Pcx, testimages::EncodePcx8(picture)},
        {"png8", ImageFileType::Png, testimages::EncodePngIndexed(picture, -1)},
        {"gif", ImageFileType::Gif, testimages::EncodeGif({picture}, {0}, -1)},
        {"interlaced gif", ImageFileType::Gif, testimages::EncodeGifFrames(6, 4, picture.palette, {interlaced})},
        {"gif with a local table", ImageFileType::Gif, testimages::EncodeGifFrames(6, 4, Bytes(30, 7), {local})},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), c.type, &image, &error)) << c.name << ": " << error;
        ASSERT_TRUE(image.paletted) << c.name;
        EXPECT_FALSE(image.hasAlpha) << c.name;
        EXPECT_FALSE(image.transparent) << c.name;
        ASSERT_GE(image.palette.size(), 15u) << c.name;
        EXPECT_EQ(Bytes(image.palette.begin(), image.palette.begin() + 15), picture.palette) << c.name;
        EXPECT_EQ(image.pixels, picture.indices) << c.name;
    }
}

TEST(ImageDecode, TransparentIndexIsReportedWithItsPixels)
{
    const testimages::IndexedPicture picture = Indexed(5, 2, 0); // indices 0..4 twice: two pixels of 3
    const Bytes gif = testimages::EncodeGif({picture}, {0}, 3);
    const Bytes png = testimages::EncodePngIndexed(picture, 3);
    for (const auto& [name, type, file] :
         {std::tuple{"gif", ImageFileType::Gif, gif}, std::tuple{"png", ImageFileType::Png, png}}) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), type, &image, &error)) << name << ": " << error;
        ASSERT_TRUE(image.paletted) << name;
        EXPECT_TRUE(image.transparent) << name;
        EXPECT_EQ(image.transparentIndex, 3) << name;
        EXPECT_EQ(image.keyPixels, 2u) << name;
    }
}

TEST(ImageDecode, AnimatedGifKeepsEveryFrameAndItsDelay)
{
    const std::vector<testimages::IndexedPicture> frames = {Indexed(4, 3, 0), Indexed(4, 3, 1), Indexed(4, 3, 2)};
    const Bytes file = testimages::EncodeGif(frames, {10, 0, 7}, -1);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), ImageFileType::Gif, &image, &error)) << error;
    EXPECT_EQ(image.frameCount, 3);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.delaysMs, (std::vector<std::uint32_t>{100, 0, 70}));
    ASSERT_EQ(image.pixels.size(), 3u * 4 * 3 * 4);
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < 12; ++i) {
            const std::uint8_t index = frames[f].indices[i];
            const std::uint8_t* rgb = &frames[f].palette[index * 3];
            const std::uint32_t expected = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
            ASSERT_EQ(PixelWord(image, f * 12 + i), expected) << "frame " << f << " pixel " << i;
        }
    }
}

TEST(ImageDecode, JpegDecodesToItsColour)
{
    const Bytes file = testimages::SmallJpeg();
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), ImageFileType::Jpeg, &image, &error)) << error;
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 8);
    const std::uint32_t p = PixelWord(image, 27);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 6);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 40, 6);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 40, 6);
    EXPECT_EQ(p >> 24, 255u);
    // Adobe's inverted CMYK becomes its colour: each channel is its ink byte times the black byte.
    const Bytes cmyk = testimages::SmallCmykJpeg();
    DecodedImage fromCmyk;
    ASSERT_TRUE(DecodeImage(cmyk.data(), cmyk.size(), ImageFileType::Jpeg, &fromCmyk, &error)) << error;
    const std::uint32_t q = PixelWord(fromCmyk, 27);
    EXPECT_NEAR(static_cast<int>((q >> 16) & 0xFF), 200, 6);
    EXPECT_NEAR(static_cast<int>((q >> 8) & 0xFF), 74, 6);
    EXPECT_NEAR(static_cast<int>(q & 0xFF), 74, 6);
    EXPECT_EQ(q >> 24, 255u);
    // Without its end marker the picture is whole; cut inside its entropy data it is refused.
    EXPECT_TRUE(DecodeImage(file.data(), file.size() - 2, ImageFileType::Jpeg, &image, &error)) << error;
    EXPECT_FALSE(DecodeImage(file.data(), file.size() - 4, ImageFileType::Jpeg, &image, &error));
    EXPECT_NE(error.find("ends early"), std::string::npos) << error;
}

TEST(ImageDecode, RefusesWhatItCannotDecodeAndLeavesNothing)
{
    const Bytes png = testimages::EncodePngRgba(Colours(4, 4, true));
    const Bytes garbage(64, 0x5A);
    const Bytes gif = testimages::EncodeGif({Indexed(4, 4, 0)}, {0}, -1);
    const Bytes jpeg = testimages::SmallJpeg();
    // Headers that ask for 40000 x 40000 pixels: refused before anything of that size is made.
    Bytes hugePng = png;
    for (int at : {16, 20}) {
        hugePng[at + 2] = 0x9C;
        hugePng[at + 3] = 0x40;
    }
    Bytes hugeBmp = testimages::EncodeBmp8(Indexed(4, 4, 0));
    for (int at : {18, 22}) {
        hugeBmp[at] = 0x40;
        hugeBmp[at + 1] = 0x9C;
    }
    // The TIFF's width and height entries (the first two of its directory) and the icon's bitmap
    // header (at offset 22) get the same size.
    Bytes hugeTiff = testimages::EncodeTiffRgb(Colours(4, 4, false));
    for (int at : {10 + 8, 10 + 12 + 8}) {
        hugeTiff[at] = 0x40;
        hugeTiff[at + 1] = 0x9C;
    }
    Bytes hugeIco = testimages::EncodeIco32(Colours(4, 4, false));
    hugeIco[22 + 4] = 0x40;
    hugeIco[22 + 5] = 0x9C;
    hugeIco[22 + 8] = 0x80;
    hugeIco[22 + 9] = 0x38;
    hugeIco[22 + 10] = 0x01;
    struct Case {
        const char* name;
        ImageFileType type;
        const Bytes* file;
        std::uint64_t maxBytes;
        const char* because = ""; // a part of the error text
    };
    const Case cases[] = {
        {"png as mng", ImageFileType::Mng, &png, platform::kDefaultMaxDecodedBytes, "not an MNG"},
        {"png as wbmp", ImageFileType::Wbmp, &png, platform::kDefaultMaxDecodedBytes, "not a WBMP"},
        {"png as wmf", ImageFileType::Wmf, &png, platform::kDefaultMaxDecodedBytes, "not a WMF"},
        {"garbage as png", ImageFileType::Png, &garbage, platform::kDefaultMaxDecodedBytes},
        {"garbage as bmp", ImageFileType::Bmp, &garbage, platform::kDefaultMaxDecodedBytes},
        // Content of another format goes to no decoder, whatever a decoder of that format would do.
        {"png as icon", ImageFileType::Ico, &png, platform::kDefaultMaxDecodedBytes, "not an icon"},
        {"gif as png", ImageFileType::Png, &gif, platform::kDefaultMaxDecodedBytes, "not a PNG"},
        {"bmp as tga", ImageFileType::Tga, &hugeBmp, platform::kDefaultMaxDecodedBytes, "not a TGA"},
        {"jpeg as gif", ImageFileType::Gif, &jpeg, platform::kDefaultMaxDecodedBytes, "not a GIF"},
        {"over the cap", ImageFileType::Png, &png, 4 * 4 * 4 - 1, "more than"},
        {"huge png header", ImageFileType::Png, &hugePng, platform::kDefaultMaxDecodedBytes, "more than"},
        {"huge bmp header", ImageFileType::Bmp, &hugeBmp, platform::kDefaultMaxDecodedBytes, "more than"},
        {"huge tiff header", ImageFileType::Tiff, &hugeTiff, platform::kDefaultMaxDecodedBytes, "more than"},
        {"huge icon bitmap", ImageFileType::Ico, &hugeIco, platform::kDefaultMaxDecodedBytes, "more than"},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        image.width = 99;
        image.pixels.assign(5, 1);
        std::string error;
        EXPECT_FALSE(DecodeImage(c.file->data(), c.file->size(), c.type, &image, &error, c.maxBytes)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_NE(error.find(c.because), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(image.width, 0) << c.name;
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeImage(nullptr, 10, ImageFileType::Png, &image, &error));
    EXPECT_FALSE(DecodeImage(png.data(), 0, ImageFileType::Png, &image, &error));
}

// A metafile of two filled rectangles, a line and an ellipse.
Bytes WmfSample()
{
    std::vector<testimages::WmfRecord> records = testimages::WmfFilledRectangle(0, 0, 60, 45, 0x00203040);
    const auto second = testimages::WmfFilledRectangle(30, 15, 90, 60, 0x00FF8000);
    records.insert(records.end(), second.begin(), second.end());
    const std::vector<testimages::WmfRecord> more = {
        {0x02FA, {0, 2, 0, 0x00FF, 0}}, // CREATEPENINDIRECT
        {0x012D, {0}},                  // SELECTOBJECT
        {0x0214, {0, 0}},               // MOVETO
        {0x0213, {60, 90}},             // LINETO
        {0x0418, {60, 90, 0, 0}},       // ELLIPSE
    };
    records.insert(records.end(), more.begin(), more.end());
    return testimages::EncodeWmf(90, 60, 1440, records);
}

// One small real file of every format the decoder reads.
std::vector<std::pair<ImageFileType, Bytes>> SampleFiles()
{
    return {
        {ImageFileType::Png, testimages::EncodePngRgba(Colours(6, 5, true))},
        {ImageFileType::Bmp, testimages::EncodeBmp8(Indexed(6, 5, 1))},
        {ImageFileType::Gif, testimages::EncodeGif({Indexed(6, 5, 0), Indexed(6, 5, 2)}, {5, 5}, 1)},
        {ImageFileType::Tga, testimages::EncodeTga32(Colours(6, 5, true))},
        {ImageFileType::Pcx, testimages::EncodePcx8(Indexed(6, 5, 3))},
        {ImageFileType::Ico, testimages::EncodeIco32(Colours(6, 5, true))},
        {ImageFileType::Tiff, testimages::EncodeTiffRgb(Colours(6, 5, false))},
        {ImageFileType::Jpeg, testimages::SmallJpeg()},
        {ImageFileType::Jpeg, testimages::SmallCmykJpeg()},
        {ImageFileType::Mng, testimages::EncodeMng(100, {Colours(3, 2, true), Colours(3, 2, false)}, {4, 6}, true)},
        {ImageFileType::Wbmp, testimages::EncodeWbmp(13, 5, std::vector<std::uint8_t>(65, 1))},
        {ImageFileType::Wmf, WmfSample()},
    };
}

// DecodeImage, with a metafile played in this process rather than in the picture worker: the
// sweeps below decode thousands of files, a worker each, and they look at the decoder itself.
// The worker's own behaviour is tested through DecodeImage further down.
bool DecodeInProcess(const std::uint8_t* data, std::size_t length, ImageFileType type, DecodedImage* out,
                     std::string* error)
{
    if (type != ImageFileType::Wmf) {
        return DecodeImage(data, length, type, out, error);
    }
    *out = DecodedImage{};
    if (length == 0) {
        *error = "no image bytes";
        return false;
    }
    const bool decoded = platform::image::DecodeWmf(data, length, out, error, platform::kDefaultMaxDecodedBytes);
    if (!decoded) {
        *out = DecodedImage{};
    }
    return decoded;
}

// A decode either fails and leaves nothing, or gives a whole image: the pixel block matches the
// reported size, every index is in the palette, every frame of several has its delay.
void ExpectWholeImageOrNothing(const DecodedImage& image, bool ok)
{
    if (!ok) {
        EXPECT_TRUE(image.pixels.empty());
        return;
    }
    const std::uint64_t bytes = image.paletted ? (image.hasAlpha ? 2 : 1) : 4;
    EXPECT_EQ(image.pixels.size(), static_cast<std::uint64_t>(image.width) * image.height *
                                       static_cast<std::uint64_t>(image.frameCount) * bytes);
    if (image.frameCount > 1) {
        EXPECT_EQ(image.delaysMs.size(), static_cast<std::size_t>(image.frameCount));
    }
    if (image.paletted) {
        for (std::size_t i = 0; i < image.pixels.size(); i += bytes) {
            ASSERT_LT(image.pixels[i] * 3u, image.palette.size() + 0u);
        }
    }
}

// Every cut and every flipped byte of a file either fails or gives a whole image.
TEST(ImageDecode, TruncatedAndFlippedFilesNeverGiveAPartialImage)
{
    for (const auto& [type, file] : SampleFiles()) {
        for (std::size_t cut = 0; cut < file.size(); ++cut) {
            DecodedImage image;
            std::string error;
            const bool ok = DecodeInProcess(file.data(), cut, type, &image, &error);
            ExpectWholeImageOrNothing(image, ok);
        }
        for (std::size_t at = 0; at < file.size(); ++at) {
            Bytes flipped = file;
            flipped[at] ^= 0xA5;
            DecodedImage image;
            std::string error;
            const bool ok = DecodeInProcess(flipped.data(), flipped.size(), type, &image, &error);
            ExpectWholeImageOrNothing(image, ok);
        }
    }
}

// Gives each whole chunk of a PNG or MNG stream its right CRC again, so that changed bytes get
// past the check of the CRC to the decoder itself.
void FixChunkCrcs(Bytes& file)
{
    std::size_t at = 8;
    while (file.size() - at >= 12) {
        const std::uint32_t length = platform::LoadBe32(file.data() + at);
        if (length > file.size() - at - 12) {
            return;
        }
        const char name[5] = {static_cast<char>(file[at + 4]), static_cast<char>(file[at + 5]),
                              static_cast<char>(file[at + 6]), static_cast<char>(file[at + 7]), 0};
        const Bytes chunk = testimages::PngChunk(name, Bytes(file.begin() + at + 8, file.begin() + at + 8 + length));
        std::copy(chunk.begin(), chunk.end(), file.begin() + at);
        at += 12 + std::size_t{length};
    }
}

// Random bytes written over each file, a few at a time, with chunk CRCs made right again.
TEST(ImageDecode, RandomBytesOverRealFilesNeverGiveAPartialImage)
{
    std::mt19937 random(20261219);
    for (const auto& [type, file] : SampleFiles()) {
        for (int round = 0; round < 300; ++round) {
            Bytes changed = file;
            const int count = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < count; ++i) {
                changed[random() % changed.size()] = static_cast<std::uint8_t>(random());
            }
            if (type == ImageFileType::Png || type == ImageFileType::Mng) {
                FixChunkCrcs(changed);
            }
            DecodedImage image;
            std::string error;
            const bool ok = DecodeInProcess(changed.data(), changed.size(), type, &image, &error);
            ExpectWholeImageOrNothing(image, ok);
        }
    }
}

// Files made to break image decoders: each is refused with a reason that shows it was stopped by
// the checks before any decoding, so that it costs neither time nor memory.
TEST(ImageDecode, HostileFilesAreRefusedBeforeAnythingIsDecoded)
{
    const auto read = [](const char* name) {
        const std::string path = std::string(MRVT_SOURCE_DIR) + "/tests/platform/data/hostile-images/" + name;
        return testsupport::ReadTestFileBytes(path);
    };
    struct Case {
        const char* file;
        ImageFileType type;
        const char* because;
    };
    const Case cases[] = {
        {"gif-frame-60000x60000.gif", ImageFileType::Gif, "frames hold 3600000000 pixels, more than"},
        {"gif-lzw-code-size-0.gif", ImageFileType::Gif, "LZW code size of 0"},
        {"gif-lzw-code-size-0-b.gif", ImageFileType::Gif, "the GIF has"},
        {"png-trns-past-end.png", ImageFileType::Png, "tRNS chunk of 100 bytes runs past the end"},
        // Declared as any type, the picture never reaches a decoder of another format.
        {"svg-16000x16000.svg", ImageFileType::Jpeg, "not a JPEG file"},
        {"svg-16000x16000.svg", ImageFileType::Ico, "not an icon file"},
        {"svg-16000x16000.svg", ImageFileType::Tiff, "not a TIFF file"},
        {"svg-16000x16000.svg", ImageFileType::Pcx, "not a PCX file"},
        {"svg-16000x16000.svg", ImageFileType::Png, "not a PNG file"},
        {"svg-16000x16000.svg", ImageFileType::Gif, "not a GIF file"},
        {"svg-16000x16000.svg", ImageFileType::Bmp, "not a BMP file"},
        {"svg-16000x16000.svg", ImageFileType::Tga, "not a TGA file"},
        {"svg-16000x16000.svg", ImageFileType::Wbmp, "not a WBMP file"},
        {"svg-16000x16000.svg", ImageFileType::Mng, "not an MNG file"},
        {"svg-16000x16000.svg", ImageFileType::Wmf, "not a WMF file"},
    };
    for (const Case& c : cases) {
        const Bytes file = read(c.file);
        ASSERT_FALSE(file.empty()) << "cannot read " << c.file;
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(file.data(), file.size(), c.type, &image, &error)) << c.file;
        EXPECT_NE(error.find(c.because), std::string::npos) << c.file << ": " << error;
        EXPECT_TRUE(image.pixels.empty()) << c.file;
    }
}

// PNG colour types: grey stays paletted through a grey ramp; a transparent colour (grey or RGB,
// matched at the file's own precision) gives alpha 0 to exactly its pixels; grey with alpha
// becomes 32-bit.
TEST(ImageDecode, PngColourTypesDecodeAsTheFileSays)
{
    using platform::PngColour;
    using platform::PngPicture;
    struct Case {
        const char* name;
        PngPicture png;
        bool paletted;
        std::vector<std::uint32_t> expected; // indices, or pixel words 0xAARRGGBB
        std::uint32_t keyColour = 0;         // 0x00BBGGRR when keyed
    };
    const auto picture = [](PngColour colour, int depth, std::uint32_t width, Bytes rows,
                            std::vector<std::uint16_t> key = {}, bool interlaced = false) {
        PngPicture p;
        p.width = width;
        p.height = 1;
        p.colour = colour;
        p.bitDepth = depth;
        p.rows = std::move(rows);
        p.keySamples = std::move(key);
        p.interlaced = interlaced;
        return p;
    };
    const Case cases[] = {
        {"grey 2-bit", picture(PngColour::Grey, 2, 4, {0x1B}), true, {0, 85, 170, 255}},
        {"grey 2-bit interlaced", picture(PngColour::Grey, 2, 4, {0x1B}, {}, true), true, {0, 85, 170, 255}},
        {"grey 16-bit", picture(PngColour::Grey, 16, 2, {0x12, 0x34, 0xFF, 0x00}), true, {0x12, 0xFF}},
        {"grey key", picture(PngColour::Grey, 8, 2, {7, 8}, {7}), false, {0x00070707, 0xFF080808}, 0x070707},
        {"rgb 16-bit key",
         picture(PngColour::Rgb, 16, 2, {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 7}, {0x0102, 0x0304, 0x0506}),
         false,
         {0x00010305, 0xFF010305},
         0x050301},
        {"grey alpha", picture(PngColour::GreyAlpha, 8, 1, {10, 128}), false, {0x800A0A0A}},
    };
    for (const Case& c : cases) {
        const Bytes file = platform::EncodePng(c.png);
        ASSERT_FALSE(file.empty()) << c.name;
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), ImageFileType::Png, &image, &error))
            << c.name << ": " << error;
        ASSERT_EQ(image.paletted, c.paletted) << c.name;
        ASSERT_EQ(image.width, static_cast<int>(c.expected.size())) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const std::uint32_t got = c.paletted ? image.pixels[i] : PixelWord(image, i);
            EXPECT_EQ(got, c.expected[i])
                << c.name << " pixel " << i << std::hex << ": expected " << c.expected[i] << ", got " << got;
        }
        if (c.paletted) {
            ASSERT_EQ(image.palette.size(), 256u * 3) << c.name;
            EXPECT_EQ(image.palette[85 * 3 + 1], 85) << c.name;
        }
        EXPECT_EQ(image.transparent, c.keyColour != 0) << c.name;
        EXPECT_EQ(image.transparentColour, c.keyColour) << c.name;
        EXPECT_EQ(image.keyPixels, c.keyColour != 0 ? 1u : 0u) << c.name;
        EXPECT_EQ(image.hasAlpha, std::string(c.name) == "grey alpha") << c.name;
    }
}

// Frames at their places on the screen, each drawn over what the last one left: kept (1), cleared
// to transparent (2) or put back as it was before the frame (3); the transparent index draws
// nothing and a frame's part outside the screen is cut off.
TEST(ImageDecode, GifFramesFollowTheirPlacesAndDisposal)
{
    const Bytes palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    const auto frame = [](int left, int top, int width, int height, Bytes indices, int disposal) {
        testimages::GifFrameSpec f;
        f.left = left;
        f.top = top;
        f.picture = testimages::IndexedPicture{width, height, std::move(indices), {}};
        f.transparent = 0;
        f.disposal = disposal;
        f.delay = 3;
        return f;
    };
    const Bytes file =
        testimages::EncodeGifFrames(4, 2, palette,
                                    {frame(0, 0, 4, 2, Bytes(8, 1), 1), frame(1, 0, 2, 2, {2, 0, 0, 2}, 2),
                                     frame(0, 1, 2, 1, {3, 3}, 3), frame(3, 1, 2, 1, {2, 1}, 0)});
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), ImageFileType::Gif, &image, &error)) << error;
    ASSERT_EQ(image.frameCount, 4);
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 2);
    EXPECT_TRUE(image.hasAlpha);
    EXPECT_EQ(image.delaysMs, (std::vector<std::uint32_t>{30, 30, 30, 30}));
    constexpr std::uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, C = 0; // C: cleared
    const std::uint32_t expected[4][8] = {
        {R, R, R, R, R, R, R, R},
        {R, G, R, R, R, R, G, R},
        {R, C, C, R, B, B, C, R},
        {R, C, C, R, R, C, C, G},
    };
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(PixelWord(image, f * 8 + i), expected[f][i])
                << "frame " << f << " pixel " << i << std::hex << ": expected " << expected[f][i] << ", got "
                << PixelWord(image, f * 8 + i);
        }
    }
}

// Every block of a GIF is checked before giflib decodes any of it.
TEST(ImageDecode, GifBlocksAreCheckedBeforeDecoding)
{
    const testimages::IndexedPicture picture = Indexed(4, 3, 0);
    const Bytes gif = testimages::EncodeGif({picture}, {0}, -1);
    // Header 13, global table 768, control block 8: the descriptor, then the LZW code size.
    constexpr std::size_t kDescriptor = 13 + 768 + 8;
    ASSERT_EQ(gif[kDescriptor], 0x2C);
    const auto with = [&gif](std::size_t at, std::uint8_t value) {
        Bytes out = gif;
        out[at] = value;
        return out;
    };
    Bytes noTable = gif;
    noTable[10] = 0;
    noTable.erase(noTable.begin() + 13, noTable.begin() + 13 + 768);
    struct Case {
        const char* name;
        Bytes file;
        std::uint64_t maxBytes;
        const char* because;
    };
    const Case cases[] = {
        {"code size 1", with(kDescriptor + 10, 1), platform::kDefaultMaxDecodedBytes, "LZW code size of 1"},
        {"code size 9", with(kDescriptor + 10, 9), platform::kDefaultMaxDecodedBytes, "LZW code size of 9"},
        {"no width", with(kDescriptor + 5, 0), platform::kDefaultMaxDecodedBytes, "has no pixels"},
        {"table past the end", Bytes(gif.begin(), gif.begin() + 500), platform::kDefaultMaxDecodedBytes,
         "colour table runs past the end"},
        {"data past the end", Bytes(gif.begin(), gif.end() - 3), platform::kDefaultMaxDecodedBytes,
         "image data that runs past the end"},
        {"unknown block", with(gif.size() - 1, 0x99), platform::kDefaultMaxDecodedBytes, "unknown block"},
        {"no colour table", noTable, platform::kDefaultMaxDecodedBytes, "has no colour table"},
        {"frames over the cap", gif, 4 * 3 - 1, "more than 11"},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), ImageFileType::Gif, &image, &error, c.maxBytes))
            << c.name;
        EXPECT_NE(error.find(c.because), std::string::npos) << c.name << ": " << error;
    }
    DecodedImage image;
    std::string error;
    EXPECT_TRUE(DecodeImage(gif.data(), gif.size(), ImageFileType::Gif, &image, &error, 4 * 3)) << error;
}

// A wireless bitmap is one bit a pixel, rows padded to whole bytes, 1 white and 0 black: it stays
// paletted with those two entries.
TEST(ImageDecode, WbmpGivesItsBitsAsBlackAndWhiteIndices)
{
    const auto pattern = [](int width, int height) {
        std::vector<std::uint8_t> bits;
        for (int i = 0; i < width * height; ++i) {
            bits.push_back(static_cast<std::uint8_t>((i * 7 + i / 3) % 3 == 0));
        }
        return bits;
    };
    struct Case {
        const char* name;
        int width;
        int height;
        Bytes file;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        // Written out by hand: 3 x 2, rows 101 and 010.
        {"literal", 3, 2, {0x00, 0x00, 0x03, 0x02, 0xA0, 0x40}, {1, 0, 1, 0, 1, 0}},
        {"rows of two bytes", 10, 3, testimages::EncodeWbmp(10, 3, pattern(10, 3)), pattern(10, 3)},
        {"a width of two bytes", 129, 2, testimages::EncodeWbmp(129, 2, pattern(129, 2)), pattern(129, 2)},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), ImageFileType::Wbmp, &image, &error))
            << c.name << ": " << error;
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
        EXPECT_EQ(image.frameCount, 1) << c.name;
        ASSERT_TRUE(image.paletted) << c.name;
        EXPECT_FALSE(image.transparent) << c.name;
        EXPECT_EQ(image.palette, (Bytes{0, 0, 0, 255, 255, 255})) << c.name;
        EXPECT_EQ(image.pixels, c.expected) << c.name;
    }
}

// The header's integers are bounded before they are used, and the rows must all be there.
TEST(ImageDecode, WbmpHeadersAreCheckedBeforeDecoding)
{
    struct Case {
        const char* name;
        Bytes file;
        std::uint64_t maxBytes;
        const char* because;
    };
    const Case cases[] = {
        {"type 1", {0x01, 0x00, 0x01, 0x01, 0x00}, platform::kDefaultMaxDecodedBytes, "not a WBMP file of type 0"},
        {"extension headers", {0x00, 0x80, 0x01, 0x01, 0x00}, platform::kDefaultMaxDecodedBytes, "fixed header"},
        {"an integer of four bytes",
         {0x00, 0x00, 0x81, 0x80, 0x80, 0x00, 0x01, 0x00},
         platform::kDefaultMaxDecodedBytes,
         "longer than three bytes"},
        {"size cut off", {0x00, 0x00, 0x01}, platform::kDefaultMaxDecodedBytes, "cut off"},
        {"no width", {0x00, 0x00, 0x00, 0x01, 0x00}, platform::kDefaultMaxDecodedBytes, "no pixels"},
        {"a side of 65536",
         {0x00, 0x00, 0x84, 0x80, 0x00, 0x01, 0x00},
         platform::kDefaultMaxDecodedBytes,
         "longer than 65535"},
        {"rows cut off",
         {0x00, 0x00, 0x09, 0x02, 0xFF, 0xFF, 0xFF},
         platform::kDefaultMaxDecodedBytes,
         "rows run past the end"},
        // 65535 x 65535 asked of a file of a few bytes: refused by the cap, never allocated.
        {"over the cap",
         {0x00, 0x00, 0x83, 0xFF, 0x7F, 0x83, 0xFF, 0x7F, 0x00},
         platform::kDefaultMaxDecodedBytes,
         "more than"},
        {"over a small cap", testimages::EncodeWbmp(4, 4, std::vector<std::uint8_t>(16, 1)), 15, "more than 15"},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), ImageFileType::Wbmp, &image, &error, c.maxBytes))
            << c.name;
        EXPECT_NE(error.find(c.because), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
}

testimages::Picture Flat(int width, int height, std::uint32_t argb)
{
    return testimages::Picture{width, height,
                               std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), argb)};
}

// An MNG plays once into frames of its frame size, each showing for the delay its FRAM chunk set,
// in milliseconds whatever the stream's ticks; a looping stream gives the same frames.
TEST(ImageDecode, MngPlaysIntoFramesWithTheirDelays)
{
    const testimages::Picture red = Flat(3, 2, 0xFFFF0000), green = Flat(3, 2, 0xFF00FF00);
    const testimages::Picture blue = Flat(3, 2, 0xFF0000FF), glass = Flat(3, 2, 0x80204060);
    testimages::Picture mixed = Colours(3, 2, false);
    struct Case {
        const char* name;
        Bytes file;
        std::vector<testimages::Picture> expected;
        std::vector<std::uint32_t> delaysMs;
    };
    const Case cases[] = {
        {"animation",
         testimages::EncodeMng(100, {red, mixed, blue}, {10, 3, 7}, false),
         {red, mixed, blue},
         {100, 30, 70}},
        {"looping",
         testimages::EncodeMng(100, {red, mixed, blue}, {10, 3, 7}, true),
         {red, mixed, blue},
         {100, 30, 70}},
        {"milliseconds", testimages::EncodeMng(1000, {green, red}, {250, 40}, true), {green, red}, {250, 40}},
        {"one picture", testimages::EncodeMng(100, {mixed}, {-1}, false), {mixed}, {}},
        // A frame of no delay is drawn over at once: it is never shown.
        {"no delay", testimages::EncodeMng(100, {red, green}, {0, 5}, false), {green}, {}},
        {"translucent", testimages::EncodeMng(100, {glass}, {-1}, false), {glass}, {}},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), ImageFileType::Mng, &image, &error))
            << c.name << ": " << error;
        EXPECT_EQ(image.width, 3) << c.name;
        EXPECT_EQ(image.height, 2) << c.name;
        EXPECT_FALSE(image.paletted) << c.name;
        ASSERT_EQ(image.frameCount, static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(image.delaysMs, c.delaysMs) << c.name;
        EXPECT_EQ(image.hasAlpha, std::string(c.name) == "translucent") << c.name;
        ASSERT_EQ(image.pixels.size(), c.expected.size() * 3 * 2 * 4) << c.name;
        for (std::size_t f = 0; f < c.expected.size(); ++f) {
            for (std::size_t i = 0; i < 6; ++i) {
                EXPECT_EQ(PixelWord(image, f * 6 + i), c.expected[f].argb[i])
                    << c.name << " frame " << f << " pixel " << i << std::hex << ": expected " << c.expected[f].argb[i]
                    << ", got " << PixelWord(image, f * 6 + i);
            }
        }
    }
}

// The chunks of an MNG, its size and its loops are checked before libmng reads it; while it
// plays, its memory, its frames and its time are bounded.
TEST(ImageDecode, MngStreamsAreCheckedBeforeAndWhileTheyPlay)
{
    const testimages::Picture red = Flat(2, 2, 0xFFFF0000);
    const Bytes mng = testimages::EncodeMng(100, {red, red, Flat(2, 2, 0xFF00FF00)}, {1, 1, 1}, false);
    const auto loop = [](std::uint32_t count) {
        Bytes data{0};
        platform::AppendBe32(data, count);
        Bytes chunks = testimages::PngChunk("LOOP", data);
        const Bytes end = testimages::PngChunk("ENDL", {0});
        chunks.insert(chunks.end(), end.begin(), end.end());
        return chunks;
    };
    Bytes twoLoops = loop(40000);
    const Bytes second = loop(40000);
    twoLoops.insert(twoLoops.end(), second.begin(), second.end());
    // A frame of 2 x 2 whose embedded picture asks for 60000 x 60000 pixels.
    Bytes hugeHeader;
    for (std::uint32_t field : {60000u, 60000u}) {
        platform::AppendBe32(hugeHeader, field);
    }
    hugeHeader.insert(hugeHeader.end(), {8, 6, 0, 0, 0});
    const Bytes embedded = testimages::EmbeddedPng(red);
    Bytes hugePicture = testimages::PngChunk("IHDR", hugeHeader);
    hugePicture.insert(hugePicture.end(), embedded.begin() + 25, embedded.end());
    Bytes notFirst = mng;
    notFirst[8 + 4 + 3] = 'X';
    Bytes pastTheEnd = mng;
    pastTheEnd[8 + 40 + 2] = 0x7F;
    struct Case {
        const char* name;
        Bytes file;
        std::uint64_t maxBytes;
        const char* because;
    };
    const Case cases[] = {
        {"a png", testimages::EncodePngRgba(red), platform::kDefaultMaxDecodedBytes, "not an MNG file"},
        {"header not first", notFirst, platform::kDefaultMaxDecodedBytes, "does not start with its header chunk"},
        {"chunk past the end", pastTheEnd, platform::kDefaultMaxDecodedBytes, "runs past the end of the file"},
        {"cut inside a chunk", Bytes(mng.begin(), mng.begin() + 8 + 11), platform::kDefaultMaxDecodedBytes,
         "ends inside a chunk"},
        {"a huge frame", testimages::MngStream(60000, 60000, 100, {}), platform::kDefaultMaxDecodedBytes, "more than"},
        {"an endless loop", testimages::MngStream(2, 2, 100, loop(0x7FFFFFFF)), platform::kDefaultMaxDecodedBytes,
         "loops run more than 65535 times"},
        {"loops together too long", testimages::MngStream(2, 2, 100, twoLoops), platform::kDefaultMaxDecodedBytes,
         "loops run more than 65535 times"},
        {"a huge picture inside", testimages::MngStream(2, 2, 100, hugePicture), platform::kDefaultMaxDecodedBytes,
         "libmng needs more than"},
        {"frames over the cap", mng, 2 * 2 * 4 * 2, "more than 32"},
        {"nothing shown", testimages::MngStream(2, 2, 100, {}), platform::kDefaultMaxDecodedBytes, "shows no picture"},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), ImageFileType::Mng, &image, &error, c.maxBytes))
            << c.name;
        EXPECT_NE(error.find(c.because), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
    // Out of time: the stream is refused, whatever it is.
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(platform::image::DecodeMng(mng.data(), mng.size(), &image, &error, platform::kDefaultMaxDecodedBytes,
                                            std::chrono::milliseconds(0)));
    EXPECT_NE(error.find("took longer than 0 ms"), std::string::npos) << error;
    EXPECT_TRUE(DecodeImage(mng.data(), mng.size(), ImageFileType::Mng, &image, &error, 2 * 2 * 4 * 3)) << error;
}

// A metafile is drawn at its own size, 96 pixels an inch, and is transparent where it draws nothing.
TEST(ImageDecode, WmfIsDrawnAtItsSizeTransparentWhereNothingIsDrawn)
{
    // 1440 units an inch: 15 units a pixel, so 300 x 150 units are 20 x 10 pixels.
    std::vector<testimages::WmfRecord> records = testimages::WmfFilledRectangle(0, 0, 150, 150, 0x000000FF);
    const auto blue = testimages::WmfFilledRectangle(225, 75, 300, 150, 0x00FF0000);
    records.insert(records.end(), blue.begin(), blue.end());
    const Bytes file = testimages::EncodeWmf(300, 150, 1440, records);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), ImageFileType::Wmf, &image, &error)) << error;
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 10);
    EXPECT_EQ(image.frameCount, 1);
    EXPECT_FALSE(image.paletted);
    EXPECT_TRUE(image.hasAlpha);
    ASSERT_EQ(image.pixels.size(), 20u * 10 * 4);
    // Away from the rectangles' edges, where the device's rounding may move them by a pixel.
    struct Sample {
        int x;
        int y;
        std::uint32_t expected;
    };
    const Sample samples[] = {{0, 0, 0xFFFF0000},  {9, 9, 0xFFFF0000}, {5, 4, 0xFFFF0000}, {16, 6, 0xFF0000FF},
                              {19, 9, 0xFF0000FF}, {15, 0, 0},         {19, 3, 0},         {12, 7, 0}};
    for (const Sample& s : samples) {
        EXPECT_EQ(PixelWord(image, s.y * 20 + s.x), s.expected)
            << "pixel " << s.x << ", " << s.y << std::hex << ": got " << PixelWord(image, s.y * 20 + s.x);
    }
}

// A metafile's text is drawn in the picture worker as in this process: the worker reads its fonts
// under limits that let it write no file.
TEST(ImageDecode, WmfTextIsDrawnInTheWorkerAsInTheProcess)
{
    const Bytes file = testimages::WmfWithText();
    DecodedImage inWorker;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), ImageFileType::Wmf, &inWorker, &error)) << error;
    DecodedImage here;
    ASSERT_TRUE(platform::image::DecodeWmf(file.data(), file.size(), &here, &error, platform::kDefaultMaxDecodedBytes))
        << error;
    ASSERT_EQ(inWorker.pixels.size(), here.pixels.size());
    int dark = 0;
    for (std::size_t i = 0; i < here.pixels.size() / 4; ++i) {
        dark += (PixelWord(here, i) & 0xFFFFFFu) != 0xFFFFFFu ? 1 : 0;
    }
    EXPECT_GT(dark, 0) << "no text drawn at all";
    EXPECT_TRUE(inWorker.pixels == here.pixels) << "the worker drew the text otherwise";
}

// The headers, every record and every bitmap in a record are checked before libwmf reads the
// file; while it draws, pens stay within the picture and the time is bounded.
TEST(ImageDecode, WmfRecordsAreCheckedBeforeAndWhileTheyAreDrawn)
{
    const auto red = testimages::WmfFilledRectangle(0, 0, 30, 30, 0x000000FF);
    const Bytes wmf = testimages::EncodeWmf(30, 30, 1440, red);
    constexpr std::size_t kFirstRecord = 22 + 18;
    Bytes pastTheEnd = wmf;
    pastTheEnd[kFirstRecord + 1] = 0x40;
    Bytes overLongest = wmf;
    platform::StoreLe32(overLongest.data() + 22 + 12, 3);
    // A bit-block transfer whose bitmap says it is 40000 x 40000 pixels of 24 bits.
    std::vector<std::uint16_t> blit = {0x0020, 0x00CC, 0, 0, 1, 1, 0, 0}; // SRCCOPY, source, size, destination
    for (std::uint16_t word : {40, 0, 0x9C40, 0, 0x9C40, 0, 1, 24, 0, 0}) {
        blit.push_back(word);
    }
    blit.resize(blit.size() + 12, 0);
    const Bytes hugeBitmap = testimages::EncodeWmf(30, 30, 1440, {{0x0940, blit}});
    // A pattern brush of 2 x 2 pixels of 24 bits: the device keeps its image beside the picture's.
    std::vector<std::uint16_t> pattern = {5, 0}; // BS_DIBPATTERN, DIB_RGB_COLORS
    for (std::uint16_t word : {40, 0, 2, 0, 2, 0, 1, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) {
        pattern.push_back(word);
    }
    pattern.resize(pattern.size() + 8, 0x00FF);
    const Bytes patterned = testimages::EncodeWmf(30, 30, 1440, {{0x0142, pattern}, {0x041B, {30, 30, 0, 0}}});
    struct Case {
        const char* name;
        Bytes file;
        std::uint64_t maxBytes;
        const char* because;
    };
    const Case cases[] = {
        {"a png", testimages::EncodePngRgba(Flat(2, 2, 0xFFFF0000)), platform::kDefaultMaxDecodedBytes,
         "not a WMF file"},
        {"a record past the end", pastTheEnd, platform::kDefaultMaxDecodedBytes, "runs past the end of the file"},
        {"a record over the longest", overLongest, platform::kDefaultMaxDecodedBytes,
         "longer than the header's longest record"},
        {"no end record", Bytes(wmf.begin(), wmf.end() - 6), platform::kDefaultMaxDecodedBytes,
         "ends before its end record"},
        {"a huge bitmap", hugeBitmap, platform::kDefaultMaxDecodedBytes, "has a bitmap that is refused"},
        // 30000 inches at 96 pixels an inch.
        {"a huge frame", testimages::EncodeWmf(30000, 30000, 1, red), platform::kDefaultMaxDecodedBytes,
         "longer than 65535"},
        {"over the cap", wmf, 2 * 2 * 4 - 1, "more than 15"},
        {"over the cap with its pattern brush", patterned, 2 * 2 * 4 * 2 - 1, "beside its pattern brush of 16 bytes"},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), ImageFileType::Wmf, &image, &error, c.maxBytes))
            << c.name;
        EXPECT_NE(error.find(c.because), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
    // A pen of 200 inches in a picture of one: the device would make a brush image of 19200 x
    // 19200 pixels for it; kept within the picture, the line is drawn at once.
    const Bytes widePen = testimages::EncodeWmf(1, 1, 1,
                                                {{0x02FA, {0, 200, 0, 0x00FF, 0}}, // CREATEPENINDIRECT: red
                                                 {0x012D, {0}},
                                                 {0x0214, {0, 0}},   // MOVETO
                                                 {0x0213, {1, 1}}}); // LINETO
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(widePen.data(), widePen.size(), ImageFileType::Wmf, &image, &error)) << error;
    EXPECT_EQ(image.width, 96);
    EXPECT_EQ(PixelWord(image, 48 * 96 + 48), 0xFFFF0000u);
    // Out of time: the picture is refused, whatever it is.
    EXPECT_FALSE(platform::image::DecodeWmf(wmf.data(), wmf.size(), &image, &error, platform::kDefaultMaxDecodedBytes,
                                            std::chrono::milliseconds(0)));
    EXPECT_NE(error.find("took longer than 0 ms"), std::string::npos) << error;
    EXPECT_TRUE(DecodeImage(wmf.data(), wmf.size(), ImageFileType::Wmf, &image, &error, 2 * 2 * 4)) << error;
    EXPECT_TRUE(DecodeImage(patterned.data(), patterned.size(), ImageFileType::Wmf, &image, &error, 2 * 2 * 4 * 2))
        << error;
}

// libwmf selects a pen, a brush or a font as it makes it, and its contexts point into its object
// slots: an object the file deletes while one of libwmf's contexts (the current or a saved one)
// still holds it must keep its slot, or the object made next in it is read as the old one and the
// device follows a pen's fields as a brush's bitmap. Each file is drawn, and what it fills last
// shows the brush that is selected at the time.
TEST(ImageDecode, WmfObjectsKeepTheirSlotsWhileLibwmfsContextsHoldThem)
{
    using testimages::WmfRecord;
    const WmfRecord redBrush{0x02FC, {0, 0x00FF, 0, 0}};  // CREATEBRUSHINDIRECT: solid 0x000000FF
    const WmfRecord blueBrush{0x02FC, {0, 0, 0x00FF, 0}}; // CREATEBRUSHINDIRECT: solid 0x00FF0000
    const WmfRecord nullPen{0x02FA, {5, 0, 0, 0, 0}};     // CREATEPENINDIRECT: PS_NULL
    const WmfRecord square{0x041B, {150, 150, 0, 0}};     // RECTANGLE: bottom, right, top, left
    const auto remove = [](std::uint16_t slot) { return WmfRecord{0x01F0, {slot}}; };
    const auto select = [](std::uint16_t slot) { return WmfRecord{0x012D, {slot}}; };
    // CREATEFONTINDIRECT: 150 units high, weight 400, "Times"; TEXTOUT "ab" at 0, 0.
    const WmfRecord font{0x02FB, {150, 0, 0, 0, 400, 0, 0, 0, 0, 0x6954, 0x656D, 0x0073}};
    const WmfRecord text{0x0521, {2, 0x6261, 0, 0}};
    struct Case {
        const char* name;
        std::vector<WmfRecord> records;
        std::uint32_t centre; // 0xAARRGGBB
    };
    const Case cases[] = {
        {"a brush made and deleted, a null pen, a rectangle", {redBrush, remove(0), nullPen, square}, 0xFFFF0000},
        {"a font made and deleted, a brush, text and a rectangle",
         {font, remove(0), blueBrush, nullPen, text, square},
         0xFF0000FF},
        {"a brush held by a saved context, deleted, a pen made, the context restored",
         {redBrush, {0x001E, {}}, blueBrush, remove(0), nullPen, {0x0127, {0xFFFF}}, square},
         0xFFFF0000},
        {"a RESTOREDC with no context saved", {{0x0127, {0xFFFF}}, redBrush, nullPen, square}, 0xFFFF0000},
        {"a fifth object in a table of four",
         {redBrush, nullPen, redBrush, blueBrush, redBrush, select(3), square},
         0xFF0000FF},
    };
    for (const Case& c : cases) {
        const Bytes file = testimages::EncodeWmf(150, 150, 1440, c.records);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), ImageFileType::Wmf, &image, &error))
            << c.name << ": " << error;
        ASSERT_EQ(image.pixels.size(), 10u * 10 * 4) << c.name;
        EXPECT_EQ(PixelWord(image, 5 * 10 + 5), c.centre)
            << c.name << std::hex << ": got " << PixelWord(image, 5 * 10 + 5);
    }
}

// A mount namespace of this process's own: as root a plain one, else one in a user namespace of
// its own (which takes a process of one thread). False when the system allows neither.
bool EnterMountNamespace()
{
    return unshare(CLONE_NEWNS) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
}

// Whether a process may make a mount namespace of its own, asked in a child of one thread.
bool CanHideFolders()
{
    const pid_t child = fork();
    if (child == 0) {
        _exit(EnterMountNamespace() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In a death test's process: the system's fonts hidden under an empty folder, the file decoded,
// the error written out; the status tells whether it was refused.
[[noreturn]] void DecodeWithoutFonts(const Bytes& file)
{
    if (!EnterMountNamespace() || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/usr/share/fonts", "tmpfs", 0, nullptr) != 0) {
        std::fprintf(stderr, "cannot hide the fonts\n");
        std::_Exit(2);
    }
    DecodedImage image;
    std::string error;
    const bool decoded = DecodeImage(file.data(), file.size(), ImageFileType::Wmf, &image, &error);
    std::fprintf(stderr, "%s\n", error.c_str());
    std::_Exit(decoded ? 1 : 0);
}

// Without the fonts of its font map libwmf cannot start on any file, with text or without: the
// error names what is missing and where libwmf looked.
TEST(ImageDecode, WmfWithoutLibwmfsFontsSaysWhatItLacks)
{
    if (!CanHideFolders()) {
        MRVT_LACKING("a mount namespace of the test's own (as root, or in a user namespace of its own), which "
                     "hides the fonts: this system refuses both");
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Bytes file = testimages::EncodeWmf(30, 30, 1440, testimages::WmfFilledRectangle(0, 0, 30, 30, 0x000000FF));
    EXPECT_EXIT(DecodeWithoutFonts(file), ::testing::ExitedWithCode(0),
                "libwmf cannot start: it finds none of the fonts of its font map \\(those of fonts-urw-base35\\) in "
                ".*/usr/share/fonts/");
}

// Random runs of the records that make, select, delete, save and restore objects and draw with
// them, over a table of four slots: each is drawn whole or refused. Before libwmf's contexts were
// followed, this run crashed inside libwmf at about its 3700th file.
TEST(ImageDecode, WmfRandomObjectRecordsAreDrawnWholeOrRefused)
{
    using testimages::WmfRecord;
    std::mt19937 random(1);
    const auto below = [&random](int n) { return static_cast<std::uint16_t>(random() % n); };
    // DIBCREATEPATTERNBRUSH of 2 x 2 pixels of 24 bits.
    const auto pattern = [&below] {
        std::vector<std::uint16_t> words = {5, 0, 40, 0, 2, 0, 2, 0, 1, 24};
        words.resize(22, 0);
        words.resize(30, below(0x10000));
        return WmfRecord{0x0142, words};
    };
    const std::vector<std::function<WmfRecord()>> makers = {
        [&] {
            return WmfRecord{0x02FC, {below(8), below(0x10000), below(256), below(8)}};
        }, // brush
        [&] {
            return WmfRecord{0x02FA, {static_cast<std::uint16_t>(below(2) * 5), below(40), 0, below(0x10000), 0}};
        },
        [&] {
            return WmfRecord{0x02FB, {below(300), 0, 0, 0, 400, 0, 0, 0, 0, 0x6954, 0x656D, 0x0073}};
        }, // font
        [&] {
            return WmfRecord{0x00F7, {0x300, 1, 0, 0}};
        }, // palette
        pattern,
        [&] {
            return WmfRecord{0x01F0, {below(4)}};
        }, // DELETEOBJECT
        [&] {
            return WmfRecord{0x012D, {below(4)}};
        }, // SELECTOBJECT
        [&] {
            return WmfRecord{0x012C, {below(4)}};
        }, // SELECTCLIPREGION
        [&] {
            return WmfRecord{0x0228, {below(4), below(4)}};
        }, // FILLREGION
        [] {
            return WmfRecord{0x001E, {}};
        }, // SAVEDC
        [] {
            return WmfRecord{0x0127, {0xFFFF}};
        }, // RESTOREDC
        [&] {
            return WmfRecord{0x041B, {below(150), below(150), below(150), below(150)}};
        }, // RECTANGLE
        [&] {
            return WmfRecord{0x0418, {below(150), below(150), below(150), below(150)}};
        }, // ELLIPSE
        [&] {
            return WmfRecord{0x0521, {2, 0x6261, below(150), below(150)}};
        }, // TEXTOUT
    };
    for (int file = 0; file < 5000; ++file) {
        std::vector<WmfRecord> records;
        for (int count = 1 + below(24); count > 0; --count) {
            records.push_back(makers[below(static_cast<int>(makers.size()))]());
        }
        const Bytes wmf = testimages::EncodeWmf(150, 150, 1440, records);
        DecodedImage image;
        std::string error;
        ExpectWholeImageOrNothing(image, DecodeInProcess(wmf.data(), wmf.size(), ImageFileType::Wmf, &image, &error));
    }
}

// Metafiles that crashed libwmf: each is drawn or refused with a reason, within its time.
TEST(ImageDecode, HostileWmfFilesAreDrawnSafelyOrRefused)
{
    for (const char* name : {"null-pen-after-deleted-brush.wmf", "bitmap-device-6gb.wmf"}) {
        const std::string path = std::string(MRVT_SOURCE_DIR) + "/tests/platform/data/hostile-wmf/" + name;
        const Bytes file = testsupport::ReadTestFileBytes(path);
        ASSERT_FALSE(file.empty()) << "cannot read " << path;
        DecodedImage image;
        std::string error;
        const bool drawn = DecodeImage(file.data(), file.size(), ImageFileType::Wmf, &image, &error);
        EXPECT_TRUE(drawn ? image.pixels.size() == std::size_t{4} * image.width * image.height : !error.empty())
            << name << ": " << error;
        // Their neighbours, each byte after the headers turned over, reach the object table by other ways.
        for (std::size_t at = 40; at < file.size(); ++at) {
            Bytes flipped = file;
            flipped[at] ^= 0xFF;
            DecodedImage other;
            ExpectWholeImageOrNothing(
                other, DecodeInProcess(flipped.data(), flipped.size(), ImageFileType::Wmf, &other, &error));
        }
    }
}

// The placeable header's units an inch scale its frame to pixels: a scale of 0, or one that leaves
// the frame smaller than a pixel, is refused before libwmf divides by it, and the picture's size
// is the frame's at 96 pixels an inch, whatever libwmf would round it to.
// The slow rectangle (a placeable frame, a RECTANGLE, two DELETEOBJECTs) with the frame's corners
// and units an inch put in: libwmf plays some frames of it for many seconds inside one call.
Bytes SlowRectangle(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                    std::uint16_t unitsPerInch)
{
    Bytes file = testsupport::ReadTestFileBytes(std::string(MRVT_SOURCE_DIR) +
                                                "/tests/platform/data/hostile-wmf/slow-rectangle-18s.wmf");
    if (file.size() < 22) {
        return file;
    }
    const std::uint16_t frame[] = {left, top, right, bottom, unitsPerInch};
    for (int i = 0; i < 5; ++i) {
        platform::StoreLe16(file.data() + 6 + 2 * i, frame[i]);
    }
    std::uint16_t checksum = 0;
    for (int i = 0; i < 10; ++i) {
        checksum ^= platform::LoadLe16(file.data() + 2 * i);
    }
    platform::StoreLe16(file.data() + 20, checksum);
    return file;
}

// Metafiles that libwmf plays for seconds or minutes inside one of its calls: the picture worker
// is ended at the budget, the caller waits no longer than that, the picture is refused saying so,
// and no worker is left running. The fixtures go through DecodeImage (the 2 s of every decode),
// frames of the same file with a budget of their own.
TEST(ImageDecode, AMetafileLibwmfPlaysForLongIsRefusedAtItsBudget)
{
    const auto fixture = [](const char* name) {
        return testsupport::ReadTestFileBytes(std::string(MRVT_SOURCE_DIR) + "/tests/platform/data/hostile-wmf/" +
                                              name);
    };
    const struct {
        const char* what;
        Bytes file;
        std::chrono::milliseconds budget; // 0: DecodeImage's own
    } cases[] = {
        {"slow-rectangle-18s.wmf", fixture("slow-rectangle-18s.wmf"), std::chrono::milliseconds(0)},
        {"slow-rectangle-4s.wmf", fixture("slow-rectangle-4s.wmf"), std::chrono::milliseconds(0)},
        {"a frame of 7fff x 7fff units backwards", SlowRectangle(0x7FFF, 0x7FFF, 0, 0, 0x0460),
         std::chrono::milliseconds(500)},
        {"a frame from 6000, 7fff back to 100, 40", SlowRectangle(0x6000, 0x7FFF, 0x0100, 0x0040, 0x0300),
         std::chrono::milliseconds(500)},
        {"a frame from 8000, 8000 to 7fff, 7fff", SlowRectangle(0x8000, 0x8000, 0x7FFF, 0x7FFF, 0x0400),
         std::chrono::milliseconds(500)},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.what;
        DecodedImage image;
        std::string error;
        const auto started = std::chrono::steady_clock::now();
        const bool decoded = c.budget.count() == 0
                                 ? DecodeImage(c.file.data(), c.file.size(), ImageFileType::Wmf, &image, &error)
                                 : platform::image::DecodeWmfInWorker(c.file.data(), c.file.size(), &image, &error,
                                                                      platform::kDefaultMaxDecodedBytes, c.budget);
        const auto waited = std::chrono::steady_clock::now() - started;
        const auto budget = c.budget.count() == 0 ? platform::image::kDecodeTimeBudget : c.budget;
        EXPECT_FALSE(decoded) << c.what;
        EXPECT_NE(error.find("took longer than " + std::to_string(budget.count()) + " ms"), std::string::npos)
            << c.what << ": " << error;
        EXPECT_LT(waited, budget + std::chrono::seconds(1)) << c.what << ": the caller waited past the budget";
        EXPECT_TRUE(image.pixels.empty()) << c.what;
    }
    EXPECT_TRUE(testsupport::WaitUntil([] { return testsupport::RunningChildren().empty(); }))
        << "a picture worker was left running";
}

TEST(ImageDecode, WmfUnitsAnInchAreCheckedAndScaleTheFrame)
{
    const auto red = testimages::WmfFilledRectangle(0, 0, 30, 30, 0x000000FF);
    struct Case {
        const char* name;
        int width;
        int height;
        int unitsPerInch;
        int expectedWidth; // 0: refused
        int expectedHeight;
        const char* because;
    };
    const Case cases[] = {
        {"no units an inch", 30, 30, 0, 0, 0, "0 units an inch"},
        {"a frame under a pixel", 30, 30, 65535, 0, 0, "smaller than a pixel"},
        {"a flat frame", 30, 0, 1440, 0, 0, "smaller than a pixel"},
        {"twips", 1440, 720, 1440, 96, 48, ""},
        // 100 units at 1000 an inch are 9.6 pixels: the picture takes the part pixel.
        {"a part pixel", 100, 50, 1000, 10, 5, ""},
        {"the largest frame and scale", 32767, 32767, 32767, 96, 96, ""},
    };
    for (const Case& c : cases) {
        const Bytes file = testimages::EncodeWmf(c.width, c.height, c.unitsPerInch, red);
        DecodedImage image;
        std::string error;
        const bool decoded = DecodeImage(file.data(), file.size(), ImageFileType::Wmf, &image, &error);
        if (c.expectedWidth == 0) {
            EXPECT_FALSE(decoded) << c.name;
            EXPECT_NE(error.find(c.because), std::string::npos) << c.name << ": " << error;
            EXPECT_TRUE(image.pixels.empty()) << c.name;
            continue;
        }
        ASSERT_TRUE(decoded) << c.name << ": " << error;
        EXPECT_EQ(image.width, c.expectedWidth) << c.name;
        EXPECT_EQ(image.height, c.expectedHeight) << c.name;
    }
}

// Every chunk length of a PNG is checked against the file before libpng reads anything.
TEST(ImageDecode, PngChunksAreCheckedBeforeDecoding)
{
    const Bytes png = testimages::EncodePngRgba(Colours(3, 2, true));
    ASSERT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    const auto withLength = [&png](std::size_t at, std::uint32_t length) {
        Bytes out = png;
        out[at] = static_cast<std::uint8_t>(length >> 24);
        out[at + 1] = static_cast<std::uint8_t>(length >> 16);
        out[at + 2] = static_cast<std::uint8_t>(length >> 8);
        out[at + 3] = static_cast<std::uint8_t>(length);
        return out;
    };
    constexpr std::size_t kSecondChunk = 8 + 12 + 13;
    Bytes noName = png;
    noName[kSecondChunk + 4] = '1';
    Bytes notFirst = png;
    notFirst[12 + 3] = 'X';
    // Only the header and the end.
    Bytes noData(png.begin(), png.begin() + kSecondChunk);
    noData.insert(noData.end(), png.end() - 12, png.end());
    struct Case {
        const char* name;
        Bytes file;
        const char* because;
    };
    const Case cases[] = {
        {"length above 31 bits", withLength(kSecondChunk, 0x80000000u), "of 2147483648 bytes runs past the end"},
        {"length past the end", withLength(kSecondChunk, static_cast<std::uint32_t>(png.size())), "runs past the end"},
        {"header not first", notFirst, "does not start with its header chunk"},
        {"no chunk name", noName, "has no chunk name"},
        {"no image data", noData, "has no image data"},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), ImageFileType::Png, &image, &error)) << c.name;
        EXPECT_NE(error.find(c.because), std::string::npos) << c.name << ": " << error;
    }
}

} // namespace
