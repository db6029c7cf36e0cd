// BlitImage on hand-made cases: placement, the blending rules at their edges, mattes, clipping of
// source and destination, frames, short pixel blocks and the palette check.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "BlitFixtures.h"
#include "BlitReference.h"
#include "engine/core/EngineLog.h"
#include "engine/render/blit/Blitter.h"
#include "tests/support/TempProgramFolder.h"

namespace blit_test {
namespace {

// Draws small made-up images with BlitImage onto guarded surfaces and compares the pixels with
// values worked out by hand or, for the scaling cases, with ReferenceBlitImage. Tests take their
// parameters from this helper, change the part they are about, such as clip, scene centre or
// angle, and then blit. Draw and scene centre start out equal, so a test that moves only one of
// them also shifts the clip rectangle. A reference picture has to start from a copy of the surface
// taken before the blit, since both blend with what is already there.
BlitParams Unrotated(int centreX, int centreY, int width, int height, int flags = 0)
{
    return Placed(centreX, centreY, width, height, 0.0, flags);
}

// With one colour everywhere the result does not depend on which source pixel was picked, only on
// the blending rule that the flags select.
ImageRecord Solid32(int w, int h, DWORD pixel, std::uint32_t flags)
{
    return MakeImage32(w, h, 1, flags, [pixel](int, int) { return pixel; });
}

// Draws the image unscaled with its top-left on a 1 x 1 surface and answers that pixel.
DWORD DrawOne(const ImageRecord& image, DWORD destination, double alpha, KeyColourWord key = kNoMatte, int flags = 0)
{
    GuardedSurface surface(1, 1, destination);
    PixelSurface s = surface.Surface();
    // The centre half the size (rounded up) right of the origin puts the image's top-left on (0, 0).
    BlitParams p = Unrotated((image.width + 1) / 2, (image.height + 1) / 2, image.width, image.height, flags);
    // Source and draw size are equal, so no scaling takes part in the result.
    BlitImage(&s, &p, image, 0, 0, image.width, image.height, alpha, key);
    EXPECT_TRUE(surface.GuardsIntact());
    return surface.At(0, 0);
}

TEST(BlitImagePlacement, DrawRectangleStartsHalfTheSizeRoundedUpLeftOfTheCentre)
{
    struct Case {
        int width;
        int first;
        int last;
    };
    // The size is halved and rounded up: width 5 starts at 100 - 3 = 97 and ends at 101, width 4
    // starts at 100 - 2 = 98. Width 1 therefore lies left of the centre, at 99.
    const Case cases[] = {{5, 97, 101}, {4, 98, 101}, {1, 99, 99}, {2, 99, 100}};
    for (const Case& c : cases) {
        GuardedSurface surface(110, 1);
        PixelSurface s = surface.Surface();
        const ImageRecord image = Solid32(c.width, 1, Bgra(1, 2, 3, 255), 0);
        BlitParams p = Unrotated(100, 0, c.width, 1);
        // A height of 1 also rounds up to a half of 1, so centre 1 is what puts the row at y = 0.
        // With centre 0 it would fall above the surface.
        p.centreY = p.sceneY = 1;
        BlitImage(&s, &p, image, 0, 0, c.width, 1, 1.0, kNoMatte);
        for (int x = 90; x < 110; ++x) {
            const bool inside = x >= c.first && x <= c.last;
            EXPECT_EQ(surface.At(x, 0), inside ? Bgra(1, 2, 3, 255) : 0u)
                << "width " << c.width << ", x " << x << ": expected " << (inside ? "drawn" : "untouched");
        }
        RECT bounds;
        RotatedBounds(&bounds, &p);
        // Right and bottom of the bounds are exclusive, one past the last pixel drawn: width 5
        // gives 97 to 102.
        EXPECT_EQ(bounds, (RECT{c.first, 0, c.last + 1, 1})) << "width " << c.width;
    }
}

// The mix is source * w + destination * (255 - w), shifted right by 8. The shift loses a little
// even between equal colours, so a weight of 255 has to copy: mixed, 255 would come out as 254.
TEST(BlitImageBlend, WeightsAtTheEndsCopyOrKeepAndBetweenMixByShift)
{
    struct Case {
        const char* what;
        DWORD source;
        DWORD destination;
        double alpha;
        DWORD expected;
    };
    // Half over opaque: blue is 255 * 128 >> 8 = 127, green 255 * 127 >> 8 = 126, and red, 100 on
    // both sides, drops to 25500 >> 8 = 99. With global alpha 0.5, G is 127 and the weight 255 *
    // 127 >> 8 = 126, giving (200 * 126 + 100 * 129) >> 8 = 148. Over a transparent pixel that 126
    // becomes the alpha.
    const Case cases[] = {
        {"opaque over transparent is copied", Bgra(255, 1, 77, 255), Bgra(9, 9, 9, 0), 1.0, Bgra(255, 1, 77, 255)},
        {"opaque over opaque is copied exactly", Bgra(255, 1, 77, 255), Bgra(9, 9, 9, 255), 1.0, Bgra(255, 1, 77, 255)},
        {"alpha 0 leaves the destination", Bgra(255, 1, 77, 0), Bgra(9, 8, 7, 200), 1.0, Bgra(9, 8, 7, 200)},
        {"half over opaque mixes by shift", Bgra(255, 0, 100, 128), Bgra(0, 255, 100, 255), 1.0,
         Bgra(127, 126, 99, 255)},
        {"half over half keeps the larger alpha", Bgra(255, 0, 100, 128), Bgra(0, 255, 100, 200), 1.0,
         Bgra(127, 126, 99, 200)},
        {"translucent over transparent copies colour with its alpha", Bgra(10, 20, 30, 77), Bgra(9, 9, 9, 0), 1.0,
         Bgra(10, 20, 30, 77)},
        {"global 0.5 is G = 127", Bgra(200, 200, 200, 255), Bgra(100, 100, 100, 255), 0.5, Bgra(148, 148, 148, 255)},
        {"global 0.5 over transparent", Bgra(200, 200, 200, 255), Bgra(100, 100, 100, 0), 0.5,
         Bgra(200, 200, 200, 126)},
        {"global alpha above 1 is full", Bgra(255, 1, 77, 255), Bgra(9, 9, 9, 255), 1.5, Bgra(255, 1, 77, 255)},
        {"weight rounding to 0 leaves the destination", Bgra(200, 200, 200, 100), Bgra(1, 2, 3, 0), 0.003,
         Bgra(1, 2, 3, 0)},
    };
    for (const Case& c : cases) {
        const ImageRecord image = Solid32(1, 1, c.source, kImageAlpha);
        EXPECT_EQ(DrawOne(image, c.destination, c.alpha), c.expected)
            << c.what << ": expected 0x" << std::hex << c.expected;
    }
}

TEST(BlitImageBlend, ImagesWithoutAlphaCopyOrMixByGlobalAlpha)
{
    struct Case {
        const char* what;
        std::uint32_t flags;
        DWORD source;
        double alpha;
        DWORD expected;
    };
    // Destination alpha 0 lets the result show whether the alpha byte was kept, copied from the
    // source or set to 255.
    const DWORD dest = Bgra(100, 100, 100, 0);
    // Without kImageAlpha, G itself is the weight: (200 * 127 + 100 * 128) >> 8 = 149, one more
    // than the 148 of an image with alpha. Source alpha 0 means "not drawn" only when the image is
    // keyed; otherwise it is copied like the other bytes.
    const Case cases[] = {
        {"opaque copy takes all four bytes", 0, Bgra(200, 201, 202, 0), 1.0, Bgra(200, 201, 202, 0)},
        {"keyed: alpha-0 pixels are the key", kImageColourKey, Bgra(200, 201, 202, 0), 1.0, dest},
        {"keyed: others are copied", kImageColourKey, Bgra(200, 201, 202, 255), 1.0, Bgra(200, 201, 202, 255)},
        {"global 0.5 mixes with G and sets alpha 255", 0, Bgra(200, 200, 200, 255), 0.5, Bgra(149, 149, 149, 255)},
    };
    for (const Case& c : cases) {
        const ImageRecord image = Solid32(1, 1, c.source, c.flags);
        EXPECT_EQ(DrawOne(image, dest, c.alpha), c.expected) << c.what << ": expected 0x" << std::hex << c.expected;
    }
}

// Combines the image kinds with turned and unturned draws and with the draw flags, because each
// combination may take another way through the blitter and has to honour the zero by itself.
TEST(BlitImageBlend, GlobalAlphaZeroOrBelowDrawsNothingInAnyMode)
{
    const DWORD dest = Bgra(1, 2, 3, 255);
    const std::uint32_t kinds32[] = {0u, kImageAlpha, kImageColourKey, kImageColourKey | kImageAlpha};
    const double angles[] = {0.0, 30.0};
    const int flagSets[] = {0, kBlitSmoothRotation, kBlitInvert, kBlitOnOpaque | kBlitSmoothScaling};
    for (double alpha : {0.0, -1.0}) {
        for (std::uint32_t flags : kinds32) {
            for (double angle : angles) {
                for (int drawFlags : flagSets) {
                    GuardedSurface surface(8, 8, dest);
                    PixelSurface s = surface.Surface();
                    const ImageRecord image = Solid32(4, 4, Bgra(200, 100, 50, 255), flags);
                    // Drawing 4 x 4 source pixels at 6 x 6 asks for scaling as well, so the early
                    // end is tested for scaled draws.
                    BlitParams p = Unrotated(4, 4, 6, 6, drawFlags);
                    p.angle = angle;
                    BlitImage(&s, &p, image, 0, 0, 4, 4, alpha, kNoMatte);
                    for (DWORD px : surface.Pixels()) {
                        ASSERT_EQ(px, dest) << "alpha " << alpha << " flags 0x" << std::hex << flags << " draw flags 0x"
                                            << drawFlags << " angle " << angle;
                    }
                }
            }
        }
    }
}

// The top byte of the key word is the alpha threshold, here 128, and the lower three are the matte
// colour. A pixel that passes is mixed with the matte instead of the destination and stored with
// alpha 255; one that fails leaves the destination as it was.
TEST(BlitImageMatte, ThresholdAndWhiteMatteOfKeyWord0x80FFFFFF)
{
    constexpr KeyColourWord kWhiteAt128 = 0x80FFFFFF;
    const DWORD dest = Bgra(5, 5, 5, 100);
    struct Case {
        const char* what;
        DWORD source;
        DWORD expected;
    };
    // At alpha 129 white gets the weight 126: blue is 255 * 126 >> 8 = 125, green (100 * 129 +
    // 32130) >> 8 = 175 and red (200 * 129 + 32130) >> 8 = 226. For 32-bit images the alpha must
    // exceed the threshold, so 128 itself fails.
    const Case cases[] = {
        {"alpha 128 does not pass", Bgra(0, 100, 200, 128), dest},
        {"alpha 129 is drawn over white", Bgra(0, 100, 200, 129), Bgra(125, 175, 226, 255)},
        {"opaque is the source", Bgra(0, 100, 200, 255), Bgra(0, 100, 200, 255)},
    };
    for (const Case& c : cases) {
        const ImageRecord image = Solid32(1, 1, c.source, kImageAlpha);
        EXPECT_EQ(DrawOne(image, dest, 1.0, kWhiteAt128), c.expected)
            << c.what << ": expected 0x" << std::hex << c.expected;
    }
    // 8-bit with pairs: alpha equal to the threshold passes.
    const ImageRecord eight = MakeImage8(
        1, 1, 1, true, kNoPaletteKey, [](int, int) { return 3; }, [](int, int) { return 128; },
        [](int) { return DWORD(0x0000FF); }); // blue
    // Blue is (255 * 128 + 255 * 127) >> 8 = 254; green and red come from the white matte alone,
    // 255 * 127 >> 8 = 126.
    EXPECT_EQ(DrawOne(eight, dest, 1.0, kWhiteAt128), Bgra(254, 126, 126, 255));
    // A matte colour other than white: blue = byte 2, green = byte 1, red = byte 0 of the word.
    const ImageRecord opaque = Solid32(1, 1, Bgra(0, 0, 0, 128), kImageAlpha);
    // The source is black with alpha 128, so only the matte contributes, at weight 127. Three
    // different matte bytes give 8, 16 and 25, which would reveal a swapped order.
    EXPECT_EQ(DrawOne(opaque, dest, 1.0, 0x00112233u), Bgra(0x11 * 127 >> 8, 0x22 * 127 >> 8, 0x33 * 127 >> 8, 255));
}

// The three destination pixels differ only in alpha, and 254 already counts as not opaque. The
// first one becomes (210 * 128 + 10 * 127) >> 8 = 109.
TEST(BlitImageOnOpaque, OnlyDestinationPixelsOfAlpha255AreDrawnAndKeepTheirAlpha)
{
    GuardedSurface surface(3, 1);
    surface.At(0, 0) = Bgra(10, 10, 10, 255);
    surface.At(1, 0) = Bgra(10, 10, 10, 254);
    surface.At(2, 0) = Bgra(10, 10, 10, 0);
    PixelSurface s = surface.Surface();
    const ImageRecord image = Solid32(3, 1, Bgra(210, 210, 210, 128), kImageAlpha);
    BlitParams p = Unrotated(2, 1, 3, 1, kBlitOnOpaque);
    BlitImage(&s, &p, image, 0, 0, 3, 1, 1.0, kNoMatte);
    EXPECT_EQ(surface.At(0, 0), Bgra(109, 109, 109, 255));
    EXPECT_EQ(surface.At(1, 0), Bgra(10, 10, 10, 254));
    EXPECT_EQ(surface.At(2, 0), Bgra(10, 10, 10, 0));
}

TEST(BlitImageSource, RectanglePastTheImageIsDrawnUpToTheEdgeWithOrWithoutAlpha)
{
    for (std::uint32_t flags : {0u, std::uint32_t{kImageAlpha}, std::uint32_t{kImageColourKey}}) {
        GuardedSurface surface(6, 2);
        PixelSurface s = surface.Surface();
        const ImageRecord image = MakeImage32(4, 2, 1, flags, [](int x, int y) { return Bgra(x, y, 9, 255); });
        BlitParams p = Unrotated(2, 1, 4, 2); // covers x 0..3
        // The source starts at column 2 of 4 and asks for 4 columns, of which two exist. The draw
        // is cut to those two rather than stretched: x 0 and 1 show columns 2 and 3, and the rest
        // stays untouched.
        BlitImage(&s, &p, image, 2, 0, 4, 2, 1.0, kNoMatte);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 6; ++x) {
                const DWORD expected = x < 2 ? Bgra(2 + x, y, 9, 255) : 0u;
                EXPECT_EQ(surface.At(x, y), expected)
                    << "flags 0x" << std::hex << flags << std::dec << " at (" << x << "," << y << ")";
            }
        }
    }
}

