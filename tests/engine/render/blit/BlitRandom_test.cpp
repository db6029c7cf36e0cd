// The fast blitter against the per-pixel reference on seeded random draws: every image kind, source
// rectangles reaching past the image, scales, angles, clips, alphas, mattes and short pixel blocks;
// each draw is made again into a few areas of the surface, as a frame draws into its dirty pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BlitFixtures.h"
#include "BlitReference.h"
#include "engine/render/blit/Blitter.h"
#include "platform/Rect.h"

namespace blit_test {
namespace {

class RandomDraw {
public:
    explicit RandomDraw(std::uint32_t seed) : rng_(seed) {}

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Int(0, 99) < percent; }

    // Alpha bytes mostly at the ends, where the special cases are.
    int AlphaByte()
    {
        const int pick = Int(0, 9);
        return pick < 3 ? 0 : pick < 6 ? 255 : Int(0, 255);
    }
    DWORD Pixel() { return Bgra(Int(0, 255), Int(0, 255), Int(0, 255), AlphaByte()); }

    double Angle()
    {
        static const double kSpecial[] = {0.0, 90.0, 180.0, 270.0, 360.0, -90.0, 0.5, -0.5, 30.0, 45.0};
        const int pick = Int(0, 9);
        if (pick < 3) {
            return 0.0;
        }
        if (pick < 6) {
            return kSpecial[Int(0, 9)];
        }
        return std::uniform_real_distribution<double>(-400.0, 400.0)(rng_);
    }

    double GlobalAlpha()
    {
        static const double kAlphas[] = {1.0, 1.0, 1.0, 0.5, 0.0, -0.25, 1.5, 0.999, 0.002, 0.3};
        const int pick = Int(0, 11);
        return pick < 10 ? kAlphas[pick] : std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
    }

    KeyColourWord KeyWord()
    {
        if (Chance(65)) {
            return kNoMatte;
        }
        return (DWORD(Int(0, 255)) << 24) | DWORD(Int(0, 0xFFFFFF));
    }

