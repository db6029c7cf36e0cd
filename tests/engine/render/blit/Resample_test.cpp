// The free resamplers: the rounding nearest rule of 32-bit images against the truncating rule of
// 8-bit images, copies at equal size, rectangles inside larger images and empty results.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BlitFixtures.h"
#include "engine/render/blit/Resample.h"

namespace blit_test {
namespace {

// Source columns of a one-row resample, read back from the pixel values (pixel x holds x).
std::vector<int> Columns32(int sourceWidth, int newWidth)
{
    // With a height of 1 and each pixel storing its own x, the value that comes out names the
    // source column it was taken from.
    const ImageRecord image = MakeImage32(sourceWidth, 1, 1, 0, [](int x, int) { return DWORD(x); });
    const auto out = ResamplePixels(image.pixels.get(), sourceWidth, 1, 0, 0, sourceWidth, 1, newWidth, 1);
    std::vector<int> cols;
    for (int i = 0; i < newWidth; ++i) {
        DWORD v;
        // The result is a plain byte buffer, so each 4-byte pixel is copied into a DWORD rather
        // than read through a cast pointer, which would break the aliasing rules.
        std::memcpy(&v, out.get() + i * 4, 4);
        cols.push_back(int(v));
    }
    return cols;
}

std::vector<int> ColumnsIndexed(int sourceWidth, int newWidth)
{
    const ImageRecord image = MakeImage8(
        sourceWidth, 1, 1, false, kNoPaletteKey, [](int x, int) { return x; }, [](int, int) { return 0; },
        [](int) { return DWORD(0); });
    const auto out =
        ResampleIndexed(image.pixels.get(), sourceWidth, 1, 0, 0, sourceWidth, 1, newWidth, 1, image.flags);
    // Reading newWidth bytes is right only because the image is made without alpha. With index and
    // alpha pairs each pixel would take two bytes.
    return std::vector<int>(out.get(), out.get() + newWidth);
}

TEST(Resample, NearestRulesRoundFor32BitAndTruncateFor8Bit)
{
    struct Case {
        int from;
        int to;
        std::vector<int> rounding;
        std::vector<int> truncating;
    };
    // For 5 -> 3 the truncating rule gives i * 5 / 3, which is 0, 1.67 and 3.33, cut to 0, 1, 3.
    // The rounding row ends on the last source column, 4. In these cases the 32-bit result reaches
    // the last column whenever more than one pixel is made, while the 8-bit result can stop short
    // of it.
    const Case cases[] = {
        {2, 4, {0, 0, 1, 1}, {0, 0, 1, 1}}, {3, 2, {0, 2}, {0, 1}}, {5, 3, {0, 2, 4}, {0, 1, 3}},
        {1, 3, {0, 0, 0}, {0, 0, 0}},       {4, 1, {0}, {0}},       {3, 3, {0, 1, 2}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Columns32(c.from, c.to), c.rounding) << c.from << " -> " << c.to << " (32-bit)";
        EXPECT_EQ(ColumnsIndexed(c.from, c.to), c.truncating) << c.from << " -> " << c.to << " (8-bit)";
    }
}

TEST(Resample, RectangleInsideALargerImageAndIndexAlphaPairs)
{
    // The width is below 10, so 10 * y + x is different for each pixel and a wrong row or column
    // shows up in the value.
    const ImageRecord image = MakeImage32(6, 5, 1, 0, [](int x, int y) { return DWORD(10 * y + x); });
    const auto out = ResamplePixels(image.pixels.get(), 6, 5, 2, 1, 3, 3, 3, 3);
    ASSERT_NE(out, nullptr);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            DWORD v;
            // The output is packed to the new width, so its row stride is 3 pixels and not the 6
            // of the source.
            std::memcpy(&v, out.get() + (y * 3 + x) * 4, 4);
            EXPECT_EQ(v, DWORD(10 * (y + 1) + x + 2)) << "equal size copies the rectangle at (" << x << "," << y << ")";
        }
    }
    const ImageRecord pairs = MakeImage8(
        4, 2, 1, true, kNoPaletteKey, [](int x, int y) { return 10 * y + x; }, [](int x, int) { return 100 + x; },
        [](int) { return DWORD(0); });
    const auto doubled = ResampleIndexed(pairs.pixels.get(), 4, 2, 2, 1, 2, 1, 4, 2, pairs.flags);
    ASSERT_NE(doubled, nullptr);
    // Row 0 of the output, as index and alpha pairs. Source pixel (2, 1) has index 12 and alpha
    // 102, pixel (3, 1) has 13 and 103, and each appears twice because the width goes from 2 to 4.
    // An index must stay together with its own alpha.
    const std::uint8_t expected[] = {12, 102, 12, 102, 13, 103, 13, 103};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(doubled[i], expected[i]) << "byte " << i;
    }
}

TEST(Resample, EmptySizesGiveNoBuffer)
{
    const ImageRecord image = MakeImage32(4, 4, 1, 0, [](int, int) { return DWORD(1); });
    EXPECT_EQ(ResamplePixels(image.pixels.get(), 4, 4, 0, 0, 4, 4, 0, 4), nullptr);
    EXPECT_EQ(ResamplePixels(image.pixels.get(), 4, 4, 0, 0, 4, 4, 4, 0), nullptr);
    // Column 4 is the first one past a 4-pixel row, so nothing of the rectangle is left although
    // both sizes are positive.
    EXPECT_EQ(ResamplePixels(image.pixels.get(), 4, 4, 4, 0, 2, 2, 4, 4), nullptr) << "rectangle outside";
    EXPECT_EQ(ResampleIndexed(image.pixels.get(), 4, 4, 0, 0, 0, 4, 4, 4, 0), nullptr) << "empty rectangle";
    EXPECT_EQ(ResampleIndexed(image.pixels.get(), 4, 4, 0, 0, 4, 4, -2, 4, 0), nullptr);
}

} // namespace
} // namespace blit_test