TEST(BlitImageSource, NegativeOffsetsStartAtTheImageEdgeAndFramesStackBelowEachOther)
{
    // Three frames of 2 x 2; frame f has green f.
    const ImageRecord image = MakeImage32(2, 2, 3, 0, [](int x, int y) { return Bgra(x, y / 2, y % 2, 255); });
    struct Case {
        int sourceX;
        int sourceY;
        DWORD topLeft;
    };
    // Row 4 is the first row of frame 2, hence green 2. A negative offset is moved up to 0 while
    // the draw still begins at its own top-left, so source x -3 shows column 0 there and source y
    // -1 shows row 0.
    const Case cases[] = {{0, 4, Bgra(0, 2, 0, 255)}, {-3, 2, Bgra(0, 1, 0, 255)}, {1, -1, Bgra(1, 0, 0, 255)}};
    for (const Case& c : cases) {
        GuardedSurface surface(4, 4);
        PixelSurface s = surface.Surface();
        BlitParams p = Unrotated(1, 1, 2, 2);
        BlitImage(&s, &p, image, c.sourceX, c.sourceY, 2, 2, 1.0, kNoMatte);
        EXPECT_EQ(surface.At(0, 0), c.topLeft) << "source (" << c.sourceX << "," << c.sourceY << ")";
    }
}

