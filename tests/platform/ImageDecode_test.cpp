#include "platform/ByteOrder.h"
#include "platform/ImageDecode.h"

#include "tests/support/TestImageFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    const Case cases[] = {
        {"bmp8", ImageFileType::Bmp, testimages::EncodeBmp8(picture)},
        {"pcx", ImageFileType::Pcx, testimages::EncodePcx8(picture)},
        {"png8", ImageFileType::Png, testimages::EncodePngIndexed(picture, -1)},
        {"gif", ImageFileType::Gif, testimages::EncodeGif({picture}, {0}, -1)},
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
}

TEST(ImageDecode, RefusesWhatItCannotDecodeAndLeavesNothing)
{
    const Bytes png = testimages::EncodePngRgba(Colours(4, 4, true));
    const Bytes garbage(64, 0x5A);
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
        {"mng", ImageFileType::Mng, &png, platform::kDefaultMaxDecodedBytes},
        {"wbmp", ImageFileType::Wbmp, &png, platform::kDefaultMaxDecodedBytes},
        {"wmf", ImageFileType::Wmf, &png, platform::kDefaultMaxDecodedBytes},
        {"garbage as png", ImageFileType::Png, &garbage, platform::kDefaultMaxDecodedBytes},
        {"png as bmp", ImageFileType::Bmp, &garbage, platform::kDefaultMaxDecodedBytes},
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

// Every cut of a file either fails or gives a whole image: the pixel block always matches the
// reported size, never a partial record.
TEST(ImageDecode, TruncatedAndFlippedFilesNeverGiveAPartialImage)
{
    const std::vector<std::pair<ImageFileType, Bytes>> files = {
        {ImageFileType::Png, testimages::EncodePngRgba(Colours(6, 5, true))},
        {ImageFileType::Bmp, testimages::EncodeBmp8(Indexed(6, 5, 1))},
        {ImageFileType::Gif, testimages::EncodeGif({Indexed(6, 5, 0), Indexed(6, 5, 2)}, {5, 5}, 1)},
        {ImageFileType::Tga, testimages::EncodeTga32(Colours(6, 5, true))},
        {ImageFileType::Pcx, testimages::EncodePcx8(Indexed(6, 5, 3))},
        {ImageFileType::Ico, testimages::EncodeIco32(Colours(6, 5, true))},
        {ImageFileType::Tiff, testimages::EncodeTiffRgb(Colours(6, 5, false))},
        {ImageFileType::Jpeg, testimages::SmallJpeg()},
    };
    auto check = [](const DecodedImage& image, bool ok) {
        if (!ok) {
            EXPECT_TRUE(image.pixels.empty());
            return;
        }
        const std::uint64_t bytes = image.paletted ? (image.hasAlpha ? 2 : 1) : 4;
        EXPECT_EQ(image.pixels.size(), static_cast<std::uint64_t>(image.width) * image.height *
                                           static_cast<std::uint64_t>(image.frameCount) * bytes);
        if (image.paletted) {
            for (std::size_t i = 0; i < image.pixels.size(); i += bytes) {
                ASSERT_LT(image.pixels[i] * 3u, image.palette.size() + 0u);
            }
        }
    };
    for (const auto& [type, file] : files) {
        for (std::size_t cut = 0; cut < file.size(); ++cut) {
            DecodedImage image;
            std::string error;
            const bool ok = DecodeImage(file.data(), cut, type, &image, &error);
            check(image, ok);
        }
        for (std::size_t at = 0; at < file.size(); ++at) {
            Bytes flipped = file;
            flipped[at] ^= 0xA5;
            DecodedImage image;
            std::string error;
            const bool ok = DecodeImage(flipped.data(), flipped.size(), type, &image, &error);
            check(image, ok);
        }
    }
}

} // namespace
