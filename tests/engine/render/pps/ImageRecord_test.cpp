/*
 * Checks how image records are cut into frames, copied, freed and measured. Frame extraction is
 * tested on a generated sheet whose pixels encode their frame, row and column, so a wrong offset
 * shows in the bytes of the result. The copy and free tests build small records by hand and look
 * at buffer ownership, at the fields that are reset and at null arguments. The last test compares
 * the frame count a record claims with the bytes it really holds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/pps/ImageRecord.h"

namespace {

// A 32-bit sheet whose every pixel holds its own frame number in the blue byte and its position
// inside the frame in green (row) and red (column).
ImageRecord MakeSheet(std::uint16_t width, std::uint16_t height, std::uint16_t frames, std::int32_t perRow)
{
    ImageRecord sheet;
    sheet.width = width;
    sheet.height = height;
    sheet.frameCount = frames;
    sheet.framesPerRow = perRow;
    // The animated flag is set so that extraction has something to remove, as a single frame must
    // come out without it.
    sheet.flags = kImageAlpha | kImageAnimated | kImageHotspot;
    sheet.colourKey = 0xFF00FF;
    sheet.hotspotX = -3;
    sheet.hotspotY = 7;
    // Rounded up so that a partly filled last row still gets its space. perRow must be at least 1,
    // because it is a divisor here and below.
    const std::uint32_t rows = (frames + perRow - 1) / perRow;
    const std::uint32_t sheetWidth = width * perRow;
    sheet.dataSize = sheetWidth * rows * height * 4;
    sheet.pixels = std::make_unique<std::uint8_t[]>(sheet.dataSize);
    sheet.delays = std::make_unique<std::uint32_t[]>(frames);
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                // The frame's column and row in the sheet come from the remainder and the
                // quotient: with 4 frames per row, frame 5 is in column 1 of row 1. For 5 x 3
                // frames its first pixel is at (5, 3).
                const std::uint32_t sx = (f % perRow) * width + x;
                const std::uint32_t sy = (f / perRow) * height + y;
                std::uint8_t* p = sheet.pixels.get() + (sy * sheetWidth + sx) * 4;
                p[0] = static_cast<std::uint8_t>(f);
                p[1] = static_cast<std::uint8_t>(y);
                p[2] = static_cast<std::uint8_t>(x);
                p[3] = 0xFF;
            }
        }
    }
    return sheet;
}

TEST(ImageRecordTest, ExtractFrameTakesRowAndColumnOfTheSheet)
{
    struct Case {
        std::uint16_t frames;
        std::int32_t perRow;
        std::uint32_t index;
    };
    // The last case has 0 frames per row, which extraction must treat as one frame per row.
    const Case cases[] = {{8, 4, 5}, {8, 4, 0}, {8, 4, 7}, {3, 1, 2}, {6, 3, 4}, {5, 0, 4}};
    for (const Case& c : cases) {
        ImageRecord sheet = MakeSheet(5, 3, c.frames, c.perRow < 1 ? 1 : c.perRow);
        // The sheet is built with at least 1 per row and the raw value is put back afterwards, so
        // the 0 reaches extraction without dividing by zero in the helper.
        sheet.framesPerRow = c.perRow;
        ImageRecord out;
        ASSERT_EQ(ExtractImageFrame(out, sheet, c.index), &out) << "frame " << c.index << " of " << c.frames;
        EXPECT_EQ(out.width, 5);
        EXPECT_EQ(out.height, 3);
        EXPECT_EQ(out.frameCount, 1);
        EXPECT_EQ(out.dataSize, 5u * 3 * 4);
        EXPECT_EQ(out.flags, kImageAlpha | kImageHotspot);
        EXPECT_EQ(out.colourKey, 0xFF00FFu);
        EXPECT_EQ(out.hotspotX, -3);
        EXPECT_EQ(out.hotspotY, 7);
        EXPECT_EQ(out.framesPerRow, 1);
        EXPECT_EQ(out.delays, nullptr);
        for (std::uint32_t y = 0; y < 3; ++y) {
            for (std::uint32_t x = 0; x < 5; ++x) {
                const std::uint8_t* p = out.pixels.get() + (y * 5 + x) * 4;
                // The frame's rows must be packed to a stride of 5 pixels, not the stride of the
                // sheet.
                ASSERT_EQ(p[0], c.index) << "x " << x << " y " << y;
                ASSERT_EQ(p[1], y);
                ASSERT_EQ(p[2], x);
            }
        }
    }
}

TEST(ImageRecordTest, ExtractFrameOutsideTheSheetOrFromEightBitFails)
{
    ImageRecord sheet = MakeSheet(4, 2, 8, 4);
    ImageRecord out;
    EXPECT_EQ(ExtractImageFrame(out, sheet, 8), nullptr);
    // Pixels for 8 frames, but the sheet says 6: frames 6 and 7 are not the sheet's.
    sheet.frameCount = 6;
    EXPECT_EQ(ExtractImageFrame(out, sheet, 6), nullptr);
    EXPECT_EQ(ExtractImageFrame(out, sheet, 5), &out);
    sheet.frameCount = 8;
    // A sheet whose pixels stop short of its last row of frames.
    sheet.dataSize -= 4;
    EXPECT_EQ(ExtractImageFrame(out, sheet, 7), nullptr);
    EXPECT_EQ(ExtractImageFrame(out, sheet, 3), &out);
    // A failed extraction leaves the out record empty, whatever it held.
    EXPECT_EQ(ExtractImageFrame(out, sheet, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_EQ(out.width, 0);
    sheet.flags |= kImageRgbPalette;
    // Frame 0 has its pixels, so only the palette flag can be the reason for the refusal.
    EXPECT_EQ(ExtractImageFrame(out, sheet, 0), nullptr);
}

TEST(ImageRecordTest, CopyOwnsItsBuffersAndKeepsTheSerial)
{
    ImageRecord source;
    source.serial = 42;
    source.width = 2;
    source.height = 2;
    source.flags = kImageRgbPalette | kImageAnimated;
    source.frameCount = 2;
    source.paletteCount = 2;
    source.palette = AllocatePalette();
    source.palette[3] = 0x77;
    // The last palette byte lies far beyond the 2 entries that paletteCount names.
    source.palette[kPaletteBytes - 1] = 0x99;
    source.delays = std::make_unique<std::uint32_t[]>(2);
    source.delays[1] = 120;
    source.dataSize = 8;
    source.pixels = std::make_unique<std::uint8_t[]>(8);
    source.pixels[7] = 5;
    source.framesPerRow = 4;
    source.timeAdded = 99;

    for (bool withPixels : {true, false}) {
        ImageRecord copy;
        copy.pixels = std::make_unique<std::uint8_t[]>(3); // freed by the copy
        copy.dataSize = 3;
        CopyImageRecord(&source, &copy, withPixels);
        EXPECT_EQ(copy.serial, 42);
        // The layout and time fields start afresh in the copy: 4 frames per row becomes 1 and the
        // time 99 becomes 0.
        EXPECT_EQ(copy.framesPerRow, 1);
        EXPECT_EQ(copy.timeAdded, 0u);
        ASSERT_NE(copy.palette, nullptr);
        EXPECT_NE(copy.palette.get(), source.palette.get());
        // The whole 256-entry palette travels, not only paletteCount entries.
        EXPECT_EQ(copy.palette[kPaletteBytes - 1], 0x99);
        ASSERT_NE(copy.delays, nullptr);
        EXPECT_EQ(copy.delays[1], 120u);
        if (withPixels) {
            ASSERT_NE(copy.pixels, nullptr);
            EXPECT_NE(copy.pixels.get(), source.pixels.get());
            EXPECT_EQ(copy.dataSize, 8u);
            EXPECT_EQ(copy.pixels[7], 5);
        } else {
            // Without pixels the old 3-byte buffer must go as well, and the size must drop to 0 to
            // match.
            EXPECT_EQ(copy.pixels, nullptr);
            EXPECT_EQ(copy.dataSize, 0u);
        }
    }
    CopyImageRecord(&source, nullptr, true);
    // A null source must leave the target as it was rather than empty it.
    CopyImageRecord(nullptr, &source, true);
    EXPECT_EQ(source.serial, 42);
}

TEST(ImageRecordTest, FreeReleasesEveryPaletteKind)
{
    // A palette block image (flag 0x2 alone) still has its buffer freed.
    ImageRecord image;
    image.flags = kImagePaletteBlock;
    image.palette = AllocatePalette();
    image.pixels = std::make_unique<std::uint8_t[]>(4);
    image.dataSize = 4;
    FreeImageRecord(&image);
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.flags, 0u);
    EXPECT_EQ(image.dataSize, 0u);
    FreeImageRecord(nullptr);
}

TEST(ImageRecordTest, FramePixelsStayInsideTheBlock)
{
    ImageRecord image;
    image.width = 3;
    image.height = 2;
    image.flags = kImageRgbPalette | kImageAlpha;
    image.frameCount = 3;
    // A frame takes 3 * 2 pixels of 2 bytes, index and alpha, so 12 bytes. The block has 24 bytes
    // although the record claims 3 frames.
    image.dataSize = 3 * 2 * 2 * 2; // only two frames present
    image.pixels = std::make_unique<std::uint8_t[]>(image.dataSize);
    EXPECT_EQ(ImageFrameSize(image), 12u);
    EXPECT_EQ(ImageFramePixels(image, 0), image.pixels.get());
    EXPECT_EQ(ImageFramePixels(image, 1), image.pixels.get() + 12);
    // Frame 2 would cover bytes 24 to 35, past the end of the block, so the frame count alone must
    // not decide.
    EXPECT_EQ(ImageFramePixels(image, 2), nullptr);
    image.frameCount = 0;
    EXPECT_EQ(FrameCountOrOne(image), 1u);
}

} // namespace