// The pixel block holds 24 bytes, two rows of three pixels, although the header says four rows.
// The last pixel present must be drawn and the rows after it must keep the fill.
TEST(BlitImageSource, RowsBeyondThePixelBlockAreNeitherReadNorDrawn)
{
    // Four rows promised, two present.
    const ImageRecord image = MakeImage32(
        3, 4, 1, 0, [](int x, int y) { return Bgra(x, y, 1, 255); }, 3 * 2 * 4);
    GuardedSurface surface(3, 4);
    PixelSurface s = surface.Surface();
    BlitParams p = Unrotated(2, 2, 3, 4);
    BlitImage(&s, &p, image, 0, 0, 3, 4, 1.0, kNoMatte);
    EXPECT_EQ(surface.At(2, 1), Bgra(2, 1, 1, 255));
    EXPECT_EQ(surface.At(0, 2), 0u);
    EXPECT_EQ(surface.At(2, 3), 0u);
}

TEST(BlitImageSource, NothingIsDrawnForEmptyRectanglesOrSizes)
{
    const ImageRecord image = Solid32(4, 4, Bgra(1, 1, 1, 255), 0);
    struct Case {
        const char* what;
        int sx, sy, sw, sh, width, height;
    };
    // In the first three cases draw and source size agree, while the last three ask for scaling,
    // so empty and negative sizes are tried both ways.
    const Case cases[] = {
        {"source right of the image", 4, 0, 2, 2, 2, 2},
        {"source below the image", 0, 4, 2, 2, 2, 2},
        {"source width 0", 0, 0, 0, 4, 0, 4},
        {"draw width 0, scaled", 0, 0, 4, 4, 0, 4},
        {"draw height negative", 0, 0, 4, 4, 4, -3},
        {"source height negative", 0, 0, 4, -1, 4, 4},
    };
    for (const Case& c : cases) {
        GuardedSurface surface(8, 8);
        PixelSurface s = surface.Surface();
        BlitParams p = Unrotated(4, 4, c.width, c.height);
        BlitImage(&s, &p, image, c.sx, c.sy, c.sw, c.sh, 1.0, kNoMatte);
        for (DWORD px : surface.Pixels()) {
            ASSERT_EQ(px, 0u) << c.what;
        }
    }
}

