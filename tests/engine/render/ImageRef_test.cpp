/*
 * Checks how an image reference reads pixels, steps through frames and notices that its record has
 * changed under it, using small records built in memory. Two builders make records whose pixel
 * values follow from their position, so each expected colour or alpha can be worked out by hand. A
 * test then binds a reference to such a record, sets a frame and compares the answers. The record
 * stays a local of the test and is shared with the reference: frame changes are seen in the
 * record's flags, and a new serial in the record is seen by the reference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/render/ImageRef.h"
#include "engine/render/pps/ImageRecord.h"
#include "tests/support/PaintHarness.h"

namespace {

// A w x h record of `frames` 32-bit frames; pixel (x, y) of frame f is blue x, green y, red f,
// alpha (x + y) % 2 ? 255 : 0.
ImageRecord TrueColour(int w, int h, int frames, std::uint32_t framesPerRow = 1)
{
    ImageRecord r;
    r.width = static_cast<std::uint16_t>(w);
    r.height = static_cast<std::uint16_t>(h);
    r.frameCount = static_cast<std::uint16_t>(frames);
    r.framesPerRow = static_cast<std::int32_t>(framesPerRow);
    r.flags = kImageAlpha;
    // Room for exactly the frames asked for, with no padding. A sheet therefore needs a frame
    // count that fills its rows: 4 frames at 2 per row fit, while 3 would leave a last row whose
    // pixels run past the buffer.
    r.dataSize = static_cast<std::uint32_t>(w * h * frames * 4);
    r.pixels = std::make_unique<std::uint8_t[]>(r.dataSize);
    r.serial = 5;
    const int sheetWidth = w * static_cast<int>(framesPerRow);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::size_t index = 0;
                if (framesPerRow > 1) {
                    const int col = f % static_cast<int>(framesPerRow);
                    const int row = f / static_cast<int>(framesPerRow);
                    // Frames side by side share each pixel row, so a step down is a whole sheet
                    // row. With 3 x 2 frames, 2 per row, pixel (0, 1) of frame 3 has col 1 and row
                    // 1: (1 * 2 + 1) * 6 + 3 + 0 = 21.
                    index = static_cast<std::size_t>((row * h + y) * sheetWidth + col * w + x);
                } else {
                    // With one frame per row the frames are stacked top to bottom, each taking h
                    // rows of w pixels.
                    index = static_cast<std::size_t>((f * h + y) * w + x);
                }
                std::uint8_t* p = r.pixels.get() + index * 4;
                p[0] = static_cast<std::uint8_t>(x);
                p[1] = static_cast<std::uint8_t>(y);
                p[2] = static_cast<std::uint8_t>(f);
                p[3] = (x + y) % 2 != 0 ? 255 : 0;
            }
        }
    }
    return r;
}

// A 4 x 2 paletted record, indices 0..7 row by row, key index 2; palette entry i = (10i, 20i, 30i).
// With alpha, each pixel's alpha byte is 40 x index.
ImageRecord Paletted(bool withAlpha)
{
    ImageRecord r;
    r.width = 4;
    r.height = 2;
    r.frameCount = 1;
    r.flags = kImageRgbPalette | kImageColourKey | (withAlpha ? kImageAlpha : 0u);
    r.colourKey = 2;
    // With alpha a pixel is two bytes, the palette index first and its alpha after it.
    const int bytes = withAlpha ? 2 : 1;
    r.dataSize = static_cast<std::uint32_t>(8 * bytes);
    r.pixels = std::make_unique<std::uint8_t[]>(r.dataSize);
    for (int i = 0; i < 8; ++i) {
        r.pixels[i * bytes] = static_cast<std::uint8_t>(i);
        if (withAlpha) {
            // The last pixel's 40 * 7 = 280 does not fit a byte and is stored as 24; the pixel
            // test expects that wrapped value.
            r.pixels[i * bytes + 1] = static_cast<std::uint8_t>(40 * i);
        }
    }
    r.palette = AllocatePalette();
    r.paletteCount = 8;
    for (int i = 0; i < 8; ++i) {
        r.palette[i * 3] = static_cast<std::uint8_t>(10 * i);
        r.palette[i * 3 + 1] = static_cast<std::uint8_t>(20 * i);
        r.palette[i * 3 + 2] = static_cast<std::uint8_t>(30 * i);
    }
    r.serial = 9;
    return r;
}

// Gives the record its frame delays and marks it animated. The array carries no length, so the
// caller must pass one delay for each frame of the record.
void Animate(ImageRecord& r, std::initializer_list<std::uint32_t> delays)
{
    r.flags |= kImageAnimated;
    r.delays = std::make_unique<std::uint32_t[]>(delays.size());
    std::size_t i = 0;
    for (std::uint32_t d : delays) {
        r.delays[i++] = d;
    }
}

// Binds a reference to the whole record. The record is not copied, so it must outlive the
// reference, and later changes to its serial or data size affect what the reference answers.
ImageRef Bound(ImageRecord& record)
{
    const ImageView view = WholeView(record);
    ImageRef ref;
    ref.SetView(&view);
    return ref;
}

// Without a record every query must still answer: zeros and null, except the colour key, which
// falls back to magenta.
TEST(ImageRef, ANewReferenceShowsNothing)
{
    ImageRef ref;
    EXPECT_EQ(ref.GetSerial(), 0);
    EXPECT_EQ(ref.GetRecord(), nullptr);
    EXPECT_EQ(ref.GetWidth(), 0);
    EXPECT_EQ(ref.GetHeight(), 0);
    EXPECT_EQ(ref.IsValid(), 0);
    EXPECT_EQ(ref.IsOpaqueAt(0, 0), 0);
    EXPECT_EQ(ref.GetColourKey(), 0xFF00FF);
    EXPECT_EQ(ref.GetFrameCount(), 0);
    EXPECT_EQ(ref.SetFrame(3), 0);
    EXPECT_EQ(ref.NextFrame(), 0);
    EXPECT_EQ(ref.GetTotalDuration(), 0);
    EXPECT_EQ(ref.AlphaAt(0, 0), 0);
    EXPECT_EQ(ref.ColourAt(0, 0), 0u);
}

TEST(ImageRef, SetFrameWrapsAndReportsTheNewFramesDelay)
{
    ImageRecord record = TrueColour(2, 2, 3);
    Animate(record, {100, 150, 200});
    ImageRef ref = Bound(record);
    struct Case {
        int frame;
        int expectedFrame;
        int expectedDelay;
    };
    // Frame numbers wrap in both directions: 5 becomes 5 - 3 = 2, and -4 becomes -4 + 6 = 2. A
    // plain C++ remainder would give -1 for -4.
    const Case cases[] = {{5, 2, 200}, {3, 0, 100}, {1, 1, 150}, {-1, 2, 200}, {-4, 2, 200}, {-3, 0, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(ref.SetFrame(c.frame), c.expectedDelay) << "SetFrame(" << c.frame << ")";
        EXPECT_EQ(ref.GetFrame(), c.expectedFrame) << "SetFrame(" << c.frame << ")";
    }
    EXPECT_NE(record.flags & kImageFrameChanged, 0u);
    // The last case left frame 0 showing with the flag set, so the flag has to be cleared before
    // the next call can show that it stays clear.
    ref.ClearChanged();
    ref.SetFrame(3); // frame 0 already shown: the record is not marked
    EXPECT_EQ(record.flags & kImageFrameChanged, 0u);
    EXPECT_EQ(ref.NextFrame(), 150);
    EXPECT_EQ(ref.GetFrame(), 1);
    // Durations wrap as SetFrame does: 7 is frame 1 and -1 is frame 2.
    EXPECT_EQ(ref.GetFrameDuration(7), 150);
    EXPECT_EQ(ref.GetFrameDuration(-1), 200);
    EXPECT_EQ(ref.GetTotalDuration(), 450);

    ImageRecord single = TrueColour(2, 2, 1);
    ImageRef still = Bound(single);
    EXPECT_EQ(still.SetFrame(5), 0);
    EXPECT_EQ(still.GetFrame(), 0);
}

TEST(ImageRef, FrameForTimeFollowsTheDelaysFromTheStartFrame)
{
    ImageRecord record = TrueColour(2, 2, 3);
    Animate(record, {100, 100, 100});
    struct Case {
        std::uint32_t elapsed;
        int start;
        int expected;
    };
    // The elapsed time is taken modulo the 300 total, then the delays are used up from the start
    // frame on. For 250 from frame 1, frames 1 and 2 use up 200 and the remaining 50 falls in
    // frame 0. At exactly 100 the next frame already shows. Start frames wrap too: 4 is 1 and -1
    // is 2.
    const Case cases[] = {{250, 0, 2}, {350, 0, 0}, {0, 0, 0},   {99, 0, 0}, {100, 0, 1}, {50, 1, 1},
                          {150, 1, 2}, {250, 1, 0}, {299, 2, 1}, {50, 4, 1}, {50, -1, 2}};
    for (const Case& c : cases) {
        // A new reference for each case, so that none can pass on the frame the case before it
        // left.
        ImageRef ref = Bound(record);
        ref.FrameForTime(c.elapsed, c.start);
        EXPECT_EQ(ref.GetFrame(), c.expected) << "FrameForTime(" << c.elapsed << ", " << c.start << ")";
    }

    // Several frames without delays: no time can select one, the frame stays.
    ImageRecord undelayed = TrueColour(2, 2, 3);
    ImageRef ref = Bound(undelayed);
    // Frame 1 differs from the start frame passed below, so staying put can be told from jumping
    // to the start.
    ref.SetFrame(1);
    ref.FrameForTime(500, 0);
    EXPECT_EQ(ref.GetFrame(), 1);
}

TEST(ImageRef, PixelQueriesPerKindOfRecord)
{
    ImageRecord colour = TrueColour(3, 2, 2);
    ImageRecord sheet = TrueColour(3, 2, 4, 2);
    ImageRecord keyed = Paletted(false);
    ImageRecord alpha = Paletted(true);
    struct Case {
        const char* name;
        ImageRecord* record;
        int frame;
        int x, y;
        int opaque;
        int alphaValue;
        COLORREF colour;
    };
    // The three queries are independent. At the key index IsOpaqueAt says 0 even where the stored
    // alpha is 80, AlphaAt returns the stored alpha if there is one, and ColourAt gives the
    // palette colour regardless. Without stored alpha, the key decides between 0 and 255. A low
    // alpha still counts as opaque: index 7 has 24.
    const Case cases[] = {
        {"32-bit, opaque pixel", &colour, 0, 1, 0, 1, 255, RGB(0, 0, 1)},
        {"32-bit, clear pixel", &colour, 0, 1, 1, 0, 0, RGB(0, 1, 1)},
        {"32-bit, second frame", &colour, 1, 2, 1, 1, 255, RGB(1, 1, 2)},
        {"sheet, frame 3 (second row, second column)", &sheet, 3, 0, 1, 1, 255, RGB(3, 1, 0)},
        {"sheet, frame 2", &sheet, 2, 2, 0, 0, 0, RGB(2, 0, 2)},
        {"paletted, key index", &keyed, 0, 2, 0, 0, 0, RGB(20, 40, 60)},
        {"paletted, other index", &keyed, 0, 1, 1, 1, 255, RGB(50, 100, 150)},
        {"paletted with alpha, key index", &alpha, 0, 2, 0, 0, 80, RGB(20, 40, 60)},
        {"paletted with alpha, alpha 0", &alpha, 0, 0, 0, 0, 0, RGB(0, 0, 0)},
        {"paletted with alpha, visible", &alpha, 0, 3, 1, 1, 280 % 256, RGB(70, 140, 210)},
    };
    for (const Case& c : cases) {
        ImageRef ref = Bound(*c.record);
        ref.SetFrame(c.frame);
        EXPECT_EQ(ref.IsOpaqueAt(c.x, c.y), c.opaque) << c.name;
        EXPECT_EQ(ref.AlphaAt(c.x, c.y), c.alphaValue) << c.name;
        // A COLORREF keeps red in its lowest byte, so the hex values in the message read blue,
        // green, red.
        EXPECT_EQ(ref.ColourAt(c.x, c.y), c.colour)
            << c.name << ": expected " << std::hex << c.colour << ", got " << ref.ColourAt(c.x, c.y);
    }
}

TEST(ImageRef, QueriesOutsideTheFrameOrThePixelsAnswerZero)
{
    ImageRecord colour = TrueColour(3, 2, 2);
    ImageRef ref = Bound(colour);
    // One step past each edge of the 3 x 2 frame.
    for (auto [x, y] : {std::pair{3, 0}, std::pair{0, 2}, std::pair{-1, 0}, std::pair{0, -1}}) {
        EXPECT_EQ(ref.IsOpaqueAt(x, y), 0) << x << "," << y;
        EXPECT_EQ(ref.AlphaAt(x, y), 0) << x << "," << y;
        EXPECT_EQ(ref.ColourAt(x, y), 0u) << x << "," << y;
    }

    // The shown rectangle is a part of the frame: its source offset is added for IsOpaqueAt.
    ImageView view;
    // Starts from the bound view, so that the record stays set while the rectangle is narrowed.
    ref.GetView(&view);
    view.sourceX = 1;
    view.sourceY = 0;
    view.width = 2;
    view.height = 2;
    ref.SetView(&view);
    EXPECT_EQ(ref.IsOpaqueAt(0, 0), 1); // frame pixel (1, 0)
    EXPECT_EQ(ref.IsOpaqueAt(1, 0), 0); // frame pixel (2, 0)
    EXPECT_EQ(ref.IsOpaqueAt(2, 1), 0); // outside the shown rectangle

    // A record whose pixels end one pixel into its second frame: the rest of that frame reads as
    // nothing.
    ImageRecord shortRecord = TrueColour(3, 2, 2);
    // 28 bytes: 24 for the first frame and 4 for pixel (0, 0) of the second. The buffer itself
    // keeps its full size with non-zero pixels behind that point, so the zeros below come from the
    // check against dataSize. Pixel (1, 0) of frame 1 starts at byte 28, the first one outside.
    shortRecord.dataSize = 3 * 2 * 4 + 4;
    ImageRef shortRef = Bound(shortRecord);
    shortRef.SetFrame(1);
    EXPECT_EQ(shortRef.IsOpaqueAt(1, 0), 0);
    EXPECT_EQ(shortRef.AlphaAt(1, 0), 0);
    EXPECT_EQ(shortRef.ColourAt(2, 1), 0u);
}

// The reference remembers the serial it was bound with and compares it with the record's current
// one; a matching address alone does not make it valid.
TEST(ImageRef, ValidOnlyWhileTheRecordKeepsItsSerial)
{
    ImageRecord record = TrueColour(2, 2, 1);
    ImageRef ref = Bound(record);
    EXPECT_EQ(ref.IsValid(), 1);
    // Released and its slot reused by another image: the serial moved on.
    record.serial = 12;
    EXPECT_EQ(ref.IsValid(), 0);
    // Binding again takes over the record's present serial, even though the record is the same.
    ref.SetRecord(&record);
    EXPECT_EQ(ref.IsValid(), 1);
    EXPECT_EQ(ref.GetSerial(), 12);
    ref.SetRecord(nullptr);
    EXPECT_EQ(ref.IsValid(), 0);
}

TEST(ImageRef, RecordFieldsAndDefaults)
{
    ImageRecord record = Paletted(false);
    record.hotspotX = -3;
    record.hotspotY = 7;
    record.frameCount = 0; // counts as one frame
    ImageRef ref = Bound(record);
    EXPECT_EQ(ref.GetColourKey(), 2);
    EXPECT_EQ(ref.GetHotspotX(), -3);
    EXPECT_EQ(ref.GetHotspotY(), 7);
    EXPECT_EQ(ref.GetFrameCount(), 1);
    EXPECT_EQ(ref.SetFrame(4), 0);
    // The frame count of 0 does not block pixel reads: frame 0 is still there, and pixel (1, 0)
    // has index 1.
    EXPECT_EQ(ref.ColourAt(1, 0), RGB(10, 20, 30));
    ref.SetKeyColour(0x80FFFFFF);
    EXPECT_EQ(ref.GetKeyColour(), 0x80FFFFFFu);
    // Larger than the 4 x 2 record on purpose: the size shown is the reference's own and is not
    // clamped to the record.
    ref.SetSize(9, 4);
    EXPECT_EQ(ref.GetWidth(), 9);
    EXPECT_EQ(ref.GetHeight(), 4);
    ref.MarkChanged();
    EXPECT_NE(record.flags & kImageFrameChanged, 0u);
}

} // namespace
