// The default skin as the build generated it into the program folder, loaded the way the game's
// root object loads it: every resource the code names is there with the frames and the size its
// user expects.
#include "cardgame/CardResourceNames.h"
#include "engine/render/pps/ImageRecord.h"
#include "game/GameResourceNames.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "tests/support/PaintHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

class SkinPacksTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* pack : kGamePacks) {
            ASSERT_TRUE(std::filesystem::exists(platform::NativePath(bin_ + pack)))
                << platform::GbkToUtf8(pack) << " is missing in " << bin_;
            harness_.Resources().LoadPackFile(bin_ + pack);
        }
    }

    // The image's record as the paint module decodes it; null when the name finds none.
    const ImageRecord* Find(const char* name)
    {
        ImageView view;
        harness_.Paint().GetImage(&view, name, 0);
        return view.record;
    }

    // The name resolves to an image with the frames and size its user expects.
    void ExpectImage(const SkinImage& expected)
    {
        const std::string name = platform::GbkToUtf8(expected.name);
        const ImageRecord* image = Find(expected.name);
        ASSERT_NE(image, nullptr) << name << " is not in the packs";
        EXPECT_GE(FrameCountOrOne(*image), expected.frames) << name;
        if (expected.width != 0) {
            EXPECT_EQ(image->width, expected.width) << name;
        }
        if (expected.height != 0) {
            EXPECT_EQ(image->height, expected.height) << name;
        }
        if (expected.kind == SkinImageKind::Animation) {
            EXPECT_GE(image->frameCount, 2) << name << " is played but has one frame";
            EXPECT_NE(image->flags & kImageAnimated, 0u) << name << " is played but has no frame times";
        }
    }

    // Taken before the harness points the program folder at a folder of its own.
    const std::string bin_ = platform::ProgramFolder();
    PaintHarness harness_;
};

std::uint32_t AlphaAt(const ImageRecord& image, int frame, int x, int y)
{
    const std::uint8_t* pixels = ImageFramePixels(image, std::uint32_t(frame));
    return pixels[(std::size_t(y) * image.width + std::size_t(x)) * 4 + 3];
}

TEST_F(SkinPacksTest, CardsComeInEverySizeClassWithADistinctFaceForEachCard)
{
    struct Class {
        const char* back;
        const char* face;
        int width;
        int height;
    };
    const Class classes[] = {
        {kCardBack50x68, kCardFace50x68, 50, 68},       {kCardBack71x96, kCardFace71x96, 71, 96},
        {kCardBack82x110, kCardFace82x110, 82, 110},    {kCardBack98x132, kCardFace98x132, 98, 132},
        {kCardBack118x160, kCardFace118x160, 118, 160},
    };
    for (const Class& c : classes) {
        SCOPED_TRACE(c.width);
        ExpectImage({c.back, SkinImageKind::Picture, 1, std::uint16_t(c.width), std::uint16_t(c.height)});
        ExpectImage({c.face, SkinImageKind::States, 54, std::uint16_t(c.width), std::uint16_t(c.height)});
        const ImageRecord* faces = Find(c.face);
        ASSERT_NE(faces, nullptr);
        EXPECT_EQ(faces->frameCount, 54);
        std::set<std::string> seen;
        for (int frame = 0; frame < faces->frameCount; ++frame) {
            const auto* pixels = reinterpret_cast<const char*>(ImageFramePixels(*faces, std::uint32_t(frame)));
            ASSERT_NE(pixels, nullptr);
            EXPECT_TRUE(seen.insert(std::string(pixels, ImageFrameSize(*faces))).second)
                << "frame " << frame << " repeats an earlier card";
            // A rounded card: its very corner is see-through, its middle is not.
            EXPECT_EQ(AlphaAt(*faces, frame, 0, 0), 0u) << "frame " << frame;
            EXPECT_EQ(AlphaAt(*faces, frame, c.width / 2, c.height / 2), 255u) << "frame " << frame;
        }
    }
}

} // namespace