// Uses coordinates at the ends of the int range, where sums such as centre plus size or offset
// plus width no longer fit 32 bits. What gets drawn is not compared; the guard words around the
// surface are what must survive.
TEST(BlitImageSource, ExtremeParametersNeitherOverflowNorWriteOutside)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const ImageRecord image = Solid32(3, 3, Bgra(9, 9, 9, 255), kImageAlpha | kImageColourKey);
    struct Case {
        int centre, size, radius;
        RECT clip;
    };
    const Case cases[] = {
        {kMax, kMax, 0, RECT{kMin, kMin, kMax, kMax}},
        {kMin, kMax, kMax, RECT{kMax, kMax, kMin, kMin}},
        {4, kMax, kMax, RECT{kMin, kMin, kMax, kMax}},
        {kMin, 3, kMax, RECT{0, 0, 8, 8}},
    };
    const int flagSets[] = {0, kBlitClip, kBlitClip | kBlitSmoothScaling | kBlitSmoothRotation, kBlitInvert};
    for (const Case& c : cases) {
        // The angle 1e300 is a finite double far beyond the int range, so it must not be converted
        // to an integer before it is reduced.
        for (double angle : {0.0, 0.5, 30.0, 1e300}) {
            for (int flags : flagSets) {
                GuardedSurface surface(8, 8);
                PixelSurface s = surface.Surface();
                BlitParams p = Unrotated(c.centre, c.centre, c.size, c.size, flags);
                p.sceneX = p.sceneY = c.centre < 0 ? kMax : kMin; // the largest shift of the clip
                p.radius = c.radius;
                p.clip = c.clip;
                p.angle = angle;
                // The first call takes the source rectangle to its limits; the second has a plain
                // 3 x 3 source but stretches it to the huge draw size in most cases, with a matte
                // and half alpha added.
                BlitImage(&s, &p, image, kMin, kMin, kMax, kMax, 1.0, kNoMatte);
                BlitImage(&s, &p, image, 0, 0, 3, 3, 0.5, 0x10203040u);
                ASSERT_TRUE(surface.GuardsIntact())
                    << "centre " << c.centre << " size " << c.size << " angle " << angle;
            }
        }
    }
}