    std::mt19937& Engine() { return rng_; }

private:
    std::mt19937 rng_;
};

ImageRecord RandomImage(RandomDraw& r, int kind)
{
    const int w = r.Int(1, 20);
    const int h = r.Int(1, 16);
    const int frames = r.Int(1, 3);
    const int bpp = kind == 2 ? 1 : kind == 3 ? 2 : 4;
    std::int64_t dataSize = -1;
    if (r.Chance(10)) {
        dataSize = std::int64_t(w) * bpp * r.Int(0, h * frames); // a block shorter than the frames say
    }
    std::vector<DWORD> colours(std::size_t(w) * h * frames);
    for (DWORD& c : colours) {
        c = r.Pixel();
    }
    if (kind <= 1) {
        std::uint32_t flags = kind == 0 ? kImageAlpha : 0u;
        if (r.Chance(50)) {
            flags |= kImageColourKey;
        }
        return MakeImage32(
            w, h, frames, flags, [&](int x, int y) { return colours[std::size_t(y) * w + x]; }, dataSize);
    }
    const std::uint32_t key = r.Chance(60) ? std::uint32_t(r.Int(0, 7)) : kNoPaletteKey;
    std::vector<int> indices(colours.size());
    for (int& i : indices) {
        i = r.Chance(80) ? r.Int(0, 7) : r.Int(0, 255);
    }
    std::vector<DWORD> palette(256);
    for (DWORD& p : palette) {
        p = DWORD(r.Int(0, 0xFFFFFF));
    }
    return MakeImage8(
        w, h, frames, kind == 3, key, [&](int x, int y) { return indices[std::size_t(y) * w + x]; },
        [&](int x, int y) { return int(colours[std::size_t(y) * w + x] >> 24); },
        [&](int i) { return palette[std::size_t(i)]; }, dataSize);
}

std::string Describe(const BlitParams& p, const ImageRecord& im, int sx, int sy, int sw, int sh, double alpha,
                     KeyColourWord key)
{
    std::ostringstream o;
    o << "image " << im.width << "x" << im.height << "x" << im.frameCount << " flags 0x" << std::hex << im.flags
      << std::dec << " key " << im.colourKey << " data " << im.dataSize << "; source (" << sx << "," << sy << "," << sw
      << "," << sh << "); params angle " << p.angle << " centre (" << p.centreX << "," << p.centreY << ") scene ("
      << p.sceneX << "," << p.sceneY << ") size " << p.width << "x" << p.height << " radius " << p.radius << " flags 0x"
      << std::hex << p.flags << std::dec << " clip (" << p.clip.left << "," << p.clip.top << "," << p.clip.right << ","
      << p.clip.bottom << "); alpha " << alpha << " key word 0x" << std::hex << key;
    return o.str();
}

// Areas that do not overlap, over the surface and a little past its edges: in each quarter of a
// random split of the plane, maybe one rectangle inside that quarter.
std::vector<RECT> RandomAreas(RandomDraw& r, int width, int height)
{
    const int splitX = r.Int(-2, width + 2);
    const int splitY = r.Int(-2, height + 2);
    const RECT quarters[] = {{-6, -6, splitX, splitY},
                             {splitX, -6, width + 6, splitY},
                             {-6, splitY, splitX, height + 6},
                             {splitX, splitY, width + 6, height + 6}};
    std::vector<RECT> areas;
    for (const RECT& q : quarters) {
        if (q.right <= q.left || q.bottom <= q.top || !r.Chance(70)) {
            continue;
        }
        const int left = r.Int(q.left, q.right - 1);
        const int top = r.Int(q.top, q.bottom - 1);
        areas.push_back(RECT{left, top, r.Int(left + 1, q.right), r.Int(top + 1, q.bottom)});
    }
    return areas;
}

// Draws into the areas over the start picture: inside an area each pixel must be the whole draw's,
// outside every area the start's.
void ExpectDrawnIntoAreas(const std::vector<RECT>& areas, int width, int height, const std::vector<DWORD>& start,
                          const std::vector<DWORD>& whole, const BlitParams& p, const ImageRecord& image, int sx,
                          int sy, int sw, int sh, double alpha, KeyColourWord key, const std::string& what)
{
    GuardedSurface surface(width, height);
    surface.SetPixels(start);
    PixelSurface s = surface.Surface();
    BlitParams params = p;
    BlitImageInto(areas, &s, &params, image, sx, sy, sw, sh, alpha, key);
    ASSERT_TRUE(surface.GuardsIntact()) << "wrote outside the surface into areas; " << what;
    const std::vector<DWORD> got = surface.Pixels();
    for (std::size_t i = 0; i < got.size(); ++i) {
        const POINT at{LONG(i % std::size_t(width)), LONG(i / std::size_t(width))};
        const bool inside = std::any_of(areas.begin(), areas.end(), [&](const RECT& a) { return PtInRect(a, at); });
        ASSERT_EQ(got[i], inside ? whole[i] : start[i])
            << "pixel (" << at.x << "," << at.y << ") " << (inside ? "inside" : "outside") << " the " << areas.size()
            << " areas; " << what;
    }
}

TEST(BlitImageRandom, MatchesThePerPixelReferenceForEveryImageKind)
{
    constexpr int kDestW = 40;
    constexpr int kDestH = 36;
    static const char* const kKinds[] = {"32-bit with alpha", "32-bit without alpha", "8-bit", "8-bit with alpha"};
    for (int kind = 0; kind < 4; ++kind) {
        RandomDraw r(0x5EED0000u + kind);
        for (int round = 0; round < 1500; ++round) {
            const ImageRecord image = RandomImage(r, kind);
            const int stackedH = image.height * image.frameCount;
            const int sx = r.Chance(10) ? r.Int(-4, -1) : r.Int(0, image.width - 1);
            const int sy = r.Chance(10) ? r.Int(-4, -1) : r.Int(0, stackedH - 1);
            const int sw = r.Chance(20) ? r.Int(1, image.width + 4) : image.width - std::max(sx, 0);
            const int sh = r.Chance(20) ? r.Int(1, stackedH + 4) : image.height;

            BlitParams p;
            p.angle = r.Angle();
            p.centreX = r.Int(-8, kDestW + 8);
            p.centreY = r.Int(-8, kDestH + 8);
            p.sceneX = r.Chance(80) ? p.centreX : p.centreX + r.Int(-5, 5);
            p.sceneY = r.Chance(80) ? p.centreY : p.centreY + r.Int(-5, 5);
            const bool scaled = r.Chance(45);
            p.width = scaled ? r.Int(0, 44) : sw;
            p.height = scaled ? r.Int(0, 40) : sh;
            p.radius = r.Chance(70) ? 0 : r.Int(1, 30);
            static const int kFlagBits[] = {0x2, 0x8, 0x20, 0x800, 0x4000};
            for (int bit : kFlagBits) {
                if (r.Chance(35)) {
                    p.flags |= bit;
                }
            }
            p.clip = RECT{r.Int(-5, 30), r.Int(-5, 30), r.Int(0, 50), r.Int(0, 45)};
            const double alpha = r.GlobalAlpha();
            const KeyColourWord key = r.KeyWord();

            GuardedSurface surface(kDestW, kDestH);
            std::vector<DWORD> start(std::size_t(kDestW) * kDestH);
            for (DWORD& d : start) {
                d = r.Pixel();
            }
            surface.SetPixels(start);
            std::vector<DWORD> expected = start;
            int expectedRadius = 0;
            ReferenceBlitImage(expected, kDestW, kDestH, p, image, sx, sy, sw, sh, alpha, key, &expectedRadius);

            const std::string what = Describe(p, image, sx, sy, sw, sh, alpha, key);
            PixelSurface s = surface.Surface();
            BlitParams fast = p;
            BlitImage(&s, &fast, image, sx, sy, sw, sh, alpha, key);

            ASSERT_TRUE(surface.GuardsIntact())
                << kKinds[kind] << " round " << round << ": wrote outside the surface; " << what;
            ASSERT_EQ(fast.radius, expectedRadius) << kKinds[kind] << " round " << round << "; " << what;
            const std::vector<DWORD> got = surface.Pixels();
            for (std::size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i], expected[i]) << kKinds[kind] << " round " << round << ": pixel (" << i % kDestW << ","
                                               << i / kDestW << ") expected 0x" << std::hex << expected[i] << ", got 0x"
                                               << got[i] << " (was 0x" << start[i] << "); " << what;
            }
            // Its own generator, so that the draws above stay those of every earlier run.
            RandomDraw areaDraw(0xA4EA0000u + std::uint32_t(kind * 10000 + round));
            ExpectDrawnIntoAreas(RandomAreas(areaDraw, kDestW, kDestH), kDestW, kDestH, start, expected, p, image, sx,
                                 sy, sw, sh, alpha, key,
                                 std::string(kKinds[kind]) + " round " + std::to_string(round) + "; " + what);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// Scaled and turned draws of pictures far wider than the random ones, so that the vector loops of
// the scalers and the blends, the band buffer and the straight-to-destination copy run over long
// rows and several bands.
TEST(BlitImageRandom, LargeScaledAndTurnedDrawsMatchThePerPixelReference)
{
    constexpr int kDestW = 160;
    constexpr int kDestH = 130;
    RandomDraw r(0x5CA1Eu);
    std::vector<DWORD> colours(97 * 61);
    for (DWORD& c : colours) {
        c = r.Pixel();
    }
    const auto pixel = [&colours](int x, int y) { return colours[std::size_t(y) * 97 + x]; };
    const auto opaque = [&colours](int x, int y) { return colours[std::size_t(y) * 97 + x] | 0xFF000000u; };
    const ImageRecord images[] = {MakeImage32(97, 61, 1, 0, opaque), MakeImage32(97, 61, 1, kImageAlpha, pixel)};
    struct Size {
        int width;
        int height;
    };
    const Size sizes[] = {{194, 122}, {48, 30}, {131, 77}, {37, 150}};
    for (const ImageRecord& image : images) {
        for (const Size& size : sizes) {
            for (int flags : {0, int{kBlitSmoothScaling}, kBlitSmoothScaling | kBlitClip, int{kBlitClip}}) {
                for (const auto& [alpha, angle] :
                     {std::pair{1.0, 0.0}, std::pair{0.5, 0.0}, std::pair{1.0, 30.0}, std::pair{0.7, -75.0}}) {
                    BlitParams p = Placed(kDestW / 2 + 3, kDestH / 2 - 2, size.width, size.height, angle, flags);
                    p.clip = RECT{-70, -50, 41, 30};
                    std::vector<DWORD> expected(std::size_t(kDestW) * kDestH, Bgra(9, 80, 200, 255));
                    GuardedSurface surface(kDestW, kDestH, expected.front());
                    ReferenceBlitImage(expected, kDestW, kDestH, p, image, 0, 0, 97, 61, alpha, kNoMatte);
                    PixelSurface s = surface.Surface();
                    BlitImage(&s, &p, image, 0, 0, 97, 61, alpha, kNoMatte);
                    const std::string what = "flags 0x" + std::to_string(image.flags) + " size " +
                                             std::to_string(size.width) + "x" + std::to_string(size.height) +
                                             " draw flags " + std::to_string(flags) + " alpha " +
                                             std::to_string(alpha) + " angle " + std::to_string(angle);
                    ASSERT_TRUE(surface.GuardsIntact()) << what;
                    const std::vector<DWORD> got = surface.Pixels();
                    for (std::size_t i = 0; i < got.size(); ++i) {
                        ASSERT_EQ(got[i], expected[i])
                            << what << ": pixel (" << i % kDestW << "," << i / kDestW << ") expected 0x" << std::hex
                            << expected[i] << ", got 0x" << got[i];
                    }
                    const std::vector<DWORD> start(expected.size(), Bgra(9, 80, 200, 255));
                    ExpectDrawnIntoAreas(RandomAreas(r, kDestW, kDestH), kDestW, kDestH, start, expected, p, image, 0,
                                         0, 97, 61, alpha, kNoMatte, what);
                    if (HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace blit_test
