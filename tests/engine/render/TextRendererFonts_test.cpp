// The text renderer over the installed fonts: shapes differ from font to font, the layout does not.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/TextRenderer.h"

namespace {

struct Ink {
    int pixels = 0;
    int left = 1 << 30;
    int right = -1;
    int top = 1 << 30;
    int bottom = -1;
};

Ink InkIn(const std::vector<std::uint32_t>& buffer, int width, int x0, int x1, int y0, int y1)
{
    Ink ink;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if ((buffer[static_cast<std::size_t>(y) * width + x] >> 24) != 0) {
                ++ink.pixels;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

TEST(TextRendererFontsTest, DrawsGbkTextInEachCellOnTheLayoutsGrid)
{
    // 宋体 黑体 幼圆
    for (const char* face : {"\xCB\xCE\xCC\xE5", "\xBA\xDA\xCC\xE5", "\xD3\xD7\xD4\xB2"}) {
        TextRenderer renderer;
        TextStyle style;
        style.SetFace(face);
        style.size = 16;
        style.weight = 400;
        style.wrap = 1;
        style.colour = RGB(255, 255, 255);
        renderer.SetStyle(&style);
        constexpr int kWidth = 120;
        constexpr int kHeight = 40;
        std::vector<std::uint32_t> buffer(kWidth * kHeight, 0);
        // 中文AB<size=24>国: cells at x 0, 16, 32, 40 (single bytes advance 8), then 48 at size 24;
        // the line's baseline is 24, so the size-16 cells span rows 8 to 23.
        const int baseline = renderer.DrawText(buffer.data(), kWidth, kHeight, 0, 0,
                                               // 中文AB<size=24>国
                                               "\xD6\xD0\xCE\xC4"
                                               "AB<size=24>\xB9\xFA");
        EXPECT_EQ(baseline, 24) << face;
        const struct {
            int x0, x1, y0, y1;
        } cells[] = {{0, 16, 8, 24}, {16, 32, 8, 24}, {32, 40, 8, 24}, {40, 48, 8, 24}, {48, 72, 0, 24}};
        for (const auto& cell : cells) {
            const Ink ink = InkIn(buffer, kWidth, cell.x0, cell.x1, cell.y0, cell.y1);
            EXPECT_GT(ink.pixels, 8) << face << " cell at " << cell.x0;
        }
        // Nothing outside the cells.
        EXPECT_EQ(InkIn(buffer, kWidth, 0, 48, 0, 8).pixels, 0) << face;
        EXPECT_EQ(InkIn(buffer, kWidth, 72, kWidth, 0, kHeight).pixels, 0) << face;
        EXPECT_EQ(InkIn(buffer, kWidth, 0, kWidth, 24, kHeight).pixels, 0) << face;
    }
}

} // namespace