// The clip is given in scene coordinates and shifted by the draw centre minus the scene centre,
// here 20 - 120 = -100. RECT{110, 112, 125, 140} becomes 10, 12, 25, 40 on the surface.
TEST(BlitImageClip, ClipRectangleIsMovedFromWorldToDestinationPixels)
{
    const ImageRecord image = Solid32(20, 20, Bgra(7, 7, 7, 255), 0);
    GuardedSurface surface(40, 40);
    PixelSurface s = surface.Surface();
    BlitParams p = Unrotated(20, 20, 20, 20, kBlitClip); // covers 10..29
    p.sceneX = 120;                                      // the world is 100 pixels right of the destination
    p.sceneY = 120;
    p.clip = RECT{110, 112, 125, 140};
    BlitImage(&s, &p, image, 0, 0, 20, 20, 1.0, kNoMatte);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The draw covers 10 to 29 both ways. The clip ends it on the right at 25 and on top
            // at 12, while at the bottom the picture itself ends before the clip does.
            const bool inside = x >= 10 && x < 25 && y >= 12 && y < 30;
            ASSERT_EQ(surface.At(x, y), inside ? Bgra(7, 7, 7, 255) : 0u) << "(" << x << "," << y << ")";
        }
    }
    // An empty clip draws nothing.
    GuardedSurface empty(40, 40);
    s = empty.Surface();
    // Shifted, this lies at x = 15, inside the picture, so only its zero width keeps the draw
    // away.
    p.clip = RECT{115, 115, 115, 140};
    BlitImage(&s, &p, image, 0, 0, 20, 20, 1.0, kNoMatte);
    for (DWORD px : empty.Pixels()) {
        ASSERT_EQ(px, 0u);
    }
}

