// The paint module in a real window under a private X server: what it renders is what the window
// shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/GdiPaintModule.h"
#include "platform/sdl/SdlPresenter.h"
#include "tests/engine/render/PaintRecords.h"
#include "tests/support/PaintHarness.h"
#include "tests/support/XvfbWindowTest.h"

namespace {

// A display list rendered into a real window under a private X server, read back from the window.
class GdiPaintWindow : public testsupport::XvfbWindowTest {};

TEST_F(GdiPaintWindow, TheWindowShowsTheRenderedFrame)
{
    std::string error;
    auto presenter = platform::SdlPresenter::Create("paint test", 64, 48, 32, &error);
    ASSERT_NE(presenter, nullptr) << error;
    PaintHarness harness(presenter.get(), 64, 48);
    GdiPaintModule& paint = harness.Paint();
    paint.Resize(64, 48);
    paint.ClearBackground(RGB(0, 0, 255));
    ImageRecord record = SolidImage(10, 6, 0x80FF0000u); // half-transparent red
    ImageRef ref = Cached(paint, "glass", &record);
    DisplayList list;
    list.rects.push_back(RECT{0, 0, 64, 48});
    list.records.push_back(Node(&ref, 20, 20, 10, 6)); // x 15..24, y 17..22
    paint.RenderFrame(&list);
    ASSERT_EQ(paint.OnMessage(kPaintPresent, 0, 0), 0);

    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(presenter->ReadBack(&shown));
    ASSERT_EQ(shown.size(), 64u * 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t expected = paint.OutputBuffer()[y * 64 + x] | 0xFF000000u;
            ASSERT_EQ(shown[y * 64 + x], expected) << "at " << x << "," << y;
        }
    }
    const std::uint32_t glass = shown[20 * 64 + 20];
    EXPECT_NEAR(static_cast<int>((glass >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(glass & 0xFF), 127, 2);
    EXPECT_EQ(shown[5 * 64 + 5], 0xFF0000FFu);
}

} // namespace
