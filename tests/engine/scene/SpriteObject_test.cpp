/*
 * Checks how a sprite handles the frames and the size of its image. The first two tests use a bare
 * SpriteObject with no engine behind it, since frame arithmetic needs only the image. The last one
 * creates a sprite through the object module, because registration and redrawing show only in a
 * running scene.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/pps/ImageRecord.h"
#include "engine/scene/SpriteObject.h"
#include "tests/support/PaintHarness.h"
#include "tests/support/SceneHarness.h"

namespace {

// A 32-bit record of frames 3 x 2 pixels, frame i shown for delays[i] ms.
ImageRecord Animation(const std::vector<std::uint32_t>& delays)
{
    ImageRecord r;
    r.serial = 3;
    r.width = 3;
    r.height = 2;
    r.frameCount = static_cast<std::uint16_t>(delays.size());
    r.flags = kImageAlpha | kImageAnimated;
    // Four bytes for each pixel and all frames in one block: four frames take 3 * 2 * 4 * 4 = 96
    // bytes. make_unique zeroes them, so the pixels are transparent.
    r.dataSize = static_cast<std::uint32_t>(3 * 2 * 4 * delays.size());
    r.pixels = std::make_unique<std::uint8_t[]>(r.dataSize);
    r.delays = std::make_unique<std::uint32_t[]>(delays.size());
    for (std::size_t i = 0; i < delays.size(); ++i) {
        r.delays[i] = delays[i];
    }
    return r;
}

// The range runs from start up to but not including end, and one full cycle here lasts 100 ms.
TEST(SpriteObjectTest, SumOfFrameDurationsWrapsPastTheLastFrame)
{
    ImageRecord record = Animation({10, 20, 30, 40});
    ImageView view = WholeView(record);
    SpriteObject sprite;
    sprite.SetImage(&view, false);
    struct Case {
        int start, end, sum;
    };
    // The long case covers 40000000 frames, which are 10000000 cycles of 100 ms, plus frame 0 with
    // its 10 ms: 1000000010.
    const Case cases[] = {
        {0, 4, 100},
        {1, 3, 50},
        {3, 1, 50}, // end raised to 5: frames 3 and 0
        {2, 2, 0},
        {2, 10, 200}, // frames 2 to 9, modulo 4: two whole cycles
        {-1, 1, 50},  // frames -1 (the last) and 0
        {0, 40000001, 1000000010},
        {0, INT32_MAX, INT32_MAX}, // more than an int holds: capped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sprite.SumFrameDurations(c.start, c.end), c.sum) << c.start << " to " << c.end;
    }
    // A sprite without an image has no frames to divide by and must give 0.
    SpriteObject empty;
    EXPECT_EQ(empty.SumFrameDurations(3, 1), 0);
}

TEST(SpriteObjectTest, FrameOperationsGoToTheImage)
{
    ImageRecord record = Animation({10, 20, 30});
    ImageView view = WholeView(record);
    SpriteObject sprite;
    sprite.SetImage(&view, false);
    EXPECT_EQ(sprite.GetFrameCount(), 3);
    EXPECT_EQ(sprite.GetTotalDuration(), 60);
    // Frame numbers wrap at the count: 4 modulo 3 is frame 1, whose 20 ms are returned. Likewise
    // frame 5 below is frame 2.
    EXPECT_EQ(sprite.SetFrame(4), 20);
    EXPECT_EQ(sprite.GetFrame(), 1);
    EXPECT_EQ(sprite.NextFrame(), 30);
    EXPECT_EQ(sprite.GetFrameDuration(5), 30);
    sprite.FrameForTime(1, 25); // from frame 1: 20 ms of it, then frame 2
    EXPECT_EQ(sprite.GetFrame(), 2);
    sprite.SetKeyColour(0x80FFFFFF);
    EXPECT_EQ(sprite.GetDrawImage()->GetKeyColour(), 0x80FFFFFFu);
}

TEST(SpriteObjectTest, CreateSpriteShowsTheImageAtItsSizeAndSetImageRedraws)
{
    SceneHarness scene;
    ImageRecord record = Animation({10});
    ImageView view = WholeView(record);
    SpriteObject* sprite = scene.Objects().CreateSprite(&view, nullptr);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(scene.Objects().GetObject(sprite->GetId()), sprite);
    EXPECT_EQ(sprite->GetType(), 2);
    EXPECT_EQ(sprite->GetWidth(), 3);
    EXPECT_EQ(sprite->GetHeight(), 2);
    // The sprite refers to the caller's record and does not copy it, so the record must live as
    // long as the sprite draws it.
    EXPECT_EQ(sprite->GetDrawImage()->GetRecord(), &record);

    sprite->SetPos(50, 50);
    sprite->Show();
    sprite->Invalidate();
    scene.NextUpdate();
    // Counted after the first drawing has settled, so that the one extra frame below comes from
    // SetImage alone.
    const std::size_t frames = scene.Frames().frames.size();
    ImageView wide = view;
    wide.width = 30;
    sprite->SetImage(&wide, false); // the size stays, the change is drawn
    EXPECT_EQ(sprite->GetWidth(), 3);
    scene.NextUpdate();
    EXPECT_EQ(scene.Frames().frames.size(), frames + 1);
    EXPECT_EQ(sprite->GetDrawImage()->GetWidth(), 30);
    // With true the sprite also takes the size of the view, here 30 wide.
    sprite->SetImage(&wide, true);
    EXPECT_EQ(sprite->GetWidth(), 30);
}

} // namespace