TEST(BlitImageIndexed, PaletteColoursKeyIndexAndMissingPalette)
{
    // Index x on a 4 x 1 image, key index 2; palette entry i is red i * 10, green 1, blue 2.
    auto make = [] {
        // The key is index 2. Without pair alpha the alpha function is not called, and the 255 in
        // the results comes from the blitter.
        return MakeImage8(
            4, 1, 1, false, 2, [](int x, int) { return x; }, [](int, int) { return 255; },
            [](int i) { return DWORD(i * 10) << 16 | 0x0102; });
    };
    const ImageRecord image = make();
    GuardedSurface surface(4, 1, Bgra(50, 50, 50, 0));
    PixelSurface s = surface.Surface();
    BlitParams p = Unrotated(2, 1, 4, 1);
    BlitImage(&s, &p, image, 0, 0, 4, 1, 1.0, kNoMatte);
    // Palette entries are stored as red, green, blue and must come out as blue, green, red with
    // alpha 255: index 3 has red 30 and gives Bgra(2, 1, 30, 255).
    EXPECT_EQ(surface.At(0, 0), Bgra(2, 1, 0, 255));
    EXPECT_EQ(surface.At(1, 0), Bgra(2, 1, 10, 255));
    EXPECT_EQ(surface.At(2, 0), Bgra(50, 50, 50, 0)) << "the key index is not drawn";
    EXPECT_EQ(surface.At(3, 0), Bgra(2, 1, 30, 255));

    ImageRecord withoutPalette = make();
    // Only the palette goes; the palette count stays 256 and the flags still promise colours, so
    // the blitter has to look at the palette itself.
    withoutPalette.palette.reset();
    GuardedSurface untouched(4, 1, Bgra(50, 50, 50, 0));
    s = untouched.Surface();
    // The folder must be in place before the blit, because the message is looked for in its daily
    // log afterwards.
    TempProgramFolder folder;
    BlitImage(&s, &p, withoutPalette, 0, 0, 4, 1, 1.0, kNoMatte);
    for (DWORD px : untouched.Pixels()) {
        EXPECT_EQ(px, Bgra(50, 50, 50, 0));
    }
    const std::string log = folder.ReadLog(DailyLogFileName());
    // A search instead of a full comparison lets the log hold other text around the message.
    EXPECT_NE(log.find("      256color pic without rgbquad!\r\n"), std::string::npos) << "daily log: " << log;
}

TEST(BlitImageScaling, LargeSourceOffsetsDoNotOverflowTheFixedPointPositions)
{
    // 40000 columns: x * 65536 no longer fits 32 bits past column 32767.
    const ImageRecord image =
        MakeImage32(40000, 3, 1, kImageAlpha, [](int x, int y) { return Bgra(x & 255, (x >> 8) & 255, y * 50, 255); });
    for (int flags : {0, int{kBlitSmoothScaling}}) {
        GuardedSurface surface(12, 6, Bgra(0, 0, 0, 255));
        PixelSurface s = surface.Surface();
        // The draw doubles 6 x 3 source pixels to 12 x 6 and covers the surface exactly, starting
        // at (0, 0).
        BlitParams p = Unrotated(6, 3, 12, 6, flags);
        std::vector<DWORD> expected = surface.Pixels();
        ReferenceBlitImage(expected, 12, 6, p, image, 39000, 0, 6, 3, 1.0, kNoMatte);
        BlitImage(&s, &p, image, 39000, 0, 6, 3, 1.0, kNoMatte);
        // This pixel is worked out without the reference, so an overflow common to both would
        // still show. Column 39000 is 152 * 256 + 88, which gives blue 88 and green 152, and row 0
        // has red 0. In 16.16 fixed point the column is 2555904000, beyond a signed 32-bit int.
        EXPECT_EQ(surface.At(0, 0), image.pixels[39000 * 4] | DWORD(39000 >> 8 & 255) << 8 | 0xFF000000u);
        EXPECT_EQ(surface.Pixels(), expected) << "flags 0x" << std::hex << flags;
    }
}

