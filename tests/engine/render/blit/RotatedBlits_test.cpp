// Rotated drawing and the invert mode on hand-made cases: the exact angles, the nearest mapping of a
// quarter turn, smooth blending over transparent and opaque pixels, key-index samples, inversion.
#include <gtest/gtest.h>

#include "BlitFixtures.h"
#include "engine/render/blit/Blitter.h"
#include "engine/render/blit/RotatedBlits.h"

namespace blit_test {
namespace {

TEST(RotatedBlits, CoefficientsAreExactOnlyForTheFourRightAngles)
{
    struct Case {
        double angle;
        std::int64_t factor;
        std::int64_t c;
        std::int64_t s;
    };
    // The scaled values are cut toward zero, not rounded: at 0.5 degrees the sine is 8.94 and
    // gives 8, and -90 gives -1023 where rounding down would give -1024. Only 0, 90, 180 and 270
    // reach the full factor. The equivalent angles 360 and -90 fall one short, so angles must not
    // be normalised before this step.
    const Case cases[] = {
        {0.0, 1024, 1024, 0},    {90.0, 1024, 0, 1024},   {180.0, 1024, -1024, 0},
        {270.0, 1024, 0, -1024}, {360.0, 1024, 1023, 0},  {-90.0, 1024, 0, -1023},
        {0.5, 1024, 1023, 8},    {90.0, 65536, 0, 65536}, {30.0, 65536, 56755, 32767},
    };
    for (const Case& c : cases) {
        const RotationCoefficients r = ComputeRotation(c.angle, c.factor);
        EXPECT_EQ(r.c, c.c) << "cos of " << c.angle << " at " << c.factor;
        EXPECT_EQ(r.s, c.s) << "sin of " << c.angle << " at " << c.factor;
    }
}

TEST(RotatedBlits, RadiusAndBoxComeFromTheDrawSize)
{
    struct Case {
        int width;
        int height;
        int radius;
    };
    // The radius is half the diagonal with the fraction dropped: 71 x 96 has a diagonal of 119.4
    // and gives 59. A size of zero or less in either direction gives 0, even when the other side
    // is 10.
    const Case cases[] = {{4, 2, 2}, {71, 96, 59}, {1, 1, 0}, {0, 10, 0}, {10, -1, 0}, {2, 2, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(RotationRadius(c.width, c.height), c.radius) << c.width << "x" << c.height;
    }
    BlitParams p = Placed(50, 40, 71, 96, 30.0);
    RECT box;
    // The call writes to both arguments: it fills the box and may also store the radius in the
    // parameters.
    RotatedBounds(&box, &p);
    EXPECT_EQ(p.radius, 59) << "the radius is stored when below 1";
    EXPECT_EQ(box, (RECT{50 - 59, 40 - 59, 50 + 59, 40 + 59}));
    p.radius = 7; // a radius set by the caller stays
    RotatedBounds(&box, &p);
    // The box is the centre plus and minus the stored radius, 50 - 7 = 43 and 40 - 7 = 33. The
    // draw size of 71 x 96 no longer plays a part.
    EXPECT_EQ(box, (RECT{43, 33, 57, 47}));
}

TEST(RotatedBlits, QuarterTurnMapsBoxPixelsAsTheNearestRuleSays)
{
    // 4 x 2 source at 90 degrees: R = 2, box 4 x 4 at (10, 10); hw = 2, hh = 1.
    const ImageRecord image = MakeImage32(4, 2, 1, 0, [](int x, int y) { return Bgra(40 * x, 10 + 40 * y, 7, 255); });
    GuardedSurface surface(20, 20);
    PixelSurface s = surface.Surface();
    BlitParams p = Placed(12, 12, 4, 2, 90.0);
    BlitImage(&s, &p, image, 0, 0, 4, 2, 1.0, kNoMatte);
    // The expectations here follow source x = 2 - (box y - 2) and source y = 1 + (box x - 2). Box
    // (2, 1) therefore reads x = 3, y = 1, and box (3, 2) asks for row 2 of a source that has only
    // rows 0 and 1.
    EXPECT_EQ(surface.At(10 + 2, 10 + 1), Bgra(120, 50, 7, 255)) << "box (2, 1) shows source (3, 1)";
    EXPECT_EQ(surface.At(10 + 3, 10 + 2), 0u) << "box (3, 2) maps below the last source row";
    EXPECT_EQ(surface.At(10 + 1, 10 + 1), Bgra(120, 10, 7, 255)) << "box (1, 1) shows source (3, 0)";
    EXPECT_EQ(surface.At(10 + 1, 10 + 2), Bgra(80, 10, 7, 255)) << "box (1, 2) shows source (2, 0)";
    // The 4-pixel box holds three of the four turned columns: source column 0 would be box row 4.
    int drawn = 0;
    for (DWORD px : surface.Pixels()) {
        drawn += px != 0;
    }
    // Box row 0 would need source column 4, which does not exist, so rows 1 to 3 and columns 1 and
    // 2 are drawn, giving 3 * 2 = 6 pixels.
    EXPECT_EQ(drawn, 6);
}

TEST(RotatedBlits, SmallAnglesRotateImagesWithAlphaOnly)
{
    const auto pixel = [](int x, int y) { return Bgra(20 * x, 20 * y, 100, 255); };
    for (std::uint32_t flags : {0u, std::uint32_t{kImageAlpha}}) {
        const ImageRecord image = MakeImage32(9, 7, 1, flags, pixel);
        GuardedSurface flat(30, 30);
        GuardedSurface turned(30, 30);
        PixelSurface a = flat.Surface();
        PixelSurface b = turned.Surface();
        // The blitter stores the radius in the parameters it is given, so each draw gets its own
        // set.
        BlitParams atZero = Placed(15, 15, 9, 7, 0.0);
        BlitParams atHalf = Placed(15, 15, 9, 7, 0.5);
        BlitImage(&a, &atZero, image, 0, 0, 9, 7, 1.0, kNoMatte);
        BlitImage(&b, &atHalf, image, 0, 0, 9, 7, 1.0, kNoMatte);
        // Half the diagonal of 9 x 7 is 5.7, cut to 5. It is stored for both images, also for the
        // one that ends up drawn without rotation.
        EXPECT_EQ(atHalf.radius, 5);
        if (flags == 0) {
            EXPECT_EQ(turned.Pixels(), flat.Pixels()) << "without alpha, half a degree draws unrotated in place";
        } else {
            EXPECT_NE(turned.Pixels(), flat.Pixels()) << "with alpha, half a degree goes through rotation";
        }
    }
}

TEST(RotatedBlits, FullTurnIsSlightlyLargerThanNoTurn)
{
    // At 360 degrees the cosine is 1023/1024: far from the centre a box pixel maps one source pixel
    // nearer the centre than at 0 degrees.
    const ImageRecord image = MakeImage32(200, 1, 1, kImageAlpha, [](int x, int) { return Bgra(x, 0, 0, 255); });
    GuardedSurface surface(300, 300);
    PixelSurface s = surface.Surface();
    BlitParams p = Placed(150, 150, 200, 1, 360.0);
    BlitImage(&s, &p, image, 0, 0, 200, 1, 1.0, kNoMatte);
    // R = 100, box at (50, 50). At 0 degrees box row 99 shows the row and column i source i; at 360
    // the row lands one higher and column 199 shows 198.
    EXPECT_EQ(surface.At(50 + 199, 50 + 98), Bgra(198, 0, 0, 255));
    // Column 100 lies at the centre, where the offset is 0 and the factor 1023/1024 changes
    // nothing. At column 199 the offset 99 shrinks to 98.9, is cut to 98 and gives source 198.
    EXPECT_EQ(surface.At(50 + 100, 50 + 98), Bgra(100, 0, 0, 255));
    EXPECT_EQ(surface.At(50 + 100, 50 + 99), 0u);
    GuardedSurface flat(300, 300);
    s = flat.Surface();
    // The parameters are built again because the first draw changed the angle's companion field,
    // the stored radius.
    p = Placed(150, 150, 200, 1, 0.0);
    BlitImage(&s, &p, image, 0, 0, 200, 1, 1.0, kNoMatte);
    EXPECT_EQ(flat.At(50 + 199, 50 + 99), Bgra(199, 0, 0, 255));
}

TEST(RotatedBlits, SmoothRotationCopiesOverTransparentAndMixesOverOpaque)
{
    constexpr DWORD colour = Bgra(200, 100, 40, 200);
    // A single colour makes interpolation between neighbours return that same colour, so the test
    // sees the blending rule alone.
    const ImageRecord image = MakeImage32(12, 10, 1, kImageAlpha, [](int, int) { return colour; });
    struct Case {
        const char* what;
        DWORD destination;
        DWORD expected;
    };
    // Over black the mix is colour times alpha over 255, with the fraction cut: 200 * 200 / 255 =
    // 156.9 gives 156, 100 gives 78 and 40 gives 31. The result alpha is the larger of the two, so
    // 200 wins over 100 and 255 stays 255.
    const Case cases[] = {
        {"transparent: colour and alpha of the sample", Bgra(1, 2, 3, 0), colour},
        {"opaque: mixed, alpha 255", Bgra(0, 0, 0, 255), Bgra(156, 78, 31, 255)},
        {"translucent: mixed, the larger alpha", Bgra(0, 0, 0, 100), Bgra(156, 78, 31, 200)},
    };
    for (const Case& c : cases) {
        GuardedSurface surface(30, 30, c.destination);
        PixelSurface s = surface.Surface();
        BlitParams p = Placed(15, 15, 12, 10, 30.0, kBlitSmoothRotation);
        BlitImage(&s, &p, image, 0, 0, 12, 10, 1.0, kNoMatte);
        int drawn = 0;
        for (DWORD px : surface.Pixels()) {
            // The expected value differs from the destination in each case, so a pixel that was
            // drawn cannot be mistaken for an untouched one. Pixels at the rim are held to the
            // same value, so no half-faded edge is allowed.
            if (px != c.destination) {
                ++drawn;
                ASSERT_EQ(px, c.expected) << c.what;
            }
        }
        // The source has 120 pixels. The lower limit leaves room for those lost at the rim and
        // still catches a draw that skips most of the image.
        EXPECT_GT(drawn, 100) << c.what;
    }
}

TEST(RotatedBlits, SmoothIndexedKeyPixelsCountAsTransparentAndLeaveTheDestination)
{
    for (bool pairs : {false, true}) {
        // All key index but one opaque column.
        const ImageRecord image = MakeImage8(
            8, 8, 1, pairs, 5, [](int x, int) { return x == 4 ? 1 : 5; }, [](int, int) { return 255; },
            [](int i) { return i == 1 ? DWORD(0xFF0000) : DWORD(0x00FF00); });
        const DWORD dest = Bgra(60, 70, 80, 255);
        GuardedSurface surface(24, 24, dest);
        PixelSurface s = surface.Surface();
        BlitParams p = Placed(12, 12, 8, 8, 30.0, kBlitSmoothRotation);
        BlitImage(&s, &p, image, 0, 0, 8, 8, 1.0, kNoMatte);
        int drawn = 0;
        for (DWORD px : surface.Pixels()) {
            if (px != dest) {
                ++drawn;
                EXPECT_EQ(px >> 24, 255u);
            }
        }
        EXPECT_GT(drawn, 4) << (pairs ? "pairs" : "indices");
        // One column of 8 pixels, widened by smoothing, stays well under 40, while drawing the key
        // pixels too would cover most of the 64-pixel square.
        EXPECT_LT(drawn, 40) << "key pixels (alpha 0) must leave the destination as it was";
    }
}

TEST(RotatedBlits, InvertTwiceRestoresTheDestinationAtAnyAngle)
{
    // Both images have holes, here from the colour key and in the 8-bit image from key index 3 and
    // a row with alpha 0, so the inverted area is not a plain rectangle.
    const ImageRecord image32 = MakeImage32(9, 6, 1, kImageColourKey, [](int x, int y) {
        return (x + y) % 3 == 0 ? Bgra(0, 0, 0, 0) : Bgra(1, 1, 1, 255);
    });
    const ImageRecord image8 = MakeImage8(
        9, 6, 1, true, 3, [](int x, int) { return x % 4; }, [](int, int y) { return y == 2 ? 0 : 255; },
        [](int) { return DWORD(0x808080); });
    for (const ImageRecord* image : {&image32, &image8}) {
        for (double angle : {0.0, 30.0, 90.0}) {
            GuardedSurface surface(20, 20);
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x) {
                    // Alpha must be 255 everywhere, because inverting sets it to 255 and a second
                    // pass could not bring back another value.
                    surface.At(x, y) = Bgra(x * 10, y * 10, 77, 255);
                }
            }
            const std::vector<DWORD> before = surface.Pixels();
            PixelSurface s = surface.Surface();
            BlitParams p = Placed(10, 10, 9, 6, angle, kBlitInvert | kBlitSmoothRotation);
            // An alpha of 0.01 would make a normal draw almost invisible. The full inversion
            // expected below shows that invert mode does not scale with it.
            BlitImage(&s, &p, *image, 0, 0, 9, 6, 0.01, kNoMatte);
            const std::vector<DWORD> once = surface.Pixels();
            int inverted = 0;
            for (std::size_t i = 0; i < once.size(); ++i) {
                if (once[i] != before[i]) {
                    ++inverted;
                    // Colour bits are flipped and alpha is forced to 255: blue 10 becomes 245 and
                    // red 77 becomes 178. This holds exactly despite the smooth flag, since a
                    // mixed value could not be undone by a second pass.
                    ASSERT_EQ(once[i], (~before[i] & 0xFFFFFFu) | 0xFF000000u);
                }
            }
            EXPECT_GT(inverted, 10) << "angle " << angle;
            BlitImage(&s, &p, *image, 0, 0, 9, 6, 0.01, kNoMatte);
            EXPECT_EQ(surface.Pixels(), before) << "angle " << angle;
        }
    }
}

TEST(RotatedBlits, InvertAtAngleZeroCoversExactlyTheDrawRectangle)
{
    // 6 x 4: R = 3, the box (7, 7)-(13, 13) holds the draw rectangle (7, 8)-(13, 12).
    const ImageRecord image = MakeImage32(6, 4, 1, kImageColourKey, [](int, int) { return Bgra(1, 1, 1, 255); });
    GuardedSurface surface(20, 20);
    PixelSurface s = surface.Surface();
    BlitParams p = Placed(10, 10, 6, 4, 0.0, kBlitInvert);
    BlitImage(&s, &p, image, 0, 0, 6, 4, 1.0, kNoMatte);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 7 && x < 13 && y >= 8 && y < 12;
            // The surface starts at 0, whose inverse with alpha 255 is all ones. Rows 7 and 12 are
            // inside the box but outside the draw rectangle and must stay 0.
            ASSERT_EQ(surface.At(x, y), inside ? 0xFFFFFFFFu : 0u) << "(" << x << "," << y << ")";
        }
    }
}

} // namespace
} // namespace blit_test
