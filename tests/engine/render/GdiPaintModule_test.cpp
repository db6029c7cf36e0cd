/*
 * Renders small display lists through a GdiPaintModule and compares pixels of its buffers and of
 * the presenter behind it. A list holds dirty rectangles and nodes, and a node points to a
 * reference to a cached image, here mostly of one colour. RenderFrame clamps the rectangles, draws
 * the nodes over the background inside them and hands the result to the presenter; Present is a
 * separate step. Resize has to come first, because there are no buffers to draw into before it.
 * The harness takes a pointer to the presenter, so the presenter is declared first and outlives
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/render/GdiPaintModule.h"
#include "platform/Rect.h"
#include "platform/null/NullPresenter.h"
#include "tests/engine/render/PaintRecords.h"
#include "tests/support/PaintHarness.h"
#include "tests/support/RecordingModule.h"
#include "tests/support/TestImageFiles.h"

namespace {

// Pixels are 0xAARRGGBB, while RGB() puts red in the low byte. ClearBackground converts between
// the two, so RGB(0, 0, 255) comes out as kBlue.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

// A module with a 100 x 100 screen. Output and Scene index with that width, so they hold only
// until a test resizes, and x and y must stay within 0 to 99.
class GdiPaintTest : public ::testing::Test {
protected:
    GdiPaintTest() { Paint().Resize(100, 100); }

    GdiPaintModule& Paint() { return harness_.Paint(); }
    std::uint32_t Output(int x, int y) { return Paint().OutputBuffer()[y * 100 + x]; }
    std::uint32_t Scene(int x, int y) { return Paint().SceneBuffer()[y * 100 + x]; }

    // A cached solid w x h image and a reference bound to it.
    ImageRef Solid(const char* name, int w, int h, std::uint32_t argb)
    {
        ImageRecord record = SolidImage(w, h, argb);
        return Cached(Paint(), name, &record);
    }

    platform::NullPresenter presenter_;
    PaintHarness harness_{&presenter_};
};

// The right edge is limited to the screen first and the left edge then to the right one: {200, 0,
// 300, 50} gets right 100 and then left 100, which leaves it empty. {50, 10, 40, 30} becomes empty
// at x 40 in the same way.
TEST(GdiPaintRectangles, DirtyRectanglesAreClampedCopiedAndInvalidated)
{
    struct Case {
        RECT dirty;
        RECT expected; // clamped; empty when nothing is copied
    };
    const Case cases[] = {
        {{-10, -10, 20, 20}, {0, 0, 20, 20}},
        {{90, 80, 130, 120}, {90, 80, 100, 100}},
        {{50, 10, 40, 30}, {40, 10, 40, 30}}, // right < left: nothing
        {{200, 0, 300, 50}, {100, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        // There is no presenter here; the output buffer and the harness's update rectangle show
        // what was copied.
        PaintHarness harness(nullptr);
        GdiPaintModule& paint = harness.Paint();
        paint.Resize(100, 100);
        paint.ClearBackground(RGB(0, 0, 255));
        DisplayList list;
        list.rects.push_back(c.dirty);
        paint.RenderFrame(&list);
        ASSERT_EQ(paint.LastRectangles().size(), 1u);
        EXPECT_EQ(paint.LastRectangles()[0], c.expected);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const bool inside =
                    x >= c.expected.left && x < c.expected.right && y >= c.expected.top && y < c.expected.bottom;
                ASSERT_EQ(paint.OutputBuffer()[y * 100 + x], inside ? kBlue : 0u) << x << "," << y;
            }
        }
        const bool empty = c.expected.right <= c.expected.left || c.expected.bottom <= c.expected.top;
        // An empty rectangle stays in LastRectangles but invalidates nothing.
        EXPECT_EQ(harness.UpdateRect(), empty ? RECT{} : c.expected);
    }
}

// Renders each set of rectangles, then the same nodes with the whole screen dirty, and compares
// pixel by pixel. The translucent node exposes double drawing: white at alpha 0x80 lifts a channel
// from 0 to about 128, and a second blend would lift it to about 192.
TEST(GdiPaintClipping, NodesAreDrawnOnlyInsideTheDirtyRectanglesAndOnceWhereTheyOverlap)
{
    struct Case {
        const char* what;
        std::vector<RECT> dirty;
    };
    const Case cases[] = {
        {"one rectangle", {{0, 0, 40, 100}}},
        {"two that overlap", {{0, 0, 40, 100}, {20, 40, 70, 70}}},
        {"one inside another, and the same one twice", {{10, 10, 90, 90}, {30, 30, 60, 60}, {10, 10, 90, 90}}},
        {"a cross and a third over its middle", {{0, 45, 100, 55}, {45, 0, 55, 100}, {40, 40, 60, 60}}},
        {"a later one holding an earlier one", {{50, 50, 60, 60}, {30, 30, 80, 80}}},
        {"partly outside the screen", {{-20, 60, 30, 130}, {20, 90, 120, 120}}},
    };
    for (const Case& c : cases) {
        platform::NullPresenter presenter;
        PaintHarness harness(&presenter);
        GdiPaintModule& paint = harness.Paint();
        paint.Resize(100, 100);
        paint.ClearBackground(RGB(0, 0, 255));
        ImageRecord redRecord = SolidImage(20, 20, kRed);
        ImageRef red = Cached(paint, "red", &redRecord);
        // Translucent, so that a pixel blended twice shows.
        ImageRecord glassRecord = SolidImage(60, 60, 0x80FFFFFFu);
        ImageRef glass = Cached(paint, "glass", &glassRecord);
        DisplayList list;
        list.rects = c.dirty;
        list.records.push_back(Node(&red, 40, 50, 20, 20));   // x 30..49, y 40..59
        list.records.push_back(Node(&glass, 50, 50, 60, 60)); // x 20..79, y 20..79
        paint.RenderFrame(&list);
        // Both buffers are copied because the second frame below overwrites them.
        const std::vector<std::uint32_t> scene(paint.SceneBuffer(), paint.SceneBuffer() + 100 * 100);
        const std::vector<std::uint32_t> output(paint.OutputBuffer(), paint.OutputBuffer() + 100 * 100);
        // The presenter receives one rectangle for each one in the list, repeated and overlapping
        // ones included.
        EXPECT_EQ(presenter.LastUpdated().size(), c.dirty.size()) << c.what;

        // The same nodes with the whole screen dirty: what every dirty pixel must show.
        DisplayList whole = list;
        whole.rects.assign(1, RECT{0, 0, 100, 100});
        // This frame draws over what the first one left, so it is a fair reference only because
        // dirty pixels start again from the background; otherwise the glass would be blended onto
        // itself.
        paint.RenderFrame(&whole);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                // PtInRect leaves out the right and bottom edges, which matches the half-open
                // rectangles used for copying.
                const bool dirty = std::any_of(c.dirty.begin(), c.dirty.end(), [&](const RECT& r) {
                    return PtInRect(r, POINT{x, y});
                });
                const std::size_t at = static_cast<std::size_t>(y) * 100 + x;
                // The buffers start zero-filled: a pixel the frame did not write is still 0.
                ASSERT_EQ(output[at], dirty ? paint.OutputBuffer()[at] : 0u)
                    << c.what << ", (" << x << ", " << y
                    << "): " << (dirty ? "not what a whole redraw shows" : "written");
                ASSERT_EQ(scene[at], dirty ? output[at] : 0u)
                    << c.what << ", (" << x << ", " << y
                    << "): " << (dirty ? "scene and output differ" : "drawn outside");
            }
        }
    }
}

TEST_F(GdiPaintTest, OnlyTheDirtyRectanglesReachThePresenter)
{
    Paint().ClearBackground(RGB(0, 0, 255));
    ImageRef red = Solid("red", 20, 20, kRed);
    DisplayList list;
    list.rects.push_back(RECT{0, 0, 40, 100});
    // A node is placed by its centre, so this one straddles the rectangle's right edge at x 40 and
    // is drawn only up to x 39.
    list.records.push_back(Node(&red, 40, 50, 20, 20)); // covers x 30..49, y 40..59
    Paint().RenderFrame(&list);

    EXPECT_EQ(Output(35, 50), kRed);
    EXPECT_EQ(Output(45, 50), 0u) << "outside the dirty rectangle the output keeps its old content";
    EXPECT_EQ(Output(10, 10), kBlue);
    EXPECT_EQ(presenter_.PixelAt(35, 50), kRed);
    EXPECT_EQ(presenter_.PixelAt(45, 50), 0u);
    ASSERT_EQ(presenter_.LastUpdated().size(), 1u);
    EXPECT_EQ(presenter_.LastUpdated()[0], (RECT{0, 0, 40, 100}));

    EXPECT_EQ(Paint().OnMessage(kPaintPresent, 0, 0), 0);
    // The count is 1 after the message, so RenderFrame updated the presenter without presenting.
    EXPECT_EQ(presenter_.PresentCount(), 1);
}

// A reference without an image and a null pointer both come before the red node, so the red pixel
// shows that neither ended the frame.
TEST_F(GdiPaintTest, AnUnboundReferenceIsSkippedAndTheFrameGoesOn)
{
    ImageRef unbound;
    ImageRef red = Solid("red", 10, 10, kRed);
    DisplayList list;
    list.rects.push_back(RECT{0, 0, 100, 100});
    list.records.push_back(Node(&unbound, 20, 20, 10, 10));
    list.records.push_back(Node(nullptr, 30, 30, 10, 10));
    list.records.push_back(Node(&red, 50, 50, 10, 10));
    Paint().RenderFrame(&list);
    // The background was never cleared in this test, so an undrawn pixel is 0.
    EXPECT_EQ(Output(20, 20), 0u);
    EXPECT_EQ(Output(50, 50), kRed);
}

TEST_F(GdiPaintTest, AReleasedImageIsDrawnInTheSameFrameOnceItCanBeLoadedAgain)
{
    // The file behind the image is what makes the reload possible: after ReleaseImage the pixels
    // can only come from decoding card.png again.
    harness_.AddFile("card.png", testimages::EncodePngRgba(testimages::Picture{4, 4, std::vector(16, kRed)}));
    harness_.Engine().AdvanceMs(1500);
    ImageRef card = Bound(Paint(), "card");
    Paint().ReleaseImage("card");

    DisplayList list;
    list.rects.push_back(RECT{0, 0, 100, 100});
    list.records.push_back(Node(&card, 10, 10, 4, 4));
    Paint().RenderFrame(&list);
    EXPECT_EQ(Output(10, 10), kRed);
    // Drawing also made the caller's reference valid again, not just the cached image.
    EXPECT_EQ(card.IsValid(), 1);
}

TEST_F(GdiPaintTest, ResizeKeepsTheBuffersForTheSameSizeAndClearsThemForANewOne)
{
    Paint().ClearBackground(RGB(255, 0, 0));
    const std::uint32_t* before = Paint().BackgroundBuffer();
    Paint().Resize(100, 100);
    // The same pointer and the same pixels show that a resize to the current size does nothing;
    // callers may keep the buffer across it.
    EXPECT_EQ(Paint().BackgroundBuffer(), before);
    EXPECT_EQ(Paint().BackgroundBuffer()[5050], kRed);
    for (int i = 0; i < 100 * 100; ++i) {
        ASSERT_EQ(Paint().BackgroundBuffer()[i], kRed) << "ClearBackground sets every pixel";
    }

    Paint().Resize(30, 20);
    EXPECT_EQ(Paint().GetScreenWidth(), 30);
    EXPECT_EQ(Paint().GetScreenHeight(), 20);
    // A different size starts from zeros, so the background has to be set again afterwards.
    EXPECT_EQ(Paint().BackgroundBuffer()[0], 0u);
    EXPECT_EQ(presenter_.Width(), 30);
    PixelSurface surface;
    Paint().GetBackgroundSurface(&surface);
    EXPECT_EQ(surface.width, 30);
    EXPECT_EQ(surface.height, 20);
    EXPECT_EQ(surface.colourKey, 0xFF00FFu);
    // The surface is a view of the module's own buffer and not a copy, so writing through it
    // changes the background.
    EXPECT_EQ(surface.pixels, Paint().BackgroundBuffer());

    // Larger again, over memory that held red: zeros too.
    Paint().ClearBackground(RGB(255, 0, 0));
    Paint().Resize(120, 110);
    for (int i = 0; i < 120 * 110; ++i) {
        ASSERT_EQ(Paint().BackgroundBuffer()[i], 0u) << "pixel " << i;
    }
}

// Unlike a node, the image is placed by its top left corner: 6 x 4 at (10, 20) covers x 10 to 15
// and y 20 to 23. The checks take two opposite corners and the first pixel beyond the top, right
// and bottom edges.
TEST_F(GdiPaintTest, DrawToBackgroundPlacesTheImageByItsTopLeft)
{
    ImageRef red = Solid("red", 6, 4, kRed);
    ImageView view;
    red.GetView(&view);
    Paint().DrawToBackground(&view, 10, 20, 6, 4, 0.0);
    const std::uint32_t* bg = Paint().BackgroundBuffer();
    EXPECT_EQ(bg[20 * 100 + 10], kRed);
    EXPECT_EQ(bg[23 * 100 + 15], kRed);
    EXPECT_EQ(bg[19 * 100 + 10], 0u);
    EXPECT_EQ(bg[20 * 100 + 16], 0u);
    EXPECT_EQ(bg[24 * 100 + 10], 0u);
}

// Images can be cached and viewed before a size is set, but there is nothing to draw into yet.
// Each drawing call must return without touching a buffer or the presenter.
TEST(GdiPaintBeforeResize, DropsListsAndPresentsNothing)
{
    platform::NullPresenter presenter;
    PaintHarness harness(&presenter);
    GdiPaintModule& paint = harness.Paint();
    ImageRecord record = SolidImage(4, 4, kRed);
    ImageRef ref = Cached(paint, "red", &record);
    ImageView view;
    ref.GetView(&view);
    DisplayList list;
    list.rects.push_back(RECT{0, 0, 50, 50});
    list.records.push_back(Node(&ref, 10, 10, 4, 4));

    paint.RenderFrame(&list);
    paint.ClearBackground(RGB(1, 2, 3));
    paint.DrawToBackground(&view, 0, 0, 4, 4, 0.0);
    EXPECT_EQ(paint.Present(), 0);
    PixelSurface surface;
    paint.GetBackgroundSurface(&surface);
    EXPECT_EQ(surface.pixels, nullptr);
    EXPECT_EQ(surface.width, 0);
    EXPECT_EQ(presenter.UpdateCount(), 0);
    EXPECT_EQ(presenter.PresentCount(), 0);
    // Nothing was invalidated either, although the list had a rectangle that is not empty.
    EXPECT_EQ(harness.UpdateRect(), RECT{});
}

// At 16 bits the channels keep 5, 6 and 5 bits: 0x12, 0x34 and 0x56 shrink to 2, 13 and 10, which
// pack to 0x11AA. At 24 bits the alpha byte is dropped, and at 32 bits the pixel passes unchanged.
TEST(GdiPaintScreenFormats, FramesAreConvertedToTheDisplaysDepth)
{
    struct Case {
        int depth;
        std::uint32_t pixel;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {16, 0xFFFF0000u, 0xF800u}, {16, 0xFF00FF00u, 0x07E0u},   {16, 0xFF0000FFu, 0x001Fu},
        {16, 0xFF123456u, 0x11AAu}, {24, 0xFF123456u, 0x123456u}, {32, 0x80123456u, 0x80123456u},
    };
    for (const Case& c : cases) {
        platform::NullPresenter presenter(c.depth);
        PaintHarness harness(&presenter);
        GdiPaintModule& paint = harness.Paint();
        EXPECT_EQ(paint.GetScreenDepth(), c.depth);
        paint.Resize(8, 8);
        ImageRecord record = SolidImage(8, 8, c.pixel);
        // With alpha in use, the 0x80 pixel would be blended with the background and could not be
        // compared as it stands.
        record.flags = 0; // no alpha: copied as it is
        ImageRef ref = Cached(paint, "p", &record);
        DisplayList list;
        list.rects.push_back(RECT{0, 0, 8, 8});
        list.records.push_back(Node(&ref, 4, 4, 8, 8));
        paint.RenderFrame(&list);
        EXPECT_EQ(presenter.PixelAt(3, 5), c.expected)
            << "depth " << c.depth << ": " << std::hex << c.pixel << " expected " << c.expected << ", got "
            << presenter.PixelAt(3, 5);
        if (c.depth != 32) {
            // Only converted depths are checked here: 64 pixels take 128 bytes at 16 bits and 192
            // at 24.
            EXPECT_EQ(paint.ScreenBuffer().size(), 8u * 8 * (c.depth / 8));
        }
    }
}

// A display that claims a depth the module cannot produce.
class EightBitPresenter : public platform::Presenter {
public:
    int Depth() const override { return 8; }
    // Resizing succeeds, so the depth is the only thing the module can object to.
    bool Resize(int width, int height) override
    {
        width_ = width;
        height_ = height;
        return true;
    }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Update(const void*, const RECT*, std::size_t) override
    {
        ++updates;
        return true;
    }
    bool Present() override { return true; }

    // Counts the frames handed over; it has to stay 0 for an unsupported depth.
    int updates = 0;

private:
    int width_ = 0;
    int height_ = 0;
};

TEST(GdiPaintScreenFormats, AnUnsupportedDepthSendsANoticeEachFrameAndShowsNothing)
{
    EightBitPresenter presenter;
    PaintHarness harness(&presenter);
    auto sink = std::make_unique<RecordingModule>(ErrorSinkId, "sink");
    // Taken before the sink is moved into the engine; the log is shared and can still be read
    // afterwards.
    const auto log = sink->GetLog();
    harness.Engine().Load(std::move(sink));
    GdiPaintModule& paint = harness.Paint();
    paint.Resize(10, 10);
    DisplayList list;
    list.rects.push_back(RECT{0, 0, 10, 10});
    paint.RenderFrame(&list);
    // The second frame shows that the notice is repeated and not sent only once.
    paint.RenderFrame(&list);
    int notices = 0;
    for (const auto& m : log->messages) {
        // The sink may receive other messages too, so only this notice is counted.
        notices += m.message == kNoticeScreenDepth ? 1 : 0;
    }
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(presenter.updates, 0);
}

// Building the harness is enough: loading the module sets the setting and writes the line to the
// run log, with no size or frame needed.
TEST(GdiPaintInit, LogsItsLoadAndSetsTheGdiSetting)
{
    PaintHarness harness;
    EXPECT_EQ(harness.Core().GetIntValue(GameCore::kSettingGdiPaint), 1);
    const std::string log = harness.Folder().ReadLog(kRunLogFileName);
    EXPECT_NE(log.find("GDI PaintModule Load!"), std::string::npos) << log;
}

} // namespace
