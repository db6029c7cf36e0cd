// The wait bar: the six band colours from the foreground and background, their rotation, and the
// bands painted a sixth of the bar each with the last one to the edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/core/WaitBar.h"

namespace {

struct ColourCase {
    const char* name;
    COLORREF foreground;
    COLORREF background;
    WaitBar::Bands bands;
};

class WaitBarColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(WaitBarColours, BandsStepFromTheForegroundTowardsTheBackground)
{
    const ColourCase& c = GetParam();
    WaitBar bar;
    bar.SetColors(c.foreground, c.background);
    for (int i = 0; i < WaitBar::kBands; ++i) {
        const COLORREF got = bar.GetBands()[static_cast<std::size_t>(i)];
        const COLORREF want = c.bands[static_cast<std::size_t>(i)];
        EXPECT_EQ(got, want) << "band " << i << ": (" << int(GetRValue(got)) << ", " << int(GetGValue(got)) << ", "
                             << int(GetBValue(got)) << ") instead of (" << int(GetRValue(want)) << ", "
                             << int(GetGValue(want)) << ", " << int(GetBValue(want)) << ")";
    }
    EXPECT_EQ(bar.GetBackground(), c.background);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitBarColours,
    ::testing::Values(
        // Steps (-23, -26, -13): band 0's blue stops at 65, one short of the background's 66.
        ColourCase{
            "darker_than_the_background",
            RGB(46, 70, 26),
            RGB(115, 148, 66),
            {RGB(115, 148, 65), RGB(92, 122, 52), RGB(69, 96, 39), RGB(46, 70, 26), RGB(69, 96, 39), RGB(92, 122, 52)}},
        // Steps (60, 20, 0) and (-1 / 3 = 0): truncation toward zero, a channel without a step stays.
        ColourCase{
            "lighter_than_the_background",
            RGB(200, 100, 50),
            RGB(20, 40, 51),
            {RGB(20, 40, 50), RGB(80, 60, 50), RGB(140, 80, 50), RGB(200, 100, 50), RGB(140, 80, 50), RGB(80, 60, 50)}},
        ColourCase{"the_same_colour",
                   RGB(9, 9, 9),
                   RGB(9, 9, 9),
                   {RGB(9, 9, 9), RGB(9, 9, 9), RGB(9, 9, 9), RGB(9, 9, 9), RGB(9, 9, 9), RGB(9, 9, 9)}}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST(WaitBar, EachTickMovesTheColoursOneBandToTheRight)
{
    WaitBar bar;
    bar.SetColors(RGB(46, 70, 26), RGB(115, 148, 66));
    const WaitBar::Bands start = bar.GetBands();
    bar.Rotate();
    EXPECT_EQ(bar.GetBands()[0], start[5]) << "band 5's colour comes round to band 0";
    for (int i = 1; i < WaitBar::kBands; ++i) {
        EXPECT_EQ(bar.GetBands()[static_cast<std::size_t>(i)], start[static_cast<std::size_t>(i) - 1]) << i;
    }
    for (int i = 1; i < WaitBar::kBands; ++i) {
        bar.Rotate();
    }
    EXPECT_EQ(bar.GetBands(), start) << "six ticks make a round";
}

TEST(WaitBar, BandsAreASixthOfTheBarEachAndTheLastReachesTheEdge)
{
    const WaitBar::Bands bands{RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0), RGB(5, 0, 0), RGB(6, 0, 0)};
    constexpr int kWidth = 320;
    constexpr int kHeight = 20;
    std::vector<std::uint32_t> pixels(kWidth * kHeight, 0);
    // 296 wide from x 8: 49 pixels a band, the last one 51.
    const RECT bar{8, 5, 304, 12};
    WaitBar::Paint(bands, RGB(255, 255, 255), bar, pixels.data(), kWidth, kHeight);
    const auto red = [&](int x, int y) { return static_cast<int>((pixels[y * kWidth + x] >> 16) & 0xFF); };
    const struct {
        int x;
        int band; // the band's red value (its index + 1); 0 outside the bar
    } columns[] = {{7, 0}, {8, 1}, {56, 1}, {57, 2}, {252, 5}, {253, 6}, {303, 6}, {304, 0}};
    for (const auto& column : columns) {
        EXPECT_EQ(red(column.x, 8), column.band) << "x " << column.x;
    }
    EXPECT_EQ(red(100, 4), 0) << "above the bar";
    EXPECT_EQ(red(100, 11), 2) << "the bar's last row";
    EXPECT_EQ(red(100, 12), 0) << "below the bar";
    EXPECT_EQ(pixels[8 * kWidth + 100] >> 24, 0xFFu) << "opaque";

    // A bar that reaches past the picture is painted only inside it.
    std::vector<std::uint32_t> small(10 * 4, 0);
    WaitBar::Paint(bands, RGB(255, 255, 255), RECT{-30, -2, 40, 9}, small.data(), 10, 4);
    EXPECT_EQ((small[0] >> 16) & 0xFF, 3u) << "band 2 covers x 0";
}

} // namespace