TEST(BlitImageScaling, ScaledDrawPartlyOutsideTheSurfaceMatchesTheWholeScaledPicture)
{
    // Only the visible part of a scaled picture is made; it must equal the same part of the whole.
    const ImageRecord image = MakeImage32(
        7, 5, 1, kImageAlpha, [](int x, int y) { return Bgra(x * 30, y * 50, (x * y) & 255, 100 + x * 20); });
    for (int flags : {0, int{kBlitSmoothScaling}}) {
        // With width 30 the left edge lies 15 pixels before the centre, at -24, -15, -10 and 5.
        // The picture is thus cut on the left, on both sides or on the right, and its top, at 4 -
        // 9 = -5, is cut each time.
        for (int centreX : {-9, 0, 5, 20}) {
            GuardedSurface surface(16, 12, Bgra(9, 9, 9, 255));
            PixelSurface s = surface.Surface();
            BlitParams p = Unrotated(centreX, 4, 30, 17, flags);
            std::vector<DWORD> expected = surface.Pixels();
            ReferenceBlitImage(expected, 16, 12, p, image, 0, 0, 7, 5, 1.0, kNoMatte);
            BlitImage(&s, &p, image, 0, 0, 7, 5, 1.0, kNoMatte);
            EXPECT_EQ(surface.Pixels(), expected)
                << "flags 0x" << std::hex << flags << std::dec << " centre x " << centreX;
        }
    }
}

TEST(BlitImageScaling, HugeDrawSizesScaleOnlyTheVisiblePartOrDrawNothingWhenRotated)
{
    const ImageRecord image =
        MakeImage32(4, 4, 1, kImageAlpha, [](int x, int y) { return Bgra(x * 60, y * 60, 9, 255); });
    for (int flags : {0, int{kBlitSmoothScaling}}) {
        GuardedSurface surface(16, 16, Bgra(1, 1, 1, 255));
        PixelSurface s = surface.Surface();
        // At four bytes a pixel the whole scaled picture would take 8 * 10^12 bytes, so only the
        // visible 16 x 16 part can be made. The middle of the source, between columns 1 and 2 and
        // between rows 1 and 2, falls at (8, 8), so different source pixels are in view.
        BlitParams p = Unrotated(8, 8, 2'000'000, 1'000'000, flags);
        std::vector<DWORD> expected = surface.Pixels();
        ReferenceBlitImage(expected, 16, 16, p, image, 0, 0, 4, 4, 1.0, kNoMatte);
        BlitImage(&s, &p, image, 0, 0, 4, 4, 1.0, kNoMatte);
        EXPECT_EQ(surface.Pixels(), expected) << "flags 0x" << std::hex << flags;
        EXPECT_TRUE(surface.GuardsIntact());
    }
    // Rotated, the whole scaled picture would be needed: far beyond any image, so nothing is drawn.
    GuardedSurface surface(16, 16, Bgra(1, 1, 1, 255));
    PixelSurface s = surface.Surface();
    BlitParams p = Unrotated(8, 8, 2'000'000, 1'000'000);
    // Apart from the angle the draw is the first of those above, so the turning alone makes the
    // difference between drawing and leaving the surface alone.
    p.angle = 30.0;
    BlitImage(&s, &p, image, 0, 0, 4, 4, 1.0, kNoMatte);
    for (DWORD px : surface.Pixels()) {
        ASSERT_EQ(px, Bgra(1, 1, 1, 255));
    }
    EXPECT_TRUE(surface.GuardsIntact());
}

} // namespace
} // namespace blit_test
