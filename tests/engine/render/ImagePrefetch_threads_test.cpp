#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/PackBuilder.h"
#include "engine/core/PackFile.h"
#include "engine/core/ResourceCategories.h"
#include "engine/render/ImagePrefetch.h"
#include "engine/render/pps/PpsCodec.h"
#include "tests/engine/render/pps/PpsTestImages.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/PageResidence.h"
#include "tests/support/PaintHarness.h"

namespace {

using ppsimages::ExpectSameImage;
using ppsimages::MakeImage;
using ppsimages::Shape;

struct Picture {
    std::string name; // without ".pps"
    std::vector<std::uint8_t> file;
};

// Pictures of every shape the start's packs hold (32-bit with and without alpha or a key, 8-bit with
// a palette, animations), at different sizes so that several share no length, and one pair of
// different files of the same length.
std::vector<Picture> SamplePictures()
{
    const Shape shapes[] = {
        {false, false, false, 1}, {false, true, false, 1}, {false, false, true, 1}, {true, false, false, 1},
        {true, true, true, 1},    {false, true, false, 4}, {true, false, true, 3},
    };
    std::vector<Picture> pictures;
    for (int copy = 0; copy < 4; ++copy) {
        for (std::size_t s = 0; s < std::size(shapes); ++s) {
            const ImageRecord image = MakeImage(shapes[s], static_cast<std::uint16_t>(20 + 7 * copy + s),
                                                static_cast<std::uint16_t>(9 + copy), 11 + copy);
            std::string error;
            std::vector<std::uint8_t> file = PpsEncode(image, nullptr, 5, &error);
            EXPECT_FALSE(file.empty()) << error;
            pictures.push_back({"pic" + std::to_string(copy) + "_" + std::to_string(s), std::move(file)});
        }
    }
    // The same length as the first picture, other bytes: a flipped pixel byte near the end.
    Picture twin{"twin", pictures.front().file};
    twin.file[twin.file.size() - 3] ^= 0x5A;
    pictures.push_back(std::move(twin));
    return pictures;
}

// Writes the pictures as a pack file.
void WritePack(const std::filesystem::path& file, const std::vector<Picture>& pictures)
{
    PackBuilder builder;
    for (const Picture& p : pictures) {
        EXPECT_TRUE(builder.Add(p.name + ".imge", TypeHash(".pps"), p.file));
    }
    const std::vector<std::uint8_t> bytes = *builder.Build();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Where the pack file's entries lie.
std::vector<ImagePrefetch::Place> PlacesOf(const std::filesystem::path& file)
{
    const PackFile pack(file.string());
    EXPECT_TRUE(pack.IsOpen());
    std::vector<ImagePrefetch::Place> places;
    for (std::uint32_t i = 0; i < pack.EntryCount(); ++i) {
        places.push_back({pack.EntryAt(i).offset, pack.EntryAt(i).length});
    }
    return places;
}

// A paint module with the pictures' pack loaded and its pictures prefetched, every one decoded.
class PrefetchedPack {
public:
    explicit PrefetchedPack(const std::vector<Picture>& pictures)
    {
        WritePack(harness_.Folder().Path() / "skin.qvr", pictures);
        EXPECT_GT(harness_.Resources().LoadPackFile(PackPath()), 0);
        Paint().PrefetchPackImages(PackPath());
        if (Paint().Prefetch() != nullptr) {
            Paint().Prefetch()->WaitUntilIdle();
        }
    }
    PaintHarness& Harness() { return harness_; }
    GdiPaintModule& Paint() { return harness_.Paint(); }
    std::string PackPath() const { return (harness_.Folder().Path() / "skin.qvr").string(); }

private:
    PaintHarness harness_;
};

// The record the module gives for the image, or an empty one.
const ImageRecord* Shown(GdiPaintModule& paint, const std::string& name)
{
    ImageView view;
    paint.GetImage(&view, name.c_str(), 0);
    return view.record;
}

// The records of a module that decodes every picture itself, to compare with. The module's engine
// is gone when the constructor returns, as an engine's manual clock is the only one while it lives.
class DirectDecode {
public:
    explicit DirectDecode(const std::vector<Picture>& pictures)
    {
        PaintHarness harness;
        for (const Picture& p : pictures) {
            harness.AddFile(p.name + ".pps", p.file);
        }
        for (const Picture& p : pictures) {
            if (const ImageRecord* record = Shown(harness.Paint(), p.name)) {
                CopyImageRecord(record, &records_[p.name], true);
            }
        }
    }
    const ImageRecord* Record(const std::string& name) const
    {
        const auto found = records_.find(name);
        return found != records_.end() ? &found->second : nullptr;
    }

private:
    std::map<std::string, ImageRecord> records_;
};

TEST(ImagePrefetch, PicturesTakenFromThePrefetchAreTheOnesADirectDecodeGives)
{
    const std::vector<Picture> pictures = SamplePictures();
    const DirectDecode direct(pictures);
    PrefetchedPack prefetched(pictures);
    GdiPaintModule& paint = prefetched.Paint();
    ImagePrefetch* prefetch = paint.Prefetch();
    if (ImagePrefetch::DefaultThreadCount() == 0) {
        EXPECT_EQ(prefetch, nullptr) << "a one-core machine decodes on the user-interface thread only";
    } else {
        ASSERT_NE(prefetch, nullptr);
        ASSERT_EQ(prefetch->PendingCount(), pictures.size());
    }
    // In an order of their own, as objects ask for them, not the pack's.
    std::vector<std::size_t> order(pictures.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    std::size_t taken = 0;
    for (const std::size_t i : order) {
        const std::string& name = pictures[i].name;
        const ImageRecord* expected = direct.Record(name);
        const ImageRecord* got = Shown(paint, name);
        ASSERT_NE(expected, nullptr) << name;
        ASSERT_NE(got, nullptr) << name;
        ExpectSameImage(*expected, *got, name);
        EXPECT_EQ(got->framesPerRow, 1) << name;
        if (prefetch != nullptr) {
            ++taken;
            EXPECT_EQ(prefetch->PendingCount(), pictures.size() - taken) << name << " was decoded again";
        }
    }
}

TEST(ImagePrefetch, AKeyRegisteredAgainFromALooseFileIsNotServedThePacksPicture)
{
    const std::vector<Picture> pictures = SamplePictures();
    const DirectDecode direct(pictures);
    PrefetchedPack prefetched(pictures);
    PaintHarness& harness = prefetched.Harness();
    // pic0_0 comes again as a loose file with the twin's bytes (the same length, other pixels).
    const Picture& twin = pictures.back();
    const std::string loose = harness.Folder().SystemFolder() + pictures.front().name + ".pps";
    std::ofstream(std::filesystem::path(loose), std::ios::binary)
        .write(reinterpret_cast<const char*>(twin.file.data()), static_cast<std::streamsize>(twin.file.size()));
    ASSERT_FALSE(IsNullKey(harness.Resources().RegisterFile(loose)));

    const ImageRecord* got = Shown(prefetched.Paint(), pictures.front().name);
    ASSERT_NE(got, nullptr);
    ExpectSameImage(*direct.Record("twin"), *got, "the loose file's picture");
}

TEST(ImagePrefetch, TheWorkersAreJoinedAndWhatWasNotTakenFreedAfterTheFirstFrameAndAtRelease)
{
    const std::vector<Picture> pictures = SamplePictures();
    for (const bool byFrame : {true, false}) {
        PrefetchedPack prefetched(pictures);
        GdiPaintModule& paint = prefetched.Paint();
        if (ImagePrefetch::DefaultThreadCount() > 0) {
            ASSERT_NE(paint.Prefetch(), nullptr);
            EXPECT_TRUE(paint.Prefetch()->Running());
        }
        ASSERT_NE(Shown(paint, pictures[3].name), nullptr);
        if (byFrame) {
            // The window's first paint presents the first frame; the workers then end of themselves,
            // and the module's next update after that joins them.
            prefetched.Harness().Core().SendModuleMessage(kPaintModuleId, kPaintPresent, 0);
            ASSERT_NE(Shown(paint, pictures[5].name), nullptr) << "decoded where asked for";
            for (int tries = 0; tries < 1000000 && paint.Prefetch() != nullptr; ++tries) {
                paint.Update();
                std::this_thread::yield();
            }
        } else {
            paint.Release();
        }
        EXPECT_EQ(paint.Prefetch(), nullptr) << (byFrame ? "after the first frame" : "at release");
        // The start is over: a pack loaded later is decoded where it is asked for.
        paint.PrefetchPackImages(prefetched.PackPath());
        EXPECT_EQ(paint.Prefetch(), nullptr);
        if (byFrame) {
            ASSERT_NE(Shown(paint, pictures[4].name), nullptr);
        }
    }
}

TEST(ImagePrefetch, AFileThatDoesNotDecodeIsLoggedOnceWhenAskedFor)
{
    std::vector<Picture> pictures = SamplePictures();
    Picture broken{"broken", pictures[2].file};
    broken.file.resize(broken.file.size() - 9);
    pictures.push_back(broken);
    PrefetchedPack prefetched(pictures);
    GdiPaintModule& paint = prefetched.Paint();
    const auto count = [&] {
        const std::string log = prefetched.Harness().Folder().ReadLog(DailyLogFileName());
        std::size_t n = 0;
        for (std::size_t at = log.find("image not decoded"); at != std::string::npos;
             at = log.find("image not decoded", at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count(), 0u) << "nothing is logged for a picture nobody asked for";
    EXPECT_EQ(Shown(paint, "broken"), nullptr);
    EXPECT_EQ(count(), 1u);
}

// A picture that does not decode gives its decoded size back to the budget once, when its decode
// failed: the file's bytes, which the prefetch keeps until its end, stay counted after it is taken.
TEST(ImagePrefetch, APictureThatDoesNotDecodeGivesItsDecodedSizeBackOnce)
{
    Picture broken{"broken", SamplePictures()[2].file};
    broken.file.resize(broken.file.size() - 9);
    TempProgramFolder folder;
    const std::filesystem::path file = folder.Path() / "skin.qvr";
    WritePack(file, {broken});
    ImagePrefetch prefetch(1);
    prefetch.Add(file, PlacesOf(file));
    prefetch.WaitUntilIdle();
    EXPECT_EQ(prefetch.HeldBytes(), broken.file.size()) << "the failed decode gave back what it would have made";
    ImageRecord record;
    ImagePrefetch::Taken taken;
    ASSERT_TRUE(prefetch.Take(broken.file.data(), static_cast<std::uint32_t>(broken.file.size()), &record, &taken));
    EXPECT_EQ(taken.size, 0u);
    EXPECT_EQ(prefetch.HeldBytes(), broken.file.size()) << "the file's bytes are still held";
}

// The colour of the i-th of ManyPictures: no two alike.
std::uint32_t ColourOf(std::size_t i)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(i) * 2654435761u & 0xFFFFFFu);
}

// count pictures that decode to width x height each: with distinct, of a colour of their own; else
// all of the first one's colour (encoded once, as a large picture takes a while).
std::vector<Picture> ManyPictures(int count, int width, int height, bool distinct)
{
    std::vector<Picture> pictures;
    std::vector<std::uint8_t> file;
    for (int i = 0; i < count; ++i) {
        if (distinct || file.empty()) {
            const ImageRecord image = SolidImage(width, height, ColourOf(distinct ? static_cast<std::size_t>(i) : 0));
            std::string error;
            file = PpsEncode(image, nullptr, 5, &error);
            EXPECT_FALSE(file.empty()) << error;
        }
        pictures.push_back({"many" + std::to_string(i), file});
    }
    return pictures;
}

// The start's own pictures in a first pack, then a pack that would cost far more than the budget:
// 80 files of 1.3 KB that decode to 16 MiB each, or more pictures than the budget's entries. The
// prefetch holds no more than its budget at any time, the first pack's pictures are all decoded
// ahead, and every picture past the budget still shows, decoded where it is asked for.
TEST(ImagePrefetch, APackPastTheBudgetIsLeftToBeDecodedWhereAskedFor)
{
    const ImagePrefetch::Budget budget;
    struct Case {
        const char* what;
        int count;
        int side;
        bool distinct;
    };
    const Case cases[] = {
        {"80 pictures of 2048 x 2048", 80, 2048, false},
        {"more pictures than the entries", static_cast<int>(budget.entries) + 100, 2, true},
    };
    const std::vector<Picture> start = SamplePictures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Picture> large = ManyPictures(c.count, c.side, c.side, c.distinct);
        PaintHarness harness;
        const std::filesystem::path first = harness.Folder().Path() / "frame.qvr";
        const std::filesystem::path second = harness.Folder().Path() / "common.qvr";
        WritePack(first, start);
        WritePack(second, large);
        ASSERT_GT(harness.Resources().LoadPackFile(first.string()), 0);
        ASSERT_GT(harness.Resources().LoadPackFile(second.string()), 0);
        GdiPaintModule& paint = harness.Paint();
        paint.SetPrefetchThreadsForTesting(2); // a one-core machine has none of its own
        paint.PrefetchPackImages(first.string());
        paint.PrefetchPackImages(second.string());
        ImagePrefetch* prefetch = paint.Prefetch();
        ASSERT_NE(prefetch, nullptr);
        prefetch->WaitUntilIdle();
        EXPECT_LE(prefetch->MostHeldBytes(), budget.bytes);
        EXPECT_LE(prefetch->PendingCount(), budget.entries);
        // What the start asks for first was queued first: each of its pictures is taken, not decoded.
        for (std::size_t i = 0; i < start.size(); ++i) {
            const std::size_t pending = prefetch->PendingCount();
            ASSERT_NE(Shown(paint, start[i].name), nullptr) << start[i].name;
            EXPECT_EQ(prefetch->PendingCount(), pending - 1) << start[i].name << " was not prefetched";
        }
        for (std::size_t i = 0; i < large.size(); i += large.size() / 8) {
            const ImageRecord* got = Shown(paint, large[i].name);
            ASSERT_NE(got, nullptr) << large[i].name;
            EXPECT_EQ(got->width, c.side) << large[i].name;
            const ImageRecord expected = SolidImage(1, 1, ColourOf(c.distinct ? i : 0));
            EXPECT_EQ(std::memcmp(got->pixels.get(), expected.pixels.get(), 4), 0) << large[i].name;
            paint.ReleaseImage(large[i].name.c_str());
        }
        EXPECT_LE(prefetch->MostHeldBytes(), budget.bytes);
    }
}

// A renderer whose ".pps" decoder is its own: every picture it is asked for comes out as one grey
// pixel, the prefetch or not.
class OwnDecoder : public GdiPaintModule {
public:
    int DecodePps(const std::uint8_t* bytes, std::uint32_t length, ImageRecord* out) override
    {
        (void)bytes;
        (void)length;
        ++calls;
        *out = SolidImage(1, 1, 0xFF808080u);
        return 4;
    }
    int calls = 0;
};

TEST(ImagePrefetch, ASubclassesOwnDecoderStillDecodesEveryPicture)
{
    const std::vector<Picture> pictures = SamplePictures();
    TempProgramFolder folder;
    const std::filesystem::path file = folder.Path() / "skin.qvr";
    WritePack(file, pictures);
    HeadlessEngine engine;
    ResourceModule* resources = engine.Load(std::make_unique<ResourceModule>(), true, true);
    OwnDecoder* paint = engine.Load(std::make_unique<OwnDecoder>(), true, true);
    ASSERT_NE(resources, nullptr);
    ASSERT_NE(paint, nullptr);
    ASSERT_GT(resources->LoadPackFile(file.string()), 0);
    paint->PrefetchPackImages(file.string());
    if (paint->Prefetch() != nullptr) {
        paint->Prefetch()->WaitUntilIdle();
    }
    for (const Picture& p : pictures) {
        const ImageRecord* got = Shown(*paint, p.name);
        ASSERT_NE(got, nullptr) << p.name;
        EXPECT_EQ(got->width, 1) << p.name << ": the pack's picture instead of the subclass's";
    }
    EXPECT_EQ(paint->calls, static_cast<int>(pictures.size()));
    engine.Core().UnloadAll();
}

// The workers against the user-interface thread taking pictures as they come, from the first one
// on: every record is the direct decode's, whatever state its job was in (the thread sanitizer
// build runs this).
TEST(ImagePrefetch, TakesWhileTheWorkersDecodeGiveTheDirectRecords)
{
    const std::vector<Picture> pictures = SamplePictures();
    std::vector<ImageRecord> expected(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        std::string failure;
        ASSERT_GT(PaintModule::DecodePpsQuietly(pictures[i].file.data(),
                                                static_cast<std::uint32_t>(pictures[i].file.size()), &expected[i],
                                                &failure),
                  0u)
            << failure;
    }
    TempProgramFolder folder;
    const std::filesystem::path file = folder.Path() / "skin.qvr";
    WritePack(file, pictures);
    const std::vector<ImagePrefetch::Place> places = PlacesOf(file);
    for (const unsigned threads : {1u, 3u}) {
        for (int round = 0; round < 5; ++round) {
            ImagePrefetch prefetch(threads);
            prefetch.Add(file, places);
            std::size_t taken = 0;
            for (std::size_t i = 0; i < pictures.size(); ++i) {
                const std::size_t at = (i * 7 + static_cast<std::size_t>(round)) % pictures.size();
                ImageRecord record;
                ImagePrefetch::Taken result;
                const Picture& p = pictures[at];
                if (!prefetch.Take(p.file.data(), static_cast<std::uint32_t>(p.file.size()), &record, &result)) {
                    continue;
                }
                ++taken;
                ASSERT_GT(result.size, 0u) << p.name << ": " << result.failure;
                ExpectSameImage(expected[at], record, p.name);
            }
            EXPECT_LE(taken, pictures.size());
            // Bytes that were never queued are nobody's.
            ImageRecord none;
            ImagePrefetch::Taken result;
            const std::vector<std::uint8_t> other(pictures[1].file.size(), 0x11);
            EXPECT_FALSE(prefetch.Take(other.data(), static_cast<std::uint32_t>(other.size()), &none, &result));
            prefetch.Stop();
            EXPECT_EQ(prefetch.PendingCount(), 0u);
        }
    }
}

TEST(ImagePrefetch, TheWorkersAreNamedAndStopEndsThemWhileTheyDecode)
{
    const std::vector<Picture> pictures = SamplePictures();
    TempProgramFolder folder;
    const std::filesystem::path file = folder.Path() / "skin.qvr";
    WritePack(file, pictures);
    const std::vector<ImagePrefetch::Place> places = PlacesOf(file);
    const auto named = [] { return testsupport::ThreadsNamed("image prefetch"); };
    {
        ImagePrefetch prefetch(2);
        prefetch.Add(file, places);
        ASSERT_TRUE(prefetch.Running());
        prefetch.WaitUntilIdle();
        // A worker that found nothing left to decode may not have run yet.
        for (int tries = 0; tries < 1000000 && named() < 2; ++tries) {
            std::this_thread::yield();
        }
        EXPECT_EQ(named(), 2);
        prefetch.Stop();
        EXPECT_FALSE(prefetch.Running());
        // A joined thread's task leaves the list a moment after the join.
        for (int tries = 0; tries < 1000000 && named() > 0; ++tries) {
            std::this_thread::yield();
        }
        EXPECT_EQ(named(), 0);
        prefetch.Stop();
        ImageRecord record;
        ImagePrefetch::Taken result;
        const std::vector<std::uint8_t>& first = pictures.front().file;
        EXPECT_FALSE(prefetch.Take(first.data(), static_cast<std::uint32_t>(first.size()), &record, &result));
        prefetch.Add(file, places);
        EXPECT_FALSE(prefetch.Running()) << "a stopped prefetch starts no workers again";
    }
    for (int round = 0; round < 10; ++round) {
        ImagePrefetch prefetch(3);
        prefetch.Add(file, places);
        if (round % 2 == 0) {
            prefetch.Stop();
        } else {
            // The workers end and free the jobs themselves; the one left to the destructor is a join.
            prefetch.Finish();
            for (int tries = 0; tries < 1000000 && !prefetch.Finished(); ++tries) {
                std::this_thread::yield();
            }
            EXPECT_TRUE(prefetch.Finished());
        }
        EXPECT_EQ(prefetch.PendingCount(), 0u);
    }
}

} // namespace
