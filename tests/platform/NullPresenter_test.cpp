/*
 * Tests NullPresenter, which keeps the picture in memory so that single pixels can be read back,
 * along with the clamping of rectangles and the table that maps a window handle to its presenter.
 * A presenter needs a successful Resize before it can present; Update then copies the given
 * rectangles out of a full frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/null/NullPresenter.h"

namespace {

using platform::NullPresenter;

// Gives each pixel its own value, so one copied from the wrong place is noticed. In a frame 100
// wide, pixel (x, y) holds y * 100 + x + 1 under an opaque alpha, and none is 0, the value of a
// pixel never written.
std::vector<std::uint32_t> NumberedFrame(int width, int height)
{
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i + 1);
    }
    return frame;
}

TEST(ClampToPicture, ClampsAsTheRectangleCopyDoes)
{
    struct Case {
        RECT in;
        RECT expected;
    };
    const Case cases[] = {
        {{-10, -10, 20, 20}, {0, 0, 20, 20}},
        {{90, 95, 120, 130}, {90, 95, 100, 100}},
        {{30, 10, 20, 40}, {20, 10, 20, 40}},         // right < left: empty
        {{200, 200, 300, 300}, {100, 100, 100, 100}}, // wholly outside: empty
        {{5, 6, 7, 8}, {5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        const RECT got = platform::ClampToPicture(c.in, 100, 100);
        EXPECT_EQ(got, c.expected) << "for {" << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom
                                   << "} got {" << got.left << "," << got.top << "," << got.right << "," << got.bottom
                                   << "}";
    }
}

TEST(NullPresenter, UpdateCopiesOnlyTheClampedDirtyRectangles)
{
    NullPresenter presenter;
    ASSERT_TRUE(presenter.Resize(100, 100));
    const auto frame = NumberedFrame(100, 100);
    // The first is cut to 20 by 20, the second becomes {40, 50, 40, 60} and is dropped as empty,
    // and the third keeps one pixel. That is why two updates are recorded for three rectangles.
    const RECT rects[] = {{-10, -10, 20, 20}, {50, 50, 40, 60}, {99, 99, 150, 150}};
    ASSERT_TRUE(presenter.Update(frame.data(), rects, 3));

    ASSERT_EQ(presenter.LastUpdated().size(), 2u);
    EXPECT_EQ(presenter.LastUpdated()[0], (RECT{0, 0, 20, 20}));
    EXPECT_EQ(presenter.LastUpdated()[1], (RECT{99, 99, 100, 100}));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool inside = (x < 20 && y < 20) || (x == 99 && y == 99);
            const std::uint32_t expected = inside ? frame[y * 100 + x] : 0;
            ASSERT_EQ(presenter.PixelAt(x, y), expected) << "at " << x << "," << y;
        }
    }
}

TEST(NullPresenter, KeepsSixteenBitWordsOfTheFrame)
{
    NullPresenter presenter(16);
    ASSERT_TRUE(presenter.Resize(3, 2));
    const std::uint16_t frame[] = {0xF800, 0x07E0, 0x001F, 1, 2, 3};
    const RECT all{0, 0, 3, 2};
    ASSERT_TRUE(presenter.Update(frame, &all, 1));
    // 3 * 2 pixels of 2 bytes each. Words are kept as given, not widened to 32-bit colours.
    EXPECT_EQ(presenter.Picture().size(), 12u);
    EXPECT_EQ(presenter.PixelAt(0, 0), 0xF800u);
    EXPECT_EQ(presenter.PixelAt(1, 0), 0x07E0u);
    EXPECT_EQ(presenter.PixelAt(2, 1), 3u);
}

TEST(NullPresenter, RefusesBadSizesAndKeepsTheOldPicture)
{
    NullPresenter presenter;
    EXPECT_FALSE(presenter.Present()) << "nothing to show before the first Resize";
    ASSERT_TRUE(presenter.Resize(4, 4));
    EXPECT_FALSE(presenter.Resize(0, 4));
    EXPECT_FALSE(presenter.Resize(4, -1));
    // The refused calls changed neither side, so the 4 by 4 picture can still be presented.
    EXPECT_EQ(presenter.Width(), 4);
    EXPECT_EQ(presenter.Height(), 4);
    EXPECT_FALSE(presenter.Update(nullptr, nullptr, 0));
    EXPECT_TRUE(presenter.Present());
}

TEST(PresenterBinding, FindsThePresenterOfItsWindowOnly)
{
    NullPresenter a;
    NullPresenter b;
    // The numbers serve only as keys; no window is created for them.
    platform::BindPresenter(7001, &a);
    platform::BindPresenter(7002, &b);
    EXPECT_EQ(platform::FindPresenter(7001), &a);
    EXPECT_EQ(platform::FindPresenter(7002), &b);
    EXPECT_EQ(platform::FindPresenter(7003), nullptr);
    platform::BindPresenter(7001, nullptr);
    EXPECT_EQ(platform::FindPresenter(7001), nullptr);
    // Both presenters are locals, so their entries must go before the test ends, or the table
    // would keep pointers to dead objects.
    platform::BindPresenter(7002, nullptr);
}

} // namespace
