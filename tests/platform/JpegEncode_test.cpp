// The JPEG writer: what it writes decodes to the picture it was given, top row first whichever way
// the rows were stored, and a picture it cannot describe gives no file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ImageDecode.h"
#include "platform/ImageEncode.h"

namespace {

using platform::JpegPicture;

// 16 x 8 pixels: the top half red, the bottom half blue.
std::vector<std::uint8_t> TwoBands()
{
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool top = y < 4;
            rgb.insert(rgb.end(),
                       {static_cast<std::uint8_t>(top ? 220 : 10), 20, static_cast<std::uint8_t>(top ? 10 : 230)});
        }
    }
    return rgb;
}

// The red channel of the decoded pixel (bytes blue, green, red, alpha).
int RedAt(const platform::DecodedImage& image, int x, int y)
{
    return image.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + x) * 4 + 2];
}

TEST(JpegEncode, DecodesToThePictureTopRowFirstWhicheverWayTheRowsWereStored)
{
    const std::vector<std::uint8_t> rgb = TwoBands();
    for (const bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up rows" : "top-down rows");
        JpegPicture picture;
        picture.width = 16;
        picture.height = 8;
        picture.rgb = rgb;
        picture.bottomUp = bottomUp;
        picture.quality = 90;
        const std::vector<std::uint8_t> file = platform::EncodeJpeg(picture);
        ASSERT_GT(file.size(), 4u);
        EXPECT_EQ(file[0], 0xFF);
        EXPECT_EQ(file[1], 0xD8);
        platform::DecodedImage image;
        std::string error;
        ASSERT_TRUE(platform::DecodeImage(file.data(), file.size(), platform::ImageFileType::Jpeg, &image, &error))
            << error;
        ASSERT_EQ(image.width, 16);
        ASSERT_EQ(image.height, 8);
        // The block's first row is the file's top row, or its bottom row when stored bottom-up.
        const int firstRowRed = bottomUp ? 10 : 220;
        const int lastRowRed = bottomUp ? 220 : 10;
        EXPECT_NEAR(RedAt(image, 3, 0), firstRowRed, 12);
        EXPECT_NEAR(RedAt(image, 12, 7), lastRowRed, 12);
    }
}

TEST(JpegEncode, QualityScalesTheTablesAndIsHeldToItsRange)
{
    std::vector<std::uint8_t> noise(64 * 64 * 3);
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    const auto size = [&](int quality) {
        JpegPicture picture;
        picture.width = 64;
        picture.height = 64;
        picture.rgb = noise;
        picture.quality = quality;
        return platform::EncodeJpeg(picture).size();
    };
    EXPECT_LT(size(10), size(75));
    EXPECT_LT(size(75), size(100));
    EXPECT_EQ(size(-5), size(1));
    EXPECT_EQ(size(250), size(100));
}

TEST(JpegEncode, APictureItCannotDescribeGivesNoFile)
{
    const std::vector<std::uint8_t> rgb(70000 * 3);
    struct Case {
        const char* what;
        std::uint32_t width;
        std::uint32_t height;
        std::size_t bytes;
    };
    for (const Case& c : {Case{"no width", 0, 4, 0}, Case{"no height", 4, 0, 0}, Case{"pixels short", 4, 4, 47},
                          Case{"pixels over", 4, 3, 48}, Case{"side past the format", 70000, 1, 70000 * 3}}) {
        SCOPED_TRACE(c.what);
        JpegPicture picture;
        picture.width = c.width;
        picture.height = c.height;
        picture.rgb = std::span<const std::uint8_t>(rgb.data(), c.bytes);
        EXPECT_TRUE(platform::EncodeJpeg(picture).empty());
    }
}

} // namespace
