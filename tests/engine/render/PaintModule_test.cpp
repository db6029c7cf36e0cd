/*
 * Exercises the paint module end to end: caching images by name, decoding files, re-binding stale
 * references, averaging the frame rate, building blit parameters and answering messages. A typical
 * test puts encoded files or ready records into a fresh harness, asks for an image by its bare
 * name and checks the returned view together with the cache count. A file that is found goes to
 * the decoder chosen by its extension, and the finished record enters the cache under the next
 * serial number. Expected serials therefore depend on the exact order of the adds and loads before
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/EngineLog.h"
#include "engine/core/ResourceCategories.h"
#include "engine/render/PaintModule.h"
#include "engine/render/pps/PpsCodec.h"
#include "platform/null/NullPresenter.h"
#include "tests/support/PaintHarness.h"
#include "tests/support/TestImageFiles.h"

namespace {

using testimages::Bytes;

// Pixel i gets index (i + offset) % 4, so pictures made with offsets 0, 1 and 2 differ in every
// pixel. With offset 0 a 3 x 2 picture holds 0 1 2 in the first row and 3 0 1 in the second. The
// palette has three bytes an entry: red, green, blue and a near black.
testimages::IndexedPicture Indexed(int width, int height, int offset)
{
    testimages::IndexedPicture p{width, height, {}, {}};
    for (int i = 0; i < width * height; ++i) {
        p.indices.push_back(static_cast<std::uint8_t>((i + offset) % 4));
    }
    p.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    return p;
}

// The alpha is whatever the top byte of argb says; it is the callers here that pass 0xFF.
testimages::Picture Opaque(int width, int height, std::uint32_t argb)
{
    return testimages::Picture{width, height, std::vector<std::uint32_t>(width * height, argb)};
}

// Compares the other fields as well as the record pointer, so a failed GetImage that cleared only
// the pointer and left an old size or serial behind would still be caught.
bool IsZeroView(const ImageView& v)
{
    return v.serial == 0 && v.record == nullptr && v.sourceX == 0 && v.sourceY == 0 && v.width == 0 && v.height == 0 &&
           v.currentFrame == 0 && v.keyColour == 0 && IsNullKey(v.key);
}

// GoogleTest builds a new fixture object for each test, so the harness starts with an empty cache
// and an unused serial counter. That is why the tests can compare serials with plain constants.
class PaintModuleTest : public ::testing::Test {
protected:
    PaintHarness harness_;
    PaintModule& Paint() { return harness_.Paint(); }
};

TEST_F(PaintModuleTest, SerialsStartAtTwoAndADuplicateKeepsTheCachedRecord)
{
    // The counter holds the last serial given out and stands at 1 before any record is stored, so
    // the first image gets 2.
    EXPECT_EQ(Paint().GetLastSerial(), 1);
    ImageRecord first = SolidImage(2, 2, 0xFF112233);
    // A cache key is made from the name with ".imge" appended, while GetImage takes the bare name
    // and adds the suffix itself.
    Paint().AddImageRecord(MakeNameKey("a.imge"), &first);
    EXPECT_EQ(Paint().GetLastSerial(), 2);

    ImageView view;
    Paint().GetImage(&view, "a", 0);
    ASSERT_NE(view.record, nullptr);
    EXPECT_EQ(view.serial, 2);
    EXPECT_EQ(view.record->serial, 2);

    // The second record has another size, so the width of 2 read back below proves which of the
    // two stayed in the cache.
    ImageRecord loser = SolidImage(5, 5, 0xFF445566);
    Paint().AddImageRecord(MakeNameKey("a.imge"), &loser);
    EXPECT_EQ(Paint().GetLastSerial(), 3) << "the counter advances for the record that loses";
    EXPECT_EQ(loser.pixels, nullptr) << "the losing record's buffers are freed, not leaked";
    EXPECT_EQ(Paint().CachedImageCount(), 1u);
    ImageView again;
    Paint().GetImage(&again, "a", 0);
    EXPECT_EQ(again.record, view.record);
    EXPECT_EQ(again.width, 2);
    EXPECT_EQ(again.serial, 2);
}

TEST_F(PaintModuleTest, GetImageNormalisesTheFrame)
{
    const Bytes gif = testimages::EncodeGif({Indexed(3, 2, 0), Indexed(3, 2, 1), Indexed(3, 2, 2)}, {5, 5, 5}, -1);
    harness_.AddFile("anim.gif", gif);
    harness_.AddFile("still.png", testimages::EncodePngRgba(Opaque(3, 2, 0xFF000000)));
    struct Case {
        const char* name;
        int frame;
        int expected;
    };
    // The frame is taken modulo the frame count and then brought into range. With three frames 7
    // gives 1, and -1 gives 2, because the C++ remainder of -1 by 3 is -1 and needs another 3
    // added. A still picture has one frame, so any number ends at 0.
    const Case cases[] = {{"anim", 7, 1},  {"anim", 2, 2},  {"anim", -1, 2}, {"anim", -3, 0},
                          {"still", 0, 0}, {"still", 5, 0}, {"still", -2, 0}};
    for (const Case& c : cases) {
        ImageView view;
        Paint().GetImage(&view, c.name, c.frame);
        ASSERT_NE(view.record, nullptr) << c.name;
        EXPECT_EQ(view.currentFrame, c.expected) << c.name << " frame " << c.frame;
        // A found image carries kNoMatte as its key colour, whereas the cleared view of a missing
        // image carries 0.
        EXPECT_EQ(view.keyColour, kNoMatte);
        EXPECT_EQ(view.width, 3);
        EXPECT_EQ(view.height, 2);
        EXPECT_TRUE(view.key == MakeNameKey(std::string(c.name) + ".imge"));
    }
}

TEST_F(PaintModuleTest, AMissingImageGivesAZeroViewAndIsTriedAgainLater)
{
    ImageView view;
    // The view is filled with junk first, to show that a failed lookup clears the caller's view
    // instead of leaving it as it was.
    view.serial = 77;
    view.width = 3;
    Paint().GetImage(&view, "later", 0);
    EXPECT_TRUE(IsZeroView(view));
    EXPECT_EQ(Paint().GetImageRecord("later.imge"), nullptr);
    EXPECT_EQ(Paint().LoadImageByName("later.imge"), 0);
    // A failed load leaves no entry behind. If the miss were cached, the file added next would not
    // be found.
    EXPECT_EQ(Paint().CachedImageCount(), 0u);

    // The name is asked for without an extension, so a .bmp answers the same request that the .png
    // and .gif files answer in other tests.
    harness_.AddFile("later.bmp", testimages::EncodeBmp24(Opaque(4, 1, 0xFF0000FF)));
    Paint().GetImage(&view, "later", 0);
    ASSERT_NE(view.record, nullptr);
    EXPECT_EQ(view.width, 4);
    EXPECT_EQ(Paint().GetImageRecord("later.imge"), view.record);
}

TEST_F(PaintModuleTest, ANameLongerThanTheBufferIsRefusedNotCut)
{
    // The limit counts the bare name without the ".imge" suffix. The longer name differs only in
    // its last character, so cutting it to the limit would give exactly the name of the cached
    // image.
    const std::string longest(PaintModule::kMaxImageName, 'n');
    const std::string tooLong = longest + "x";
    ImageRecord kept = SolidImage(1, 1, 0xFFFFFFFF);
    Paint().AddImageRecord(MakeNameKey(longest + ".imge"), &kept);

    ImageView view;
    Paint().GetImage(&view, longest.c_str(), 0);
    EXPECT_NE(view.record, nullptr) << "a name of the longest length is fine";
    Paint().GetImage(&view, tooLong.c_str(), 0);
    EXPECT_TRUE(IsZeroView(view)) << "cutting the name would have found the other image";
    EXPECT_EQ(Paint().GetImageRecord((tooLong + ".imge").c_str()), nullptr);

    Paint().AddImageCopy(&view, tooLong.c_str());
    Paint().ReleaseImage(tooLong.c_str());
    EXPECT_EQ(Paint().CachedImageCount(), 1u);
    Paint().GetImage(&view, longest.c_str(), 0);
    EXPECT_NE(view.record, nullptr) << "releasing the long name must not release the cut one";
}

TEST_F(PaintModuleTest, AddImageCopyStoresADeepCopy)
{
    ImageRecord original = SolidImage(2, 1, 0xFF102030);
    Paint().AddImageRecord(MakeNameKey("orig.imge"), &original);
    ImageView view;
    Paint().GetImage(&view, "orig", 0);
    Paint().AddImageCopy(&view, "copy");
    ImageView copy;
    Paint().GetImage(&copy, "copy", 0);
    ASSERT_NE(copy.record, nullptr);
    EXPECT_NE(copy.record, view.record);
    EXPECT_NE(copy.record->pixels.get(), view.record->pixels.get());
    // A 2 x 1 picture at four bytes a pixel is 8 bytes. The pointers must differ while these bytes
    // agree, so that releasing one image cannot take the pixels of the other.
    EXPECT_EQ(std::memcmp(copy.record->pixels.get(), view.record->pixels.get(), 8), 0);
    // The original took serial 2 and the copy is stored as a new record, so it gets 3.
    EXPECT_EQ(copy.serial, 3);
}

TEST_F(PaintModuleTest, ReleasedImageReloadsWithANewSerialAndStaleReferencesRebindOnceASecond)
{
    harness_.AddFile("card.png", testimages::EncodePngRgba(Opaque(2, 2, 0xFF00FF00)));
    // The clock is moved well past one second before the first Rebind, which is expected to try at
    // once; the one-second limit is tested further down.
    harness_.Engine().AdvanceMs(2000);
    ImageView view;
    Paint().GetImage(&view, "card", 0);
    ImageRef ref;
    ref.SetView(&view);
    ASSERT_EQ(ref.IsValid(), 1);
    const int oldSerial = ref.GetSerial();

    // From here until the next GetImage the view still points at the record that has left the
    // cache, so nothing may read through it. The reference notices the release by itself and
    // reports that it is no longer valid.
    Paint().ReleaseImage("card");
    EXPECT_EQ(Paint().CachedImageCount(), 0u);
    EXPECT_EQ(ref.IsValid(), 0);

    // Not cached: loaded, bound and drawable at once.
    EXPECT_EQ(Paint().Rebind(&ref), 1);
    EXPECT_EQ(ref.IsValid(), 1);
    EXPECT_GT(ref.GetSerial(), oldSerial);

    // Stale again, but tried less than a second ago.
    Paint().ReleaseImage("card");
    // Loading the image again here leaves time as the only reason for the next Rebind to refuse.
    // It also makes the Rebind after the wait find a cached image, which is the case that binds
    // but answers 0.
    Paint().GetImage(&view, "card", 0);
    EXPECT_EQ(Paint().Rebind(&ref), 0);
    EXPECT_EQ(ref.IsValid(), 0);
    // 1100 ms is just over the one-second pause between two tries for the same reference.
    harness_.Engine().AdvanceMs(1100);
    // Cached by then: bound for the next frame, answered 0.
    EXPECT_EQ(Paint().Rebind(&ref), 0);
    EXPECT_EQ(ref.IsValid(), 1);
    EXPECT_EQ(ref.GetRecord(), view.record);

    ImageRef never;
    EXPECT_EQ(Paint().Rebind(&never), 0) << "serial 0 is never re-bound";
}

TEST_F(PaintModuleTest, AnImageFromALooseFileLoadsAgainAfterItsRelease)
{
    const Bytes png = testimages::EncodePngRgba(Opaque(3, 1, 0xFF0000FF));
    const std::string path = harness_.Folder().SystemFolder() + "loose.png";
    {
        // The file is closed before it is registered, since buffered bytes may not have reached
        // the disk until then.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(png.data(), 1, png.size(), file);
        std::fclose(file);
    }
    harness_.Resources().RegisterFile(path);
    // The release at the end of the first round empties the cache, so the second round has to read
    // the file again. It fails if releasing an image also loses the file's registration.
    for (int round = 0; round < 2; ++round) {
        ImageView view;
        Paint().GetImage(&view, "loose", 0);
        ASSERT_NE(view.record, nullptr) << "round " << round;
        EXPECT_EQ(view.width, 3);
        Paint().ReleaseImage("loose");
    }
}

TEST_F(PaintModuleTest, FrameRateAveragesThenDecaysOverAHundredFrames)
{
    EXPECT_EQ(Paint().GetFps(), 0.0);
    // Updates 20 ms apart: each frame counts 50 per second.
    struct Case {
        int updates;
        double expected;
    };
    // The sum of rates grows plainly for 99 updates: 99 * 50 = 4950, and 4950 / 99 = 50. From the
    // 100th on, a hundredth of the sum is dropped before the new rate is added: 4950 - 49.5 + 50 =
    // 4950.5, and 4950.5 / 100 = 49.505. The 101st repeats the step from 4950.5.
    const Case cases[] = {{1, 50.0}, {99, 50.0}, {100, 49.505}, {101, (4950.5 - 49.505 + 50.0) / 100.0}};
    int done = 0;
    std::uint32_t now = 0;
    for (const Case& c : cases) {
        // The count of updates runs on from case to case, so the cases must stay in rising order
        // of updates.
        for (; done < c.updates; ++done) {
            now += 20;
            Paint().Tick(now);
        }
        EXPECT_NEAR(Paint().GetFps(), c.expected, 1e-9) << "after " << c.updates << " updates";
    }
}

TEST(PaintModuleFps, AZeroFrameTimeCountsAsNearlyAThousand)
{
    PaintHarness harness;
    // Update is called without a Tick before it, so the frame time is 0. Dividing by it would give
    // no finite rate, yet the average must come out as 999.99.
    harness.Paint().Update(); // last tick time 0, last frame time 0
    EXPECT_NEAR(harness.Paint().GetFps(), 999.99, 1e-9);
}

TEST_F(PaintModuleTest, DecodeImageFillsTheRecordByFileType)
{
    // GIF frames: delays of 0 play for 40 ms, 7 for 70 ms.
    const Bytes gif = testimages::EncodeGif({Indexed(3, 2, 0), Indexed(3, 2, 1), Indexed(3, 2, 2)}, {10, 0, 7}, -1);
    ImageRecord anim;
    // The decoder is picked by the hash of the extension, dot included, and not by looking at the
    // bytes.
    ASSERT_EQ(Paint().DecodeImage(gif.data(), static_cast<std::uint32_t>(gif.size()), TypeHash(".gif"), &anim), 1);
    EXPECT_EQ(anim.frameCount, 3);
    EXPECT_NE(anim.flags & kImageAnimated, 0u);
    ASSERT_NE(anim.delays, nullptr);
    EXPECT_EQ(anim.delays[0], 100u);
    EXPECT_EQ(anim.delays[1], 40u);
    EXPECT_EQ(anim.delays[2], 70u);
    // The frames lie one after another in a single buffer of 32-bit pixels: 3 frames of 3 x 2
    // pixels at 4 bytes make 72.
    EXPECT_EQ(anim.dataSize, 3u * 3 * 2 * 4);

    // A transparent index that no pixel uses loses the key flag; one that is used keeps it.
    const testimages::IndexedPicture picture = Indexed(4, 2, 0); // indices 0..3
    // Index 4 is marked transparent, but the pixels only use 0 to 3, so the five-entry palette
    // stays and the key flag goes.
    const Bytes unused = testimages::EncodePngIndexed(
        testimages::IndexedPicture{4, 2, picture.indices, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5}}, 4);
    const Bytes used = testimages::EncodePngIndexed(picture, 3);
    ImageRecord a;
    ASSERT_EQ(Paint().DecodeImage(unused.data(), static_cast<std::uint32_t>(unused.size()), TypeHash(".png"), &a), 1);
    EXPECT_NE(a.flags & kImageRgbPalette, 0u);
    EXPECT_EQ(a.flags & kImageColourKey, 0u);
    ImageRecord b;
    ASSERT_EQ(Paint().DecodeImage(used.data(), static_cast<std::uint32_t>(used.size()), TypeHash(".png"), &b), 1);
    EXPECT_NE(b.flags & kImageColourKey, 0u);
    EXPECT_EQ(b.colourKey, 3u);
    // Paletted pixels take one byte each, so 4 x 2 pixels are 8 bytes.
    EXPECT_EQ(b.dataSize, 8u);
    ASSERT_NE(b.palette, nullptr);
    // Palette entries are three bytes long, so entry 1 starts at byte 3; it is green, hence 0 and
    // then 255.
    EXPECT_EQ(b.palette[3], 0);
    EXPECT_EQ(b.palette[4], 255);

    // Palette entries of several alphas come back as 32-bit pixels that keep each alpha.
    const Bytes translucent = testimages::EncodePngIndexedAlpha(picture, {0, 128, 255, 64});
    ImageRecord d;
    ASSERT_EQ(
        Paint().DecodeImage(translucent.data(), static_cast<std::uint32_t>(translucent.size()), TypeHash(".png"), &d),
        1);
    EXPECT_NE(d.flags & kImageAlpha, 0u);
    // Eight pixels at four bytes make 32. The first row holds indices 0 1 2 3, so pixel n of that
    // row shows palette entry n, and its alpha is byte 4n + 3: pixel 3 has its 64 at byte 15.
    ASSERT_EQ(d.dataSize, 32u);
    EXPECT_EQ(d.pixels[1 * 4 + 1], 255) << "index 1 is green";
    EXPECT_EQ(d.pixels[1 * 4 + 3], 128);
    EXPECT_EQ(d.pixels[3 * 4 + 3], 64);
    EXPECT_EQ(d.pixels[0 * 4 + 3], 0);

    // A true-colour image without alpha is plain 32-bit: no flags, alpha 255.
    const Bytes bmp = testimages::EncodeBmp24(Opaque(2, 2, 0xFF405060));
    ImageRecord c;
    ASSERT_EQ(Paint().DecodeImage(bmp.data(), static_cast<std::uint32_t>(bmp.size()), TypeHash(".bmp"), &c), 1);
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.pixels[3], 255);
    // Bytes are stored blue first, so 0xFF405060 lies in memory as 60 50 40 FF.
    EXPECT_EQ(c.pixels[0], 0x60);

    ImageRecord none;
    // Two different refusals: an extension without a decoder, and a known extension whose decoder
    // rejects the bytes. Neither may leave pixels in the record.
    EXPECT_EQ(Paint().DecodeImage(bmp.data(), static_cast<std::uint32_t>(bmp.size()), TypeHash(".xyz"), &none), 0);
    EXPECT_EQ(Paint().DecodeImage(bmp.data(), static_cast<std::uint32_t>(bmp.size()), TypeHash(".wmf"), &none), 0);
    EXPECT_EQ(none.pixels, nullptr);
}

// An MNG animation becomes an animated record with each frame's delay; a wireless bitmap a
// paletted black and white record; a metafile a 32-bit record with alpha where it draws nothing.
TEST_F(PaintModuleTest, MngWbmpAndWmfDecodeByTheirFileNames)
{
    const testimages::Picture red{2, 1, {0xFFFF0000, 0xFFFF0000}};
    const testimages::Picture blue{2, 1, {0xFF0000FF, 0xFF0000FF}};
    // At 100 ticks a second a delay of 12 ticks is 120 ms and one of 4 ticks is 40 ms.
    const Bytes mng = testimages::EncodeMng(100, {red, blue}, {12, 4}, true);
    ImageRecord anim;
    ASSERT_EQ(Paint().DecodeImage(mng.data(), static_cast<std::uint32_t>(mng.size()), TypeHash(".mng"), &anim), 1);
    EXPECT_EQ(anim.frameCount, 2);
    // The flags are compared as a whole, so an opaque animation must not carry the alpha flag
    // either.
    EXPECT_EQ(anim.flags, static_cast<std::uint32_t>(kImageAnimated));
    ASSERT_NE(anim.delays, nullptr);
    EXPECT_EQ(anim.delays[0], 120u);
    EXPECT_EQ(anim.delays[1], 40u);
    ASSERT_EQ(anim.dataSize, 2u * 2 * 1 * 4);
    EXPECT_EQ(anim.pixels[2], 0xFF) << "frame 0 is red";
    // A frame takes 2 * 1 * 4 = 8 bytes, so byte 8 is the blue of the second frame's first pixel.
    // Red is the third byte of a pixel, hence index 2 for frame 0.
    EXPECT_EQ(anim.pixels[8], 0xFF) << "frame 1 is blue";

    const Bytes wbmp = testimages::EncodeWbmp(3, 1, {1, 0, 1});
    ImageRecord bits;
    ASSERT_EQ(Paint().DecodeImage(wbmp.data(), static_cast<std::uint32_t>(wbmp.size()), TypeHash(".wbmp"), &bits), 1);
    EXPECT_EQ(bits.flags, static_cast<std::uint32_t>(kImageRgbPalette));
    EXPECT_EQ(bits.paletteCount, 2);
    // Entry 1 of the palette, from byte 3 on, is white, so a set bit in the file becomes pixel
    // value 1 and shows white.
    EXPECT_EQ(bits.palette[3], 255);
    ASSERT_EQ(bits.dataSize, 3u);
    EXPECT_EQ(bits.pixels[0], 1);
    EXPECT_EQ(bits.pixels[1], 0);
    // 300 x 150 units at 1440 an inch: 20 x 10 pixels, green on the left, blue at the bottom right.
    std::vector<testimages::WmfRecord> records = testimages::WmfFilledRectangle(0, 0, 150, 150, 0x0000FF00);
    const auto right = testimages::WmfFilledRectangle(225, 75, 300, 150, 0x00FF0000);
    records.insert(records.end(), right.begin(), right.end());
    // At 96 pixels an inch 300 units are 300 / 1440 * 96 = 20 pixels. The blue rectangle from 225,
    // 75 thus starts at pixel 15, 5, which leaves the top right pixel 19, 0 covered by neither
    // rectangle, with alpha 0.
    const Bytes wmf = testimages::EncodeWmf(300, 150, 1440, records);
    ImageRecord drawn;
    ASSERT_EQ(Paint().DecodeImage(wmf.data(), static_cast<std::uint32_t>(wmf.size()), TypeHash(".wmf"), &drawn), 1);
    EXPECT_EQ(drawn.width, 20);
    EXPECT_EQ(drawn.height, 10);
    EXPECT_EQ(drawn.flags, static_cast<std::uint32_t>(kImageAlpha));
    ASSERT_EQ(drawn.dataSize, 20u * 10 * 4);
    EXPECT_EQ(drawn.pixels[1], 255) << "the top left pixel is green";
    EXPECT_EQ(drawn.pixels[3], 255);
    EXPECT_EQ(drawn.pixels[19 * 4 + 3], 0) << "the top right pixel is not drawn";
    // The same bytes under another name are refused.
    ImageRecord none;
    EXPECT_EQ(Paint().DecodeImage(wbmp.data(), static_cast<std::uint32_t>(wbmp.size()), TypeHash(".mng"), &none), 0);
    EXPECT_EQ(Paint().DecodeImage(wmf.data(), static_cast<std::uint32_t>(wmf.size()), TypeHash(".wbmp"), &none), 0);
}

TEST_F(PaintModuleTest, PpsImagesDecodeThroughTheirOwnCodec)
{
    // A half-transparent colour is used so that the byte comparison also shows that alpha survives
    // the round trip.
    ImageRecord source = SolidImage(3, 2, 0x80FF0000);
    std::string error;
    const std::vector<std::uint8_t> file = PpsEncode(source, nullptr, 1, &error);
    ASSERT_FALSE(file.empty()) << error;
    ImageRecord decoded;
    EXPECT_GT(Paint().DecodeImage(file.data(), static_cast<std::uint32_t>(file.size()), TypeHash(".pps"), &decoded), 0);
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(std::memcmp(decoded.pixels.get(), source.pixels.get(), source.dataSize), 0);
    ImageRecord bad;
    EXPECT_EQ(Paint().DecodePps(nullptr, 0, &bad), 0);
    // Only the first 10 bytes are offered, so the codec must notice that the data ends early.
    EXPECT_EQ(Paint().DecodePps(file.data(), 10, &bad), 0);
}

TEST_F(PaintModuleTest, ABadFileIsLoggedAndNothingIsCached)
{
    Bytes png = testimages::EncodePngRgba(Opaque(3, 3, 0xFFFFFFFF));
    // Half a PNG still begins with a valid signature, so the failure comes while decoding and not
    // while recognising the type.
    png.resize(png.size() / 2);
    harness_.AddFile("broken.png", png);
    harness_.AddFile("empty.png", {});
    ImageView view;
    Paint().GetImage(&view, "broken", 0);
    EXPECT_TRUE(IsZeroView(view));
    Paint().GetImage(&view, "empty", 0);
    EXPECT_TRUE(IsZeroView(view));
    EXPECT_EQ(Paint().CachedImageCount(), 0u);
    // The counter moves when a record is added, even one that loses to a duplicate, so an
    // unchanged 1 shows that no add was attempted.
    EXPECT_EQ(Paint().GetLastSerial(), 1) << "no record was stored, not even a partial one";
    const std::string log = harness_.Folder().ReadLog(DailyLogFileName());
    EXPECT_NE(log.find("image not decoded"), std::string::npos) << log;
}

TEST_F(PaintModuleTest, MakeBlitParamsTakesTheRecordsClientCoordinates)
{
    struct Case {
        double x, y, w, h, angle;
        std::int32_t centreX, centreY, width, height, radius;
    };
    // Coordinates and sizes are cut toward zero: -3.9 becomes -3, where rounding down would give
    // -4. The radius is half the diagonal, cut as well: 71 x 96 has a diagonal of about 119.4, so
    // 59. An object with a side of 0 gets radius 0, although half its diagonal would be 4.
    const Case cases[] = {
        {100.7, 50.2, 10, 10, 0, 100, 50, 10, 10, 7},
        {-3.9, 7.9, 5.5, 4.2, 30, -3, 7, 5, 4, 3},
        {0, 0, 0, 8, 0, 0, 0, 0, 8, 0},
        {640, 360, 71, 96, 90, 640, 360, 71, 96, 59},
    };
    for (const Case& c : cases) {
        DrawRecord record;
        record.state.x = c.x;
        record.state.y = c.y;
        record.state.width = c.w;
        record.state.height = c.h;
        record.state.angle = c.angle;
        // Flags and clip are arbitrary values that must arrive unchanged.
        record.state.flags = 0x4002;
        record.state.clip = RECT{1, 2, 3, 4};
        BlitParams params;
        Paint().MakeBlitParams(&params, &record);
        EXPECT_EQ(params.centreX, c.centreX) << c.x;
        EXPECT_EQ(params.centreY, c.centreY) << c.y;
        EXPECT_EQ(params.sceneX, c.centreX) << "the clip rectangle is in the same coordinates";
        EXPECT_EQ(params.sceneY, c.centreY);
        EXPECT_EQ(params.width, c.width);
        EXPECT_EQ(params.height, c.height);
        EXPECT_EQ(params.radius, c.radius) << c.w << " x " << c.h;
        EXPECT_EQ(params.angle, c.angle);
        EXPECT_EQ(params.flags, 0x4002);
        EXPECT_EQ(params.clip, (RECT{1, 2, 3, 4}));
    }
}

TEST_F(PaintModuleTest, FreeRecordMessageTakesTheRecordAndEveryMessageAnswersZero)
{
    // The sender hands the heap record over; the module frees it (the leak checker would see it).
    auto record = std::make_unique<ImageRecord>(SolidImage(4, 4, 0xFFFFFFFF));
    // release() gives up ownership, so from this call on the test must neither use nor free the
    // record.
    EXPECT_EQ(Paint().OnMessage(kPaintFreeRecord, ToModuleParam(record.release()), 0), 0);
    EXPECT_EQ(Paint().OnMessage(4242, 0, 0), 0);
    DisplayList empty;
    EXPECT_EQ(Paint().OnMessage(kPaintRenderList, ToModuleParam(&empty), 0), 0);
    EXPECT_FALSE(harness_.Core().SendModuleMessage(kPaintModuleId, 4242, 0));
}

TEST(PaintModuleInit, FailsWithoutTheResourceModule)
{
    // A bare engine is used in place of the harness, so no resource module is loaded. Loading the
    // paint module then returns null, while the setting still reads 1.
    HeadlessEngine engine;
    EXPECT_EQ(engine.Load(std::make_unique<GdiPaintModule>()), nullptr);
    EXPECT_EQ(engine.Core().GetIntValue(GameCore::kSettingGdiPaint), 1);
}

} // namespace
