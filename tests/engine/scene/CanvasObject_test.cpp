/*
 * Pins down how a software canvas stores, changes and shows its pixels, mostly by drawing on a
 * tiny canvas and comparing the result with a picture written as strings or numbers. Small helpers
 * build transparent canvases and synthetic image records, and read coverage or row colours back,
 * so an expected value can be checked by eye. The later tests put a canvas into a scene and a
 * paint module, then draw text through a renderer fed by stub glyphs. Each test builds its own
 * objects, so none depends on the order in which they run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/FitTextInBox.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/pps/ImageRecord.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "platform/null/NullPresenter.h"
#include "tests/support/PaintHarness.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/StubGlyphSource.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The tests use this colour in two ways: as a background it leaves the canvas transparent, and as
// a drawing colour it makes the written pixel transparent.
constexpr COLORREF kKey = CanvasObject::kColourKey;

// The canvas as text, one string a row: '.' for a transparent pixel, '#' for any other.
std::vector<std::string> Coverage(CanvasObject& canvas)
{
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.GetCanvasHeight(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.GetCanvasWidth(); ++x) {
            // Any alpha above 0 counts as covered, so a half-transparent pixel also shows as '#';
            // tests that care about the exact alpha or colour read the pixel itself.
            row += canvas.GetPixelAlpha(x, y) != 0 ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// A transparent w x h canvas that draws lines and rectangles in red.
std::unique_ptr<CanvasObject> Transparent(int w, int h)
{
    auto canvas = std::make_unique<CanvasObject>();
    canvas->Create(w, h, kKey, nullptr);
    // The text colour doubles as the pen for lines and rectangles, so without this call the shape
    // tests would not be drawing in a colour they had chosen.
    canvas->SetTextColour(kRed, 1.0);
    return canvas;
}

DWORD PixelAt(CanvasObject& canvas, int x, int y)
{
    // Indexes the raw buffer by row with no clamping, unlike GetPixel, so x and y must lie on a
    // canvas that has a buffer. On a canvas 3 wide, (2, 1) is element 1 * 3 + 2 = 5.
    return canvas.GetPixels()[y * canvas.GetCanvasWidth() + x];
}

// A 32-bit record with alpha of `frames` stacked w x h frames, each pixel given by argb(frame, x, y).
template <class F> ImageRecord Picture(int w, int h, int frames, F argb)
{
    ImageRecord r;
    r.serial = 7;
    r.width = static_cast<std::uint16_t>(w);
    // Holds the height of one frame; the whole stack is height * frameCount rows, which is what
    // dataSize below covers.
    r.height = static_cast<std::uint16_t>(h);
    r.frameCount = static_cast<std::uint16_t>(frames);
    r.flags = kImageAlpha;
    r.dataSize = static_cast<std::uint32_t>(w * h * frames * 4);
    r.pixels = std::make_unique<std::uint8_t[]>(r.dataSize);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = argb(f, x, y);
                // Frame f starts f * h rows down the stack. For 2 x 1 frames, pixel x = 1 of frame
                // 1 lies at ((1 * 1 + 0) * 2 + 1) * 4 = byte 12. Copying bytes avoids writing a
                // 32-bit value through a pointer into a byte array.
                std::memcpy(r.pixels.get() + ((f * h + y) * w + x) * 4, &p, 4);
            }
        }
    }
    return r;
}

// Rows of one opaque colour each: row y of the picture is 0xFF000000 | (y + 1) in its blue byte.
ImageRecord Bands(int w, int h)
{
    // Numbering from 1 keeps 0 free, which RowBands uses for a transparent row. The number fits
    // the blue byte only up to a height of 255.
    return Picture(w, h, 1, [](int, int, int y) { return 0xFF000000u | std::uint32_t(y + 1); });
}

// The blue byte of each row's first pixel (0 for a transparent one), top to bottom.
std::vector<int> RowBands(CanvasObject& canvas)
{
    std::vector<int> bands;
    for (int y = 0; y < canvas.GetCanvasHeight(); ++y) {
        // Only column 0 is looked at, so the result describes a whole row only when the row has
        // one colour. Alpha is tested first, because a transparent pixel may still hold colour
        // bits.
        bands.push_back(canvas.GetPixelAlpha(0, y) != 0 ? static_cast<int>(PixelAt(canvas, 0, y) & 0xFF) : 0);
    }
    return bands;
}

TEST(CanvasObjectTest, CreateFillsWithTheBackgroundOrLeavesTheKeyTransparent)
{
    auto clear = Transparent(3, 2);
    EXPECT_EQ(Coverage(*clear), (std::vector<std::string>{"...", "..."}));
    // A transparent background is stored as a plain 0, whereas SetPixel with the key colour keeps
    // the colour bits and stores 0x00FF00FF. Both have alpha 0, so comparisons of raw pixels must
    // know which call wrote them.
    EXPECT_EQ(PixelAt(*clear, 2, 1), 0u);
    EXPECT_EQ(clear->GetWidth(), 3);
    EXPECT_EQ(clear->GetHeight(), 2);
    EXPECT_EQ(clear->GetType(), 3);

    CanvasObject black;
    black.Create(3, 2, kBlack, nullptr);
    EXPECT_EQ(PixelAt(black, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(black, 2, 1), 0xFF000000u);
    // The canvas is drawn through its own record: serial 1, colour key and alpha, the whole buffer.
    ImageView view;
    black.GetImageView(&view);
    ASSERT_NE(view.record, nullptr);
    EXPECT_EQ(view.serial, 1);
    // The frame-changed bit is masked out because it tells of a change in the picture and not of
    // its format; the other bits must match exactly.
    EXPECT_EQ(view.record->flags & ~std::uint32_t{kImageFrameChanged}, 0x9u);
    EXPECT_EQ(view.record->colourKey, kKey);
    EXPECT_EQ(view.record->dataSize, 3u * 2 * 4);
    EXPECT_EQ(black.GetDrawImage()->IsValid(), 1);
}

// A COLORREF keeps red in its lowest byte, while a canvas pixel is laid out as alpha, red, green,
// blue from the top byte down. RGB(1, 2, 3) is therefore the number 0x00030201 but is stored as
// 0xFF010203.
TEST(CanvasObjectTest, ColoursSwapRedAndBlueAndTheKeyColourIsTransparent)
{
    struct Case {
        COLORREF colour;
        DWORD pixel;
    };
    const Case cases[] = {
        {RGB(255, 0, 0), 0xFFFF0000u},
        {RGB(1, 2, 3), 0xFF010203u},
        {RGB(0, 0, 0), 0xFF000000u},
        {kKey, 0x00FF00FFu},
    };
    auto canvas = Transparent(2, 2);
    for (const Case& c : cases) {
        canvas->SetPixel(1, 1, c.colour);
        EXPECT_EQ(PixelAt(*canvas, 1, 1), c.pixel) << std::hex << c.colour;
        // Reading swaps the channels back and drops alpha, so the key colour also survives the
        // round trip although its pixel is transparent.
        EXPECT_EQ(canvas->GetPixel(1, 1), c.colour) << std::hex << c.colour;
    }
    // A changed key: the old key colour is opaque now, the new one transparent.
    canvas->SetPixel(0, 0, RGB(0, 255, 0));
    // The green pixel was written before this call and was opaque then, so the check below shows
    // that changing the key also acts on pixels already on the canvas.
    canvas->SetImageKeyColour(RGB(0, 255, 0));
    EXPECT_EQ(canvas->GetPixelAlpha(0, 0), 0);
    canvas->SetPixel(1, 0, kKey);
    EXPECT_EQ(canvas->GetPixelAlpha(1, 0), 255);

    canvas->SetPixelAlpha(1, 1, 0.5);
    // 0.5 * 255 is 127.5, and the fraction is cut off rather than rounded up.
    EXPECT_EQ(canvas->GetPixelAlpha(1, 1), 127);
    canvas->SetPixelAlpha(1, 1, 7.0); // beyond opaque stays opaque
    EXPECT_EQ(canvas->GetPixelAlpha(1, 1), 255);
}

TEST(CanvasObjectTest, WritesOutsideAreIgnoredAndReadsAreClampedToTheNearestEdge)
{
    auto canvas = Transparent(3, 3);
    // Four different reds mark the corners, so a clamped read also tells which corner it landed
    // on.
    canvas->SetPixel(0, 0, RGB(10, 0, 0));
    canvas->SetPixel(2, 0, RGB(20, 0, 0));
    canvas->SetPixel(0, 2, RGB(30, 0, 0));
    canvas->SetPixel(2, 2, RGB(40, 0, 0));
    // Each point has at least one coordinate off the canvas. Clamping a write as a read is clamped
    // would colour an edge pixel: (3, 1) would land on (2, 1) and show up in the coverage below.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {3, 1}, {1, -9}, {1, 3}, {-5, 9}}) {
        canvas->SetPixel(x, y, kRed);
        canvas->SetPixelAlpha(x, y, 1.0);
    }
    EXPECT_EQ(Coverage(*canvas), (std::vector<std::string>{"#.#", "...", "#.#"}));
    struct Read {
        int x, y;
        COLORREF colour;
    };
    const Read reads[] = {{-1, -1, RGB(10, 0, 0)},
                          {1000, -3, RGB(20, 0, 0)},
                          {-7, 99, RGB(30, 0, 0)},
                          {INT32_MAX, INT32_MAX, RGB(40, 0, 0)},
                          {INT32_MIN, 1, 0}};
    // The extreme coordinates check that clamping does not overflow. (INT32_MIN, 1) ends at (0,
    // 1), which was not drawn on, so both its colour and its alpha read as 0.
    for (const Read& r : reads) {
        EXPECT_EQ(canvas->GetPixel(r.x, r.y), r.colour) << r.x << "," << r.y;
        EXPECT_EQ(canvas->GetPixelAlpha(r.x, r.y), r.colour != 0 ? 255 : 0) << r.x << "," << r.y;
    }
    // No Create call has been made here, so there is no nearest pixel to clamp to and reads must
    // answer 0.
    CanvasObject empty;
    EXPECT_EQ(empty.GetPixel(0, 0), 0u);
    EXPECT_EQ(empty.GetPixelAlpha(0, 0), 0);
}

TEST(CanvasObjectTest, LinesSkipTheFarEndOnlyWhenSlanted)
{
    struct Case {
        int x1, y1, x2, y2;
        std::vector<std::string> expected;
    };
    // A slanted line is stepped along its longer axis and the other coordinate is truncated. From
    // (0, 0) to (3, 1), x runs over 0, 1, 2 while y is 0, 0.33, 0.67, so three pixels land in row
    // 0 and the end at x = 3 is left out. Horizontal and vertical lines include both ends. With
    // equal extents the line is ordered from the top: (4, 0) to (0, 4) draws its top end and skips
    // the bottom one.
    const std::vector<Case> cases = {
        {0, 0, 3, 1, {"###..", ".....", ".....", ".....", "....."}},
        {3, 1, 0, 0, {"###..", ".....", ".....", ".....", "....."}}, // ordered along x first
        {2, 5, 2, 1, {".....", "..#..", "..#..", "..#..", "..#.."}}, // (2, 5) is off the canvas
        {0, 4, 4, 4, {".....", ".....", ".....", ".....", "#####"}},
        {0, 0, 4, 4, {"#....", ".#...", "..#..", "...#.", "....."}},
        {4, 0, 0, 4, {"....#", "...#.", "..#..", ".#...", "....."}}, // other axis runs from the top end
        {1, 0, 3, 4, {".#...", ".#...", "..#..", "..#..", "....."}}, // x truncated: 1, 1.5, 2, 2.5
        {1, 1, 1, 1, {".....", ".#...", ".....", ".....", "....."}},
        // Far beyond the canvas: only the part across it is walked.
        {0, INT32_MIN, 0, INT32_MAX, {"#....", "#....", "#....", "#....", "#...."}},
        {-2000000000, 2, 2000000000, 2, {".....", ".....", "#####", ".....", "....."}},
    };
    for (const Case& c : cases) {
        // A fresh canvas for each case keeps the pixels of one line out of the picture of the
        // next.
        auto canvas = Transparent(5, 5);
        canvas->DrawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Coverage(*canvas), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST(CanvasObjectTest, RectanglesAreOrderedClampedAndNeedBothExtents)
{
    struct Case {
        int x1, y1, x2, y2;
        bool filled;
        std::vector<std::string> expected;
    };
    // Both corners belong to the rectangle, so 1..3 by 1..2 covers 3 x 2 pixels, and at two rows
    // high its outline equals its filling. Corners are clamped before anything is drawn, which
    // puts the outline of an oversized rectangle on the canvas edge. The test for width comes
    // after the clamping: -9..0 becomes 0..0 and draws nothing.
    const std::vector<Case> cases = {
        {1, 1, 3, 2, false, {".....", ".###.", ".###.", "....."}},
        {3, 2, 1, 1, true, {".....", ".###.", ".###.", "....."}},
        {0, 0, 1000, 1000, false, {"#####", "#...#", "#...#", "#####"}},
        {-5, -5, 1000, 1000, false, {"#####", "#...#", "#...#", "#####"}},
        {-5, -5, 1000, 1000, true, {"#####", "#####", "#####", "#####"}},
        {2, 0, 2, 3, true, {".....", ".....", ".....", "....."}},  // no width
        {-9, 1, 0, 3, true, {".....", ".....", ".....", "....."}}, // no width once clamped
        {9, 1, 20, 3, true, {".....", ".....", ".....", "....."}}, // wholly outside
    };
    for (const Case& c : cases) {
        auto canvas = Transparent(5, 4);
        canvas->DrawRect(c.x1, c.y1, c.x2, c.y2, c.filled);
        EXPECT_EQ(Coverage(*canvas), c.expected) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
    auto dotted = Transparent(6, 5);
    // Clamped to x 0..5 and y 0..4. Each side sets every second pixel from its own start: the top
    // row gives x = 0, 2, 4, and x = 5 comes from the right side, whose dots lie at y = 0, 2, 4.
    dotted->DrawDottedRect(-1, 0, 100, 4);
    EXPECT_EQ(Coverage(*dotted), (std::vector<std::string>{"#.#.##", "......", "#....#", "......", "#.#.##"}));
}

TEST(CanvasObjectTest, BordersCoverTheOuterRingsOrEverySecondPixelOfThem)
{
    auto thick = Transparent(6, 5);
    // Two rings take two rows and two columns from each side, so of 6 x 5 pixels only x 2..3 in
    // row 2 stay clear.
    thick->DrawBorder(kRed, 2);
    EXPECT_EQ(Coverage(*thick), (std::vector<std::string>{"######", "######", "##..##", "######", "######"}));
    auto whole = Transparent(3, 3);
    // A thickness far beyond the canvas ends up filling it, without writing outside the buffer.
    whole->DrawBorder(kRed, 1000);
    EXPECT_EQ(Coverage(*whole), (std::vector<std::string>{"###", "###", "###"}));
    auto dotted = Transparent(5, 4);
    // The bottom row is dotted as well although its index, 3, is odd: the dots are counted along
    // each side and not by the parity of the row.
    dotted->DrawDottedBorder(kRed);
    EXPECT_EQ(Coverage(*dotted), (std::vector<std::string>{"#.#.#", ".....", "#...#", "#.#.#"}));
}

TEST(CanvasObjectTest, ClearRectFillsTheHalfOpenRectangleClampedToTheCanvas)
{
    struct Case {
        int x1, y1, x2, y2;
        std::vector<std::string> expected;
    };
    // Unlike DrawRect, the right and bottom edges are excluded: 1..3 clears columns 1 and 2. Equal
    // edges therefore give an empty rectangle, and so does a rectangle that lies wholly to the
    // right of the canvas.
    const std::vector<Case> cases = {
        {1, 1, 3, 3, {"....", ".##.", ".##.", "...."}},
        {-3, -3, 2, 100, {"##..", "##..", "##..", "##.."}},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, {"####", "####", "####", "####"}},
        {2, 2, 2, 4, {"....", "....", "....", "...."}},
        {10, 0, 20, 4, {"....", "....", "....", "...."}},
    };
    for (const Case& c : cases) {
        auto canvas = Transparent(4, 4);
        // ClearRect paints with the current background, which is transparent after Transparent();
        // an opaque one is needed for the cleared area to show up in the coverage.
        canvas->SetBackground(RGB(0, 0, 200));
        canvas->ClearRect(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Coverage(*canvas), c.expected) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
    auto canvas = Transparent(2, 1);
    canvas->SetBackground(RGB(0, 0, 200));
    canvas->ClearRect(0, 0, 1, 1);
    EXPECT_EQ(PixelAt(*canvas, 0, 0), 0xFF0000C8u);
    canvas->Clear();
    EXPECT_EQ(PixelAt(*canvas, 1, 0), 0xFF0000C8u);
    // Changing the background does not repaint by itself here; the Clear that follows applies it
    // to the whole canvas and turns the opaque blue back into 0.
    canvas->SetBackground(kKey);
    canvas->Clear();
    EXPECT_EQ(PixelAt(*canvas, 0, 0), 0u);
}

TEST(CanvasObjectTest, InvertTouchesOnlyVisiblePixelsOfTheClampedRectangle)
{
    auto canvas = Transparent(3, 2);
    // Green is chosen because its inverse, red plus blue, is the key colour, which lets one call
    // show both an ordinary inversion and a pixel turning transparent.
    canvas->SetBackground(RGB(0, 255, 0));
    canvas->ClearRect(0, 0, 2, 2);          // columns 0 and 1 green, column 2 transparent
    canvas->SetPixel(1, 0, RGB(0, 0, 255)); // blue
    canvas->InvertRect(-10, -10, 10, 10);
    EXPECT_EQ(PixelAt(*canvas, 1, 0), 0xFFFFFF00u); // blue became yellow
    EXPECT_EQ(PixelAt(*canvas, 0, 1), 0x00FF00FFu); // green became the key colour, so transparent
    EXPECT_EQ(PixelAt(*canvas, 2, 0), 0u);          // transparent pixels are left alone
    // The rectangle is inclusive: a single column or pixel is inverted too.
    canvas->InvertRect(1, 0, 1, 0);
    EXPECT_EQ(PixelAt(*canvas, 1, 0), 0xFF0000FFu);
    // This pixel lies just below the one-pixel rectangle, so it keeps what the first inversion
    // left.
    EXPECT_EQ(PixelAt(*canvas, 1, 1), 0x00FF00FFu);
}

TEST(CanvasObjectTest, KeyColouredPixelsBecomeTransparentInEveryRow)
{
    CanvasObject canvas;
    canvas.Create(100, 100, kBlack, nullptr);
    for (int y = 0; y < 100; ++y) {
        // Writes opaque key-coloured pixels straight into the buffer, since SetPixel would make
        // them transparent at once. The column moves by 7 a row and wraps, so row 15 uses 105 %
        // 100 = 5; as 7 and 100 share no factor, the 100 rows hit each column exactly once.
        canvas.GetPixels()[y * 100 + (y * 7) % 100] = 0xFFFF00FFu;
    }
    canvas.MakeKeyTransparent();
    for (int y = 0; y < 100; ++y) {
        EXPECT_EQ(canvas.GetPixelAlpha((y * 7) % 100, y), 0) << "row " << y;
        // The right-hand neighbour, wrapping to column 0 at the edge, must stay opaque, so
        // clearing too much of a row would be noticed.
        EXPECT_EQ(canvas.GetPixelAlpha((y * 7 + 1) % 100, y), 255) << "row " << y;
    }
}

TEST(CanvasObjectTest, TintDarkenAndTheAlphaMaskWorkOnVisiblePixelsOnly)
{
    auto canvas = Transparent(2, 1);
    canvas->SetPixel(0, 0, RGB(100, 50, 200));
    // The strength 0.5 becomes the weight k = 127 for the tint and 255 - 127 = 128 for the old
    // colour. Red comes to (255 * 127 + 100 * 128) / 256 = 176, green to 151 and blue to 226, with
    // fractions dropped and alpha kept.
    canvas->Tint(RGB(255, 255, 255), 0.5); // k = 127
    EXPECT_EQ(PixelAt(*canvas, 0, 0), 0xFF000000u | ((255 * 127 + 100 * 128) / 256) << 16 |
                                          ((255 * 127 + 50 * 128) / 256) << 8 | ((255 * 127 + 200 * 128) / 256));
    EXPECT_EQ(PixelAt(*canvas, 1, 0), 0u);
    canvas->SetPixel(0, 0, RGB(101, 50, 255));
    // Each colour channel is halved and rounded down: 101 gives 50 (0x32), 50 gives 25 (0x19) and
    // 255 gives 127 (0x7F). Alpha is not halved.
    canvas->Darken();
    EXPECT_EQ(PixelAt(*canvas, 0, 0), 0xFF32197Fu);
    EXPECT_EQ(PixelAt(*canvas, 1, 0), 0u);

    // The mask keeps alpha where frame 1 of the view is opaque (x = 1 there).
    CanvasObject masked;
    masked.Create(2, 1, kBlack, nullptr);
    // Frame 0 is wholly transparent, so applying the mask from the wrong frame would also clear
    // the pixel at x = 1.
    ImageRecord mask = Picture(2, 1, 2, [](int f, int x, int) { return (f == 1 && x == 1) ? 0xFF000000u : 0u; });
    ImageView view = WholeView(mask, 1);
    masked.ApplyAlphaMask(&view);
    EXPECT_EQ(PixelAt(masked, 0, 0), 0x00000000u);
    EXPECT_EQ(PixelAt(masked, 1, 0), 0xFF000000u);
    // A mask of another size does nothing.
    ImageRecord small = Picture(1, 1, 1, [](int, int, int) { return 0u; });
    ImageView smallView = WholeView(small);
    masked.ApplyAlphaMask(&smallView);
    EXPECT_EQ(PixelAt(masked, 1, 0), 0xFF000000u);
    // Nor does a paletted mask without alpha: its pixels are single bytes with no alpha to read.
    ImageRecord paletted;
    // The size equals the canvas's, so it is not the size that rules this mask out. It holds 2
    // bytes for 2 pixels, and reading it as 32-bit pixels would run past the end of the buffer.
    paletted.width = 2;
    paletted.height = 1;
    paletted.frameCount = 1;
    paletted.flags = kImageRgbPalette;
    paletted.dataSize = 2;
    paletted.pixels = std::make_unique<std::uint8_t[]>(2);
    paletted.palette = AllocatePalette();
    ImageView palettedView = WholeView(paletted);
    masked.ApplyAlphaMask(&palettedView);
    EXPECT_EQ(PixelAt(masked, 1, 0), 0xFF000000u);
}

TEST(CanvasObjectTest, ImagesAreDrawnAtTheirPlaceScaledToTheRequestedSize)
{
    ImageRecord two = Bands(2, 2); // rows of blue 1 and 2
    ImageView view = WholeView(two);
    struct Case {
        int x, y, w, h;
        std::vector<std::string> expected;
    };
    // A size of -1 takes the view's own extent and 0 takes the canvas's, so the two are not
    // interchangeable. A picture that overlaps an edge is cut and not moved: 2 x 2 at (-1, -1)
    // leaves just its last pixel, at (0, 0).
    const std::vector<Case> cases = {
        {1, 1, -1, -1, {"....", ".##.", ".##.", "...."}}, // the view's own size
        {0, 0, 0, 0, {"####", "####", "####", "####"}},   // the canvas's size
        {2, 0, 4, 3, {"..##", "..##", "..##", "...."}},   // scaled, cut at the edge
        {-1, -1, 2, 2, {"#...", "....", "....", "...."}},
    };
    for (const Case& c : cases) {
        auto canvas = Transparent(4, 4);
        canvas->DrawImage(&view, c.x, c.y, c.w, c.h, 0, 0, 1.0);
        EXPECT_EQ(Coverage(*canvas), c.expected) << c.x << "," << c.y << "," << c.w << "," << c.h;
    }
    auto canvas = Transparent(1, 4);
    canvas->DrawImage(&view, 0, 0, 1, 4, 0, 0, 1.0);
    // Doubling the height repeats each row without blending; mixed rows would show values other
    // than 1 and 2 or break the even split.
    EXPECT_EQ(RowBands(*canvas), (std::vector<int>{1, 1, 2, 2}));
    // A null view is accepted and skipped, so a caller may pass on a picture it did not find.
    EXPECT_NO_THROW(canvas->DrawImage(nullptr, 0, 0, 1, 1, 0, 0, 1.0));
}

TEST(CanvasObjectTest, TheViewsFrameIsDrawnWhetherFramesAreStackedOrSideBySide)
{
    const auto frameColour = [](int f, int, int) { return 0xFF000000u | std::uint32_t(10 * (f + 1)); };
    ImageRecord stacked = Picture(1, 1, 3, frameColour);
    ImageRecord sheet = Picture(1, 1, 3, frameColour);
    // With 1 x 1 frames both layouts have the same bytes in the same order, so the two records
    // differ in this field alone. Width and height still describe a single frame.
    sheet.framesPerRow = 3; // 3 x 1 pixels, frames side by side
    for (ImageRecord* record : {&stacked, &sheet}) {
        for (int frame = 0; frame < 3; ++frame) {
            auto canvas = Transparent(1, 1);
            ImageView view = WholeView(*record, frame);
            canvas->DrawImage(&view, 0, 0, 1, 1, 0, 0, 1.0);
            EXPECT_EQ(PixelAt(*canvas, 0, 0), 0xFF000000u | std::uint32_t(10 * (frame + 1)))
                << "frame " << frame << (record == &sheet ? " of the sheet" : " of the stack");
        }
    }
}

TEST(CanvasObjectTest, ThreeImagesStackTopStretchedMiddleAndBottom)
{
    const auto solid = [](std::uint32_t blue) {
        return Picture(1, 2, 1, [blue](int, int, int) { return 0xFF000000u | blue; });
    };
    ImageRecord top = solid(1);
    ImageRecord middle = solid(2);
    ImageRecord bottom = solid(3);
    ImageView t = WholeView(top);
    ImageView m = WholeView(middle);
    ImageView b = WholeView(bottom);
    // The ends keep their own 2 rows each, which leaves 7 - 2 - 2 = 3 rows for the middle picture,
    // stretched from its 2.
    auto tall = Transparent(1, 7);
    tall->DrawThreeImages(&t, &m, &b);
    EXPECT_EQ(RowBands(*tall), (std::vector<int>{1, 1, 2, 2, 2, 3, 3}));
    // Shorter than both ends: upper half the top, lower half the bottom, ending at the bottom edge.
    auto shortOne = Transparent(1, 3);
    shortOne->DrawThreeImages(&t, &m, &b);
    // Each half is 3 / 2 = 1 row, so the odd row between them gets no picture at all and stays
    // transparent.
    EXPECT_EQ(RowBands(*shortOne), (std::vector<int>{1, 0, 3}));
}

TEST(CanvasObjectTest, SlicedImagesKeepTheirCapsAndFillTheWholeLength)
{
    ImageRecord bands = Bands(1, 6); // rows 1..6; hotspot 0: caps of (6 + 1) / 2 = 3 rows
    bands.hotspotY = -2;             // caps of 1 row
    ImageView view = WholeView(bands);
    auto tall = Transparent(1, 8);
    // The hotspot shifts the cap size: (6 + 1) / 2 - 2 = 1 row. The caps are copied unscaled, and
    // the middle has 8 - 1 - 1 = 6 rows to fill from 4, so two of its rows appear twice.
    tall->DrawSlicedVertical(view);
    // Top cap row 1, the middle rows 2..5 stretched over 6 rows, bottom cap row 6.
    EXPECT_EQ(RowBands(*tall), (std::vector<int>{1, 2, 3, 3, 4, 4, 5, 6}));
    // Too short for both caps, and odd: the upper rows of the view, then its last rows, with the
    // canvas's last row drawn too.
    bands.hotspotY = 0;
    auto odd = Transparent(1, 5);
    odd->DrawSlicedVertical(WholeView(bands));
    // Caps of 3 + 3 rows do not fit into 5. The upper part takes rows 1 to 3 and the lower part
    // the last 5 / 2 = 2 rows, 5 and 6, so row 4 is the one dropped.
    EXPECT_EQ(RowBands(*odd), (std::vector<int>{1, 2, 3, 5, 6}));

    // The same bands turned on their side, with the cap set through hotspotX; the expected numbers
    // equal the vertical ones, which ties the two directions together.
    ImageRecord columns = Picture(6, 1, 1, [](int, int x, int) { return 0xFF000000u | std::uint32_t(x + 1); });
    columns.hotspotX = -2;
    auto wide = Transparent(8, 1);
    wide->DrawSlicedHorizontal(WholeView(columns));
    std::vector<int> blues;
    for (int x = 0; x < 8; ++x) {
        blues.push_back(static_cast<int>(PixelAt(*wide, x, 0) & 0xFF));
    }
    EXPECT_EQ(blues, (std::vector<int>{1, 2, 3, 3, 4, 4, 5, 6}));
}

TEST(CanvasObjectTest, ResampleScalesTheBufferButNotTheObject)
{
    CanvasObject canvas;
    canvas.Create(2, 1, kBlack, nullptr);
    canvas.SetPixel(1, 0, kRed);
    canvas.Resample(4, 2);
    EXPECT_EQ(canvas.GetCanvasWidth(), 4);
    EXPECT_EQ(canvas.GetCanvasHeight(), 2);
    // The size of the object in the scene is separate from that of its pixel buffer, so the finer
    // buffer still stands for a 2 x 1 object.
    EXPECT_EQ(canvas.GetWidth(), 2);
    EXPECT_EQ(canvas.GetHeight(), 1);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(PixelAt(canvas, 0, y), 0xFF000000u);
        EXPECT_EQ(PixelAt(canvas, 1, y), 0xFF000000u);
        EXPECT_EQ(PixelAt(canvas, 2, y), 0xFFFF0000u);
        EXPECT_EQ(PixelAt(canvas, 3, y), 0xFFFF0000u);
    }
    ImageView view;
    canvas.GetImageView(&view);
    EXPECT_EQ(view.record->dataSize, 4u * 2 * 4);
    // Sizes a canvas refuses, each leaving the present buffer in place: an extent of zero or less,
    // a side beyond 16 bits (70000 > 65535), and a product that is too large, as 60000 * 60000 * 4
    // bytes is 14.4 billion and does not fit 32 bits.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 5}, {5, -1}, {70000, 1}, {60000, 60000}}) {
        canvas.Resample(w, h);
        EXPECT_EQ(canvas.GetCanvasWidth(), 4) << w << " x " << h;
    }
}

// For every new size, one a canvas can have or not, and for a clear or a coloured background:
// the canvas Resample and Clear leave, with the object's size and the text style kept.
TEST(CanvasObjectTest, ResizeClearedLeavesWhatResampleAndClearLeave)
{
    // Besides larger and smaller sizes, the last three are refused. In those cases the 3 x 2
    // buffer must remain, yet still be cleared.
    const std::vector<std::pair<int, int>> sizes = {{4, 2}, {2, 1}, {1, 1}, {7, 5}, {0, 5}, {5, -1}, {70000, 1}};
    for (const COLORREF background : {kKey, kBlack}) {
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", background " << background);
            // Leaves traces that must be told apart afterwards: a red pixel that has to vanish,
            // and a text colour and font that have to stay. Both canvases start from this same
            // state.
            const auto drawn = [background](CanvasObject& canvas) {
                canvas.Create(3, 2, background, nullptr);
                canvas.SetPixel(1, 0, kRed);
                canvas.SetTextColour(kRed, 0.5);
                canvas.SetFont(17, 700, "face");
            };
            CanvasObject expected;
            drawn(expected);
            expected.Resample(w, h);
            expected.Clear();
            CanvasObject canvas;
            drawn(canvas);
            canvas.ResizeCleared(w, h);
            // These two stop the test on failure because the comparison below reads the same
            // number of pixels from both buffers and would overrun the smaller one.
            ASSERT_EQ(canvas.GetCanvasWidth(), expected.GetCanvasWidth());
            ASSERT_EQ(canvas.GetCanvasHeight(), expected.GetCanvasHeight());
            const std::size_t count = std::size_t(canvas.GetCanvasWidth()) * canvas.GetCanvasHeight();
            EXPECT_TRUE(std::equal(canvas.GetPixels(), canvas.GetPixels() + count, expected.GetPixels()));
            EXPECT_EQ(canvas.GetWidth(), 3);
            EXPECT_EQ(canvas.GetHeight(), 2);
            ImageView view;
            canvas.GetImageView(&view);
            EXPECT_EQ(view.record->dataSize, count * 4);
            TextStyle style;
            TextStyle expectedStyle;
            canvas.GetTextStyle(&style);
            expected.GetTextStyle(&expectedStyle);
            EXPECT_EQ(style.colour, expectedStyle.colour);
            EXPECT_EQ(style.alpha, expectedStyle.alpha);
            EXPECT_EQ(style.size, 17);
            EXPECT_EQ(style.weight, 700);
        }
    }
}

TEST(CanvasObjectTest, ASizeThatCannotBeHeldGivesAnEmptyCanvasThatDrawsNothing)
{
    // Negative, too wide, too many bytes (40000 * 40000 * 4 is 6.4 billion) and zero. Create
    // reports none of these by a return value used here; the sign is a null buffer with an extent
    // of 0.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{-3, 4}, {70000, 1}, {40000, 40000}, {0, 0}}) {
        CanvasObject canvas;
        canvas.Create(w, h, kBlack, nullptr);
        EXPECT_EQ(canvas.GetPixels(), nullptr) << w << " x " << h;
        EXPECT_EQ(canvas.GetCanvasWidth(), 0);
        canvas.SetTextColour(kRed, 1.0);
        // From here on each call runs against the null buffer. Clamping to an extent of 0 leaves
        // no valid pixel, so every one of these has to return before it writes.
        canvas.DrawRect(0, 0, 5, 5, true);
        canvas.DrawLine(0, 0, 5, 5);
        canvas.DrawBorder(kRed, 2);
        canvas.ClearRect(0, 0, 5, 5);
        canvas.InvertRect(0, 0, 5, 5);
        canvas.Tint(kRed, 1.0);
        EXPECT_EQ(canvas.GetPixel(0, 0), 0u);
    }
}

TEST(CanvasObjectTest, CreateCanvasRegistersAShownCanvasThatTheFrameDraws)
{
    SceneHarness scene;
    CanvasObject* canvas = scene.Objects().CreateCanvas(20, 10, kKey, nullptr);
    ASSERT_NE(canvas, nullptr);
    // The module registers the canvas under its id and hands out a plain pointer to the same
    // object, not a copy.
    EXPECT_EQ(scene.Objects().GetObject(canvas->GetId()), canvas);
    canvas->SetPos(100, 100);
    canvas->Show();
    canvas->SetTextColour(kRed, 1.0);
    canvas->DrawRect(0, 0, 19, 9, true); // invalidates
    // Drawing changes just the buffer and marks the canvas; the picture reaches the frame with
    // this update, so the checks on the frame have to come after it.
    scene.NextUpdate();
    ASSERT_FALSE(scene.Frames().frames.empty());
    // Stops here unless there is exactly one record, since the next line indexes the first.
    ASSERT_EQ(scene.Frames().Last().records.size(), 1u);
    EXPECT_EQ(scene.Frames().Last().records[0].image, canvas->GetDrawImage());
}

// Through the real paint module: the canvas's pixels reach the screen, and deleting the canvas hands
// its record back to the module (the sanitizer run would report a record left behind).
TEST(CanvasObjectTest, ThePaintModuleShowsTheCanvasAndTakesItsRecordBack)
{
    // Declared before the harness, which receives its address, so that it is destroyed after it.
    platform::NullPresenter presenter;
    PaintHarness harness(&presenter, 40, 20);
    ObjectModule* objects = harness.Engine().Load(std::make_unique<ObjectModule>(), true, true);
    harness.Paint().Resize(40, 20);
    // The view is as large as the output and centred on its middle, so scene coordinates equal
    // screen coordinates and the indexes below need no offset.
    objects->SetViewCentre(20, 10);
    objects->SetViewSize(40, 20);
    CanvasObject* canvas = objects->CreateCanvas(4, 2, kKey, nullptr);
    canvas->SetPos(10, 5); // covers x 8..11, y 4..5
    canvas->Show();
    canvas->SetPixel(1, 1, kRed);
    canvas->Invalidate();
    objects->RedrawAll();
    // A position is the centre of the object: the left edge is 10 - 4 / 2 = 8 and the top 5 - 2 /
    // 2 = 4. Canvas pixel (1, 1) is therefore screen pixel (9, 5), element 5 * 40 + 9 = 209. The
    // mask drops the top byte, which carries no colour.
    EXPECT_EQ(harness.Paint().OutputBuffer()[5 * 40 + 9] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(harness.Paint().OutputBuffer()[4 * 40 + 9] & 0xFFFFFFu, 0u);
    // The canvas pointer must not be used after this call, so its id is read while the object
    // still exists. The redraw that follows must bring the background back.
    objects->DeleteObject(canvas->GetId());
    objects->RedrawAll();
    EXPECT_EQ(harness.Paint().OutputBuffer()[5 * 40 + 9] & 0xFFFFFFu, 0u);
}

// A canvas drawing text through a renderer of fixed glyph shapes: every character a solid box of
// its advance x the size, whose coverage (and so the pixel's alpha on a transparent canvas) is the
// character's last byte.
struct TextCanvas {
    TextCanvas(int w, int h, int size)
    {
        // Needed for Rows(): it makes the alpha of a drawn pixel the code of its character, so 'a'
        // is read back as 97.
        glyphs->SetCoverageFromCode(true);
        canvas.Create(w, h, kKey, &renderer);
        canvas.SetFont(size, 400, "\xCB\xCE\xCC\xE5"); // 宋体
        canvas.SetTextColour(kRed, 1.0);
    }
    // One string a row: '_' transparent, the character whose box covers the pixel, '#' for the
    // second byte of a double-width character.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int y = 0; y < canvas.GetCanvasHeight(); ++y) {
            std::string row;
            for (int x = 0; x < canvas.GetCanvasWidth(); ++x) {
                const int a = canvas.GetPixelAlpha(x, y);
                // Codes below 128 are printed as the character itself. The second byte of a
                // double-width character, such as 0xA1 = 161, is above that and becomes '#'. This
                // works only while text is drawn at full alpha on a transparent canvas, because a
                // blend would change the code.
                row += a == 0 ? '_' : a < 128 ? static_cast<char>(a) : '#';
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The order of these members matters: the renderer is built from the glyph source, and the
    // canvas is given the renderer's address. Destruction runs the other way round, so the canvas
    // goes first.
    std::shared_ptr<testsupport::StubGlyphSource> glyphs = std::make_shared<testsupport::StubGlyphSource>();
    TextRenderer renderer{glyphs};
    CanvasObject canvas;
};

TEST(CanvasTextTest, TextIsDrawnInTheCanvassStyleAndTheRenderersOwnStyleComesBack)
{
    TextCanvas text(6, 4, 4);
    TextStyle before;
    before.SetFace("other");
    before.size = 9;
    before.colour = 0x123456;
    // The renderer can serve several users, so a canvas has to borrow it: it draws in its own
    // style and then puts back the one it found.
    text.renderer.SetStyle(&before);
    text.canvas.DrawText(1, 0, "ab");
    // At size 4 a single-byte character is 2 pixels wide and 4 high, so "ab" drawn from x = 1
    // covers columns 1 to 4 in each of the four rows.
    EXPECT_EQ(text.Rows(), (std::vector<std::string>(4, "_aabb_")));
    EXPECT_EQ(PixelAt(text.canvas, 1, 0) & 0xFFFFFFu, 0xFF0000u); // red
    TextStyle after;
    text.renderer.GetStyle(&after);
    EXPECT_EQ(after.Face(), "other");
    EXPECT_EQ(after.size, 9);
    EXPECT_EQ(after.colour, 0x123456u);

    CanvasObject silent; // no renderer: nothing drawn, nothing measured
    silent.Create(4, 4, kKey, nullptr);
    silent.DrawText(0, 0, "ab");
    EXPECT_EQ(Coverage(silent), (std::vector<std::string>(4, "....")));
    EXPECT_EQ(silent.MeasureTextHeight("ab", 4), 0);
}

TEST(CanvasTextTest, CentredTextStartsHalfItsCountedWidthLeftOfTheCentre)
{
    TextCanvas text(40, 20, 12);
    text.canvas.SetSpacing(1, -1);
    // The spacing after the last character counts too: half of 14 is 7, so the text starts at 20 -
    // 7 = 13. That last gap is blank, which leaves 13 visible pixels, 13 to 25.
    text.canvas.DrawTextCentred(20, 10, "AB"); // width 2 x (6 + 1) = 14
    const std::string row = text.Rows()[4];    // the top row: 10 - 12 / 2
    EXPECT_EQ(row.find_first_not_of('_'), 13u);
    EXPECT_EQ(row.substr(13, 13), "AAAAAA_BBBBBB");
    EXPECT_EQ(text.Rows()[3], std::string(40, '_'));
}

TEST(CanvasTextTest, CentredLinesBreakBetweenTheMarginsAndTheLastOneThatFitsEndsInDots)
{
    struct Case {
        std::string name;
        int w, h, size;
        std::string text;
        std::vector<std::string> expected;
    };
    // 啊
    const std::string two = "\xB0\xA1"; // one double-width character
    const std::vector<Case> cases = {
        {"two lines",
         20,
         10,
         4,
         std::string(16, 'a'),
         {"aaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaa",
          "____aaaaaaaaaaaa____", "____aaaaaaaaaaaa____", "____aaaaaaaaaaaa____", "____aaaaaaaaaaaa____",
          "____________________", "____________________"}},
        {"dots",
         20,
         6,
         4,
         std::string(16, 'a'),
         {"aaaaaaaaaaaaaa......", "aaaaaaaaaaaaaa......", "aaaaaaaaaaaaaa......", "aaaaaaaaaaaaaa......",
          "____________________", "____________________"}},
        {"dots after a double-width character",
         10,
         6,
         4,
         two + two + two,
         {"_####...._", "_####...._", "_####...._", "_####...._", "__________", "__________"}},
        {"a tag has no width",
         20,
         8,
         4,
         "<c=255>" + std::string(12, 'a'),
         {"aaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaa",
          "________aaaa________", "________aaaa________", "________aaaa________", "________aaaa________"}},
        {"an unknown tag is text",
         20,
         4,
         4,
         "<zz>aaaa",
         {"__<<zzzz>>aaaaaaaa__", "__<<zzzz>>aaaaaaaa__", "__<<zzzz>>aaaaaaaa__", "__<<zzzz>>aaaaaaaa__"}},
        {"no character fits", 3, 8, 8, "aaa", std::vector<std::string>(8, "___")},
    };
    for (const Case& c : cases) {
        TextCanvas text(c.w, c.h, c.size);
        text.canvas.DrawCentredLines(c.text.c_str(), 0);
        EXPECT_EQ(text.Rows(), c.expected) << c.name;
    }
}

TEST(CanvasTextTest, AFittedTextLongerThanItsBufferLosesWholeCharactersOnly)
{
    // 254 single bytes and a double-width character across the 255th byte: the character goes
    // whole, and the caption is fitted as 254 bytes long.
    // 啊
    const std::string caption = std::string(254, 'a') + "\xB0\xA1" + "tail";
    // The text as a plain cut at 255 bytes would leave it, ending in the first half of the
    // double-width character.
    std::string cutInTwo = caption.substr(0, 255);
    TextStyle halfStyle;
    FitTextInBox(300, 20, cutInTwo, &halfStyle, 1, 1, 2);
    std::string whole = caption.substr(0, 254);
    TextStyle wholeStyle;
    const POINT origin = FitTextInBox(300, 20, whole, &wholeStyle, 1, 1, 2);
    // Guards the test itself: if both lengths gave the same margin, the comparison further down
    // could not tell a correct cut from one through the middle of a character.
    ASSERT_NE(halfStyle.leftMargin, wholeStyle.leftMargin);

    TextCanvas text(300, 20, 10);
    // The fit is written into the canvas's own style, replacing the size 10 it was created with,
    // so the result can be read back through GetTextStyle.
    text.canvas.DrawFittedText(caption.c_str(), 2, 1, 1);
    TextStyle fitted;
    text.canvas.GetTextStyle(&fitted);
    EXPECT_EQ(fitted.leftMargin, wholeStyle.leftMargin);
    EXPECT_EQ(fitted.size, 2);
    const std::string row = text.Rows()[origin.y];
    EXPECT_EQ(row.find_first_not_of('_'), static_cast<std::size_t>(origin.x));
    // At size 2 a character is 1 pixel wide, so 254 of them end at origin.x + 253. A leftover half
    // character or any of "tail" would move this end to the right.
    EXPECT_EQ(row.find_last_not_of('_'), static_cast<std::size_t>(origin.x + 253));
}

TEST(CanvasTextTest, FitHeightToTextSizesTheObjectAndTheBufferToTheMeasuredHeight)
{
    TextCanvas text(10, 10, 4);
    // Width 4 holds two characters of 2 pixels, so four characters make two lines of 4 rows each.
    EXPECT_EQ(text.canvas.MeasureTextHeight("aaaa", 4), 8); // two lines of two characters
    // In contrast to Resample, this changes the object's size together with the buffer, so the
    // canvas is not shown scaled.
    text.canvas.FitHeightToText("aaaa", 4);
    EXPECT_EQ(text.canvas.GetWidth(), 4);
    EXPECT_EQ(text.canvas.GetHeight(), 8);
    EXPECT_EQ(text.canvas.GetCanvasWidth(), 4);
    EXPECT_EQ(text.canvas.GetCanvasHeight(), 8);
}

TEST(CanvasTextTest, ANewCanvasHasItsOwnStyleAndTheModulesRenderer)
{
    CanvasObject canvas;
    canvas.Create(10, 31, kKey, nullptr);
    TextStyle style;
    canvas.GetTextStyle(&style);
    EXPECT_EQ(style.size, 15);
    EXPECT_EQ(style.weight, 400);
    EXPECT_EQ(style.wrap, 1);
    EXPECT_EQ(style.alpha, 255);
    EXPECT_EQ(style.colour, 0u);
    EXPECT_EQ(style.Face(), "");
    canvas.SetSpacing(2, 3);
    // A value of -1 means "leave as it is", so pitch and row spacing can be set one at a time;
    // both must still hold the values from the call before.
    canvas.SetSpacing(-1, -1);
    canvas.SetTextColour(RGB(1, 2, 3), 0.5);
    canvas.GetTextStyle(&style);
    EXPECT_EQ(style.pitch, 2);
    EXPECT_EQ(style.rowspace, 3);
    EXPECT_EQ(style.alpha, 127);
    EXPECT_EQ(canvas.GetTextColour(), RGB(1, 2, 3));

    SceneHarness scene;
    CanvasObject* made = scene.Objects().CreateCanvas(4, 4, kKey, nullptr);
    // With a null renderer the module supplies its own, so such a canvas can draw text, while one
    // created directly with null, as above, has none.
    EXPECT_EQ(made->GetRenderer(), &scene.Objects().GetTextRenderer());
}

} // namespace
