/*
 * Sends small frames through an SDL presenter on a virtual X display and reads the picture back to
 * compare pixels. Each test opens its presenter through the fixture, which pins the drawing path
 * for that one creation. Frames then go through Update with their dirty rectangles, then Present,
 * then ReadBack, which yields 32-bit pixels row by row, so pixel x,y sits at y * width + x. The
 * last test hands the window's state to a separate window record and reads it back with the
 * Win32-style calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Window.h"
#include "platform/WindowDisplay.h"
#include "platform/sdl/SdlPresenter.h"
#include "tests/support/XvfbWindowTest.h"

namespace {

using platform::SdlPresenter;

// Every case runs on both paths a window can get: a texture (the software renderer's under Xvfb)
// and the window's own surface.
class SdlPresenterTest : public testsupport::XvfbWindowTest, public ::testing::WithParamInterface<SdlPresenter::Path> {
protected:
    std::unique_ptr<SdlPresenter> Open(int width, int height, int depth = 32)
    {
        std::string error;
        const SdlPresenter::Path path = GetParam();
        // The forced path is shared by later creations, so it is cleared right after Create. The
        // pointer refers to a local, which must outlive the call that uses it.
        SdlPresenter::ForcePathForTesting(&path);
        auto presenter = SdlPresenter::Create("presenter test", width, height, depth, &error);
        SdlPresenter::ForcePathForTesting(nullptr);
        // EXPECT, not ASSERT: a fatal assertion returns without a value and can't stand in a
        // function that returns one. Callers therefore check for null themselves.
        EXPECT_NE(presenter, nullptr) << error;
        if (presenter != nullptr) {
            EXPECT_EQ(presenter->GetPath(), path);
        }
        return presenter;
    }
};

TEST_P(SdlPresenterTest, ShowsExactlyTheDirtyRectanglesOfEachFrame)
{
    auto presenter = Open(40, 30);
    ASSERT_NE(presenter, nullptr);
    std::vector<std::uint32_t> frame(40 * 30, 0xFF2040C0u);
    // Both rectangles overhang the 40x30 frame and must be clipped. Right and bottom are
    // exclusive, so x 0-9, y 0-7 and x 30-39, y 20-29 remain.
    const RECT first[] = {{-5, -5, 10, 8}, {30, 20, 50, 40}};
    ASSERT_TRUE(presenter->Update(frame.data(), first, 2));
    ASSERT_TRUE(presenter->Present());

    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(presenter->ReadBack(&shown));
    ASSERT_EQ(shown.size(), frame.size());
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool dirty = (x < 10 && y < 8) || (x >= 30 && y >= 20);
            ASSERT_EQ(shown[y * 40 + x], dirty ? 0xFF2040C0u : 0xFF000000u) << "at " << x << "," << y;
        }
    }

    // A second frame changes everything, but only its one dirty rectangle reaches the window.
    std::fill(frame.begin(), frame.end(), 0xFFFFFFFFu);
    // Columns 12 and 13 over the full height, clear of both earlier rectangles.
    const RECT second{12, 0, 14, 30};
    ASSERT_TRUE(presenter->Update(frame.data(), &second, 1));
    ASSERT_TRUE(presenter->Present());
    ASSERT_TRUE(presenter->ReadBack(&shown));
    // Three pixels of row 5: x 12 is in the new strip, x 2 keeps the first frame's colour although
    // the frame is now white there, and x 20 was never dirty and stays black.
    EXPECT_EQ(shown[5 * 40 + 12], 0xFFFFFFFFu);
    EXPECT_EQ(shown[5 * 40 + 2], 0xFF2040C0u);
    EXPECT_EQ(shown[5 * 40 + 20], 0xFF000000u);
}

TEST_P(SdlPresenterTest, SixteenBitFramesShowTheirColours)
{
    auto presenter = Open(4, 1, 16);
    ASSERT_NE(presenter, nullptr);
    EXPECT_EQ(presenter->Depth(), 16);
    const std::uint16_t frame[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const RECT all{0, 0, 4, 1};
    ASSERT_TRUE(presenter->Update(frame, &all, 1));
    ASSERT_TRUE(presenter->Present());
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(presenter->ReadBack(&shown));
    // Five and six bits widen to eight within a level.
    const std::uint32_t expected[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i) {
        // Channels are compared one by one, as the tolerance of one level applies to each. Five
        // bits merely shifted up would give 0xF8 for full red, 7 short of 0xFF, and fail.
        for (int shift = 0; shift < 32; shift += 8) {
            const int want = static_cast<int>((expected[i] >> shift) & 0xFF);
            const int got = static_cast<int>((shown[i] >> shift) & 0xFF);
            EXPECT_NEAR(got, want, 1) << "pixel " << i << " byte " << shift / 8;
        }
    }
}

TEST_P(SdlPresenterTest, ResizeGivesABlackPictureOfTheNewSize)
{
    auto presenter = Open(8, 8);
    ASSERT_NE(presenter, nullptr);
    std::vector<std::uint32_t> frame(8 * 8, 0xFFFFFFFFu);
    const RECT all{0, 0, 8, 8};
    ASSERT_TRUE(presenter->Update(frame.data(), &all, 1));
    // The white picture must not survive the resize, and black is expected without another Update.
    ASSERT_TRUE(presenter->Resize(6, 5));
    // A zero width is refused, and the size checks below show that 6x5 still stands.
    EXPECT_FALSE(presenter->Resize(0, 5));
    EXPECT_EQ(presenter->Width(), 6);
    EXPECT_EQ(presenter->Height(), 5);
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(presenter->ReadBack(&shown));
    ASSERT_EQ(shown.size(), 30u);
    for (std::uint32_t p : shown) {
        ASSERT_EQ(p, 0xFF000000u);
    }
}

// Placing the window at a new size gives it a new surface (the one made with the window is freed
// when it is asked for again): the picture still reaches the window whole.
TEST_P(SdlPresenterTest, AWindowPlacedAtANewSizeShowsTheWholePicture)
{
    auto presenter = Open(40, 30);
    ASSERT_NE(presenter, nullptr);
    presenter->PlaceWindow(POINT{10, 10}, 64, 48);
    ASSERT_TRUE(presenter->Resize(64, 48));
    std::vector<std::uint32_t> frame(64 * 48, 0xFF30A050u);
    // The whole new area is dirty, so a picture still limited to the old 40x30 would fail at pixel
    // 40, the first one past the old width.
    const RECT all{0, 0, 64, 48};
    ASSERT_TRUE(presenter->Update(frame.data(), &all, 1));
    ASSERT_TRUE(presenter->Present());
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(presenter->ReadBack(&shown));
    ASSERT_EQ(shown.size(), frame.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i], 0xFF30A050u) << "pixel " << i;
    }
}

TEST_P(SdlPresenterTest, ReportsTheWindowsStateToItsWindowRecord)
{
    auto presenter = Open(50, 40);
    ASSERT_NE(presenter, nullptr);
    platform::Window window;
    ASSERT_TRUE(window.Create());
    // The record gets its client size from this report: 50x40, as the presenter was opened.
    presenter->ReportWindowState(window.GetSafeHwnd());
    RECT client{};
    ASSERT_TRUE(GetClientRect(window.GetSafeHwnd(), &client));
    EXPECT_EQ(client, (RECT{0, 0, 50, 40}));
    EXPECT_FALSE(IsIconic(window.GetSafeHwnd()));
    // With the size known, the window can be invalidated: the paint module relies on that.
    EXPECT_TRUE(InvalidateRect(window.GetSafeHwnd(), nullptr, FALSE));
    // A null rectangle invalidates the whole client area, so the update region must equal the
    // reported size.
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(window.GetSafeHwnd(), &update, FALSE));
    EXPECT_EQ(update, (RECT{0, 0, 50, 40}));
    window.Destroy();
}

INSTANTIATE_TEST_SUITE_P(Paths, SdlPresenterTest,
                         ::testing::Values(SdlPresenter::Path::kTexture, SdlPresenter::Path::kWindowSurface),
                         [](const ::testing::TestParamInfo<SdlPresenter::Path>& info) {
                             // The returned text ends each test's name, and gtest needs it unique
                             // within the suite.
                             return info.param == SdlPresenter::Path::kTexture ? "Texture" : "WindowSurface";
                         });

} // namespace
