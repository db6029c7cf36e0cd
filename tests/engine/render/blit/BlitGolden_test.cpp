// A few whole scenes compared with stored pictures (golden/*.png, made once by the per-pixel
// reference: run with MRVT_WRITE_BLIT_GOLDENS=1 to write them again). On a mismatch the test writes
// the picture it got and a difference picture (mismatching pixels white, the rest dimmed) next to the
// test's temporary directory and names them in the failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BlitFixtures.h"
#include "BlitReference.h"
#include "engine/render/blit/Blitter.h"
#include "platform/ByteOrder.h"
#include "platform/ImageDecode.h"
#include "platform/ImageEncode.h"
#include "tests/support/TestFiles.h"

namespace blit_test {
namespace {

// ---- The stored pictures: PNG files of 8-bit red, green, blue, alpha. ----

bool WritePng(const std::string& path, const std::vector<DWORD>& pixels, int width, int height)
{
    // PNG wants the bytes of each pixel as red, green, blue, alpha, while a DWORD from Bgra keeps
    // blue in its lowest byte. Bgra(30, 60, 90, 0) is 0x005A3C1E and is stored as 5A 3C 1E 00.
    platform::PngPicture png;
    png.width = static_cast<std::uint32_t>(width);
    png.height = static_cast<std::uint32_t>(height);
    png.colour = platform::PngColour::Rgba;
    for (DWORD p : pixels) {
        png.rows.insert(png.rows.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                         static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
    }
    const std::vector<std::uint8_t> file = platform::EncodePng(png);
    // An empty result from the encoder counts as failure, and the file at path is then not
    // touched.
    return !file.empty() && testsupport::WriteTestFile(path, file);
}

// The pixels of a stored picture of width x height; empty with the reason in *error otherwise.
std::vector<DWORD> ReadPng(const std::string& path, int width, int height, std::string* error)
{
    const std::vector<std::uint8_t> file = testsupport::ReadTestFileBytes(path);
    platform::DecodedImage image;
    // The decoder's reason gets the path put in front of it, so the failure in the test names the
    // picture that could not be read.
    if (!platform::DecodeImage(file.data(), file.size(), platform::ImageFileType::Png, &image, error)) {
        *error = path + ": " + *error;
        return {};
    }
    // The caller indexes this picture with the positions of a rendered scene, so any other size
    // has to be refused here, before the comparison could read past its end.
    if (image.width != width || image.height != height || image.paletted) {
        *error = "not a " + std::to_string(width) + "x" + std::to_string(height) + " RGBA picture: " + path;
        return {};
    }
    std::vector<DWORD> pixels(image.pixels.size() / 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The little-endian load puts the first byte into bits 0 to 7, where Bgra keeps blue, so
        // the values compare directly with rendered pixels.
        pixels[i] = platform::LoadLe32(image.pixels.data() + i * 4);
    }
    return pixels;
}

// ---- The scenes. ----

constexpr int kSceneW = 64;
// The stored pictures have exactly this size: after a change to either constant ReadPng refuses
// them until they are written again.
constexpr int kSceneH = 48;

// One BlitImage call of a scene. The image is kept as a function that makes it, so Render builds
// it anew for each draw and the reference and the blitter both start from unused pixels.
struct Draw {
    std::function<ImageRecord()> image;
    BlitParams params;
    int sourceX, sourceY, sourceWidth, sourceHeight;
    double alpha;
    KeyColourWord keyWord;
};

std::vector<DWORD> Background()
{
    std::vector<DWORD> px(std::size_t(kSceneW) * kSceneH);
    for (int y = 0; y < kSceneH; ++y) {
        for (int x = 0; x < kSceneW; ++x) {
            // Squares of 8 x 8 pixels alternate: (8, 6) gives 1 + 0 and is light, (8, 8) gives 1 +
            // 1 and is dark.
            const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            // The top rows are transparent, so blending over alpha 0 shows too.
            px[std::size_t(y) * kSceneW + x] = y < 6  ? Bgra(30, 60, 90, 0)
                                               : dark ? Bgra(60, 50, 40, 255)
                                                      : Bgra(200, 190, 180, 255);
        }
    }
    return px;
}

// A soft disc: alpha falls off towards the edge, colour varies across.
ImageRecord Disc(int size)
{
    return MakeImage32(size, size, 1, kImageAlpha | kImageColourKey, [size](int x, int y) {
        // The centre lies between pixels for an even size: 11.5 for size 24. Dividing the distance
        // by 12 then makes d reach 1 at the rim.
        const double dx = x - (size - 1) / 2.0, dy = y - (size - 1) / 2.0;
        const double d = std::sqrt(dx * dx + dy * dy) / (size / 2.0);
        // The factor 400 passes 255 while d is below about 0.6, which the cap turns into a fully
        // opaque middle. From d = 1 outwards the formula would go negative and wrap in the alpha
        // byte, hence the separate 0.
        const int a = d >= 1.0 ? 0 : std::min(255, int(400 * (1.0 - d * d))); // opaque middle
        return Bgra(40 + 200 * x / size, 220 - 150 * y / size, 160, a);
    });
}

// Index 0 is the key, so one pixel in five belongs to the key colour, in slanting lines. The pair
// alpha rises by column from 60 to 60 + 16 * 11 = 236 and so stays within a byte. Only palette
// entries 0 to 4 are used.
ImageRecord Tiles8(bool pairs)
{
    return MakeImage8(
        12, 10, 1, pairs, 0, [](int x, int y) { return (x + 2 * y) % 5; }, [](int x, int) { return 60 + 16 * x; },
        [](int i) { return DWORD(0x30A0F0) * DWORD(i + 1) & 0xFFFFFF; });
}

// Two frames of 12 rows stacked in one image, told apart by red 20 and 250. A draw picks the
// second one with a source y of 12.
ImageRecord Stripes32()
{
    return MakeImage32(16, 12, 2, 0, [](int x, int y) { return Bgra(16 * x, 20 * (y % 12), y >= 12 ? 250 : 20, 255); });
}

// The name becomes part of the golden file's name and of the pictures written on a mismatch, so it
// must be unique and usable in a path.
struct Scene {
    const char* name;
    std::vector<Draw> draws;
};

// Draws run in the order listed and later ones blend over earlier ones, so reordering them can
// change the picture. The first draw of "scaled" starts at x = 14 - 16 = -2 and so also exercises
// the cut at the left edge.
std::vector<Scene> Scenes()
{
    return {
        {"rotated_alpha",
         {{[] { return Disc(24); }, Placed(16, 20, 24, 24, 30.0, kBlitSmoothRotation), 0, 0, 24, 24, 1.0, kNoMatte},
          {[] { return Disc(24); }, Placed(46, 22, 24, 24, 30.0, 0), 0, 0, 24, 24, 0.6, kNoMatte},
          {[] { return Tiles8(true); }, Placed(30, 40, 18, 14, -45.0, kBlitSmoothRotation), 0, 0, 12, 10, 1.0,
           kNoMatte}}},
        {"scaled",
         {{[] { return Stripes32(); }, Placed(14, 14, 32, 24, 0.0, kBlitSmoothScaling), 0, 12, 16, 12, 1.0, kNoMatte},
          {[] { return Stripes32(); }, Placed(44, 10, 8, 6, 0.0, kBlitSmoothScaling), 0, 0, 16, 12, 0.5, kNoMatte},
          {[] { return Tiles8(false); }, Placed(46, 32, 24, 20, 0.0, 0), 0, 0, 12, 10, 1.0, kNoMatte},
          {[] { return Disc(16); }, Placed(16, 38, 20, 12, 0.0, 0), 0, 0, 16, 16, 1.0, 0x60FFFFFFu}}},
        {"invert_clip",
         {{[] { return Disc(30); }, Placed(32, 24, 30, 30, 20.0, kBlitInvert | kBlitClip), 0, 0, 30, 30, 1.0, kNoMatte},
          {[] { return Tiles8(true); }, Placed(10, 40, 12, 10, 0.0, kBlitOnOpaque), 0, 0, 12, 10, 0.8, kNoMatte}}},
    };
}

// Both ways of drawing get the same background, images and parameters, so a difference between the
// two results comes from the drawing itself.
std::vector<DWORD> Render(const Scene& scene, bool reference)
{
    std::vector<DWORD> pixels = Background();
    for (const Draw& d : scene.draws) {
        const ImageRecord image = d.image();
        BlitParams p = d.params;
        // Placed puts the scene centre on the draw centre, so this rectangle needs no shift and
        // means columns 20 to 49 and rows 10 to 39 of the picture.
        p.clip = RECT{20, 10, 50, 40};
        if (reference) {
            ReferenceBlitImage(pixels, kSceneW, kSceneH, p, image, d.sourceX, d.sourceY, d.sourceWidth, d.sourceHeight,
                               d.alpha, d.keyWord);
        } else {
            // The surface points into the vector itself, so each draw lands on top of the previous
            // ones. The vector must not be resized while the surface is in use.
            PixelSurface s{pixels.data(), kSceneW, kSceneH, 4, 0xFF00FF};
            BlitImage(&s, &p, image, d.sourceX, d.sourceY, d.sourceWidth, d.sourceHeight, d.alpha, d.keyWord);
        }
    }
    return pixels;
}

// The path leads into the source tree, so a rewriting run changes the stored files themselves.
std::string GoldenPath(const char* name)
{
    return std::string(MRVT_SOURCE_DIR) + "/tests/engine/render/blit/golden/" + name + ".png";
}

TEST(BlitGolden, ScenesMatchTheStoredPictures)
{
    // Only the presence of the variable counts: setting it to 0 rewrites the pictures too.
    const bool rewrite = std::getenv("MRVT_WRITE_BLIT_GOLDENS") != nullptr;
    for (const Scene& scene : Scenes()) {
        if (rewrite) {
            // The reference makes the stored picture, never BlitImage. It is read back below, so a
            // rewriting run still compares the blitter with the reference.
            ASSERT_TRUE(WritePng(GoldenPath(scene.name), Render(scene, true), kSceneW, kSceneH)) << scene.name;
        }
        std::string error;
        const std::vector<DWORD> golden = ReadPng(GoldenPath(scene.name), kSceneW, kSceneH, &error);
        ASSERT_FALSE(golden.empty()) << error;
        const std::vector<DWORD> got = Render(scene, false);
        int wrong = 0;
        std::vector<DWORD> diff(got.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const bool same = got[i] == golden[i];
            wrong += !same;
            // A quarter of each channel is kept, 200 becoming 50, and the mask drops the bits
            // shifted in from the neighbouring channel. No dimmed channel exceeds 63, so a white
            // mismatch stands out.
            diff[i] = same ? ((golden[i] >> 2) & 0x3F3F3Fu) | 0xFF000000u : 0xFFFFFFFFu;
        }
        if (wrong != 0) {
            const std::string base = testing::TempDir() + "blit_" + scene.name;
            WritePng(base + "_got.png", got, kSceneW, kSceneH);
            WritePng(base + "_diff.png", diff, kSceneW, kSceneH);
            // Unlike the ASSERT lines above, this does not leave the test, so the remaining scenes
            // are still compared.
            ADD_FAILURE() << scene.name << ": " << wrong << " pixels differ from " << GoldenPath(scene.name)
                          << "; wrote " << base << "_got.png and " << base << "_diff.png";
        }
    }
}

} // namespace
} // namespace blit_test
