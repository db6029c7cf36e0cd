/*
 * Tests the frame that cuts a skin into nine cells around its transparent hole and stretches them
 * around a client area. Skins are built pixel by pixel, added to the scene under a name and made
 * into frames; the tests then read the cells, the frame's canvas and the canvases attached to it.
 * Cell 0 is the whole rectangle and cells 1 to 9 run row by row from the top left. Cell 5 is thus
 * the middle: the hole in the skin, the client in the frame. The last test compares a drawn frame
 * with a stored picture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlScene.h"
#include "GoldenPicture.h"
#include "engine/controls/NineGridFrame.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr COLORREF kKey = CanvasObject::kColourKey;

// Cells compared as text show their four edges in a failure message.
std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// A w x h skin, every pixel colour(x, y) (0xAARRGGBB), except a transparent hole.
testimages::Picture Skin(int w, int h, RECT hole, std::function<std::uint32_t(int, int)> colour)
{
    testimages::Picture picture{w, h, {}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Right and bottom lie outside the hole, as usual for a RECT, so an empty RECT{} holds
            // no pixel and gives a fully opaque skin.
            const bool inHole = x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom;
            picture.argb.push_back(inHole ? 0u : colour(x, y));
        }
    }
    return picture;
}

// The colour is written as 0xRRGGBB; read back from a canvas as a COLORREF it is RGB(0x80, 0x40,
// 0x20), with the bytes the other way round.
testimages::Picture SolidSkin(int w, int h, RECT hole)
{
    return Skin(w, h, hole, [](int, int) { return kOpaque | 0x804020u; });
}

class NineGridTest : public ::testing::Test {
protected:
    NineGridTest() : scene(400, 300) {}

    // Here w and h are the client's size; the borders of the skin come on top of it.
    NineGridFrame* Frame(const std::string& skinName, COLORREF fill, int w, int h)
    {
        NineGridFrame* frame = scene.Add<NineGridFrame>();
        const ImageView skin = scene.Image(skinName);
        frame->Create(&skin, fill, w, h);
        return frame;
    }

    // Null when there is no main element or it is not a canvas.
    CanvasObject* FrameCanvas(NineGridFrame* frame) { return dynamic_cast<CanvasObject*>(frame->GetMainElement()); }

    // The child canvas of the frame canvas other than the content: the title.
    CanvasObject* TitleCanvas(NineGridFrame* frame)
    {
        // Takes the first link, so it relies on the title being attached before a content. The
        // tests that use it have no content in the frame.
        const std::vector<ChildLink>& links = FrameCanvas(frame)->GetChildLinks();
        return links.empty() ? nullptr : dynamic_cast<CanvasObject*>(links.front().child);
    }

    RECT Client(NineGridFrame* frame)
    {
        RECT r{};
        return *frame->GetClientRect(&r);
    }

    ControlScene scene;
};

// The borders are what the skin has around its hole: 20 left, 100 - 80 = 20 right, 30 above and 80
// - 70 = 10 below. The outer size is therefore 20 + 300 + 20 = 340 by 30 + 200 + 10 = 240. Corners
// keep their size, the sides stretch in one direction and the middle in both.
TEST_F(NineGridTest, AHundredByEightySkinWithItsHoleAtTwentyThirtyFramesAClientOfThreeHundredByTwoHundred)
{
    scene.AddPicture("skin", SolidSkin(100, 80, RECT{20, 30, 80, 70}));
    NineGridFrame* frame = Frame("skin", 0x8000, 300, 200);
    EXPECT_EQ(Client(frame), (RECT{20, 30, 320, 230}));
    const std::vector<RECT> source = {{0, 0, 100, 80},  {0, 0, 20, 30},   {20, 0, 80, 30},   {80, 0, 100, 30},
                                      {0, 30, 20, 70},  {20, 30, 80, 70}, {80, 30, 100, 70}, {0, 70, 20, 80},
                                      {20, 70, 80, 80}, {80, 70, 100, 80}};
    const std::vector<RECT> dest = {{0, 0, 340, 240},    {0, 0, 20, 30},      {20, 0, 320, 30},    {320, 0, 340, 30},
                                    {0, 30, 20, 230},    {20, 30, 320, 230},  {320, 30, 340, 230}, {0, 230, 20, 240},
                                    {20, 230, 320, 240}, {320, 230, 340, 240}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Text(frame->GetSourceCell(i)), Text(source[i])) << "source cell " << i;
        EXPECT_EQ(Text(frame->GetFrameCell(i)), Text(dest[i])) << "frame cell " << i;
    }
    CanvasObject* canvas = FrameCanvas(frame);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetCanvasWidth(), 340);
    EXPECT_EQ(canvas->GetCanvasHeight(), 240);
    EXPECT_EQ(frame->GetWidth(), 340);
    CanvasObject* title = TitleCanvas(frame);
    ASSERT_NE(title, nullptr);
    // The title covers the part of the top border above the client: as wide as the client, as high
    // as the border.
    EXPECT_EQ(title->GetCanvasWidth(), 300);
    EXPECT_EQ(title->GetCanvasHeight(), 30);

    // The position is the frame's middle: 200 - 340 / 2 = 30 and 150 - 240 / 2 = 30. The title
    // begins one left border further in, at 50.
    frame->SetPos(200, 150); // the frame spans x 30 to 370 and y 30 to 270
    EXPECT_EQ(frame->GetLeft(), 30);
    EXPECT_EQ(title->GetLeft(), 50);
    EXPECT_EQ(title->GetTop(), 30);
    EXPECT_GT(title->GetZ(), canvas->GetZ());
    EXPECT_EQ(canvas->GetLayer(), kTopmostLayer);
}

TEST_F(NineGridTest, TheScanFindsTheCellsOfOddSkins)
{
    struct Case {
        std::string what;
        testimages::Picture skin;
        RECT hole;
        std::vector<RECT> empty; // cells that must be empty
        RECT topLeft;
    };
    // Opaque everywhere; transparent rows above the border; the hole reaching the skin's right edge.
    testimages::Picture rowsAbove = SolidSkin(10, 12, RECT{3, 5, 7, 9});
    // Clears the first two rows of ten pixels. The scan must not take them for the hole, so the
    // top left cell still reaches from row 0 to row 5.
    std::fill_n(rowsAbove.argb.begin(), 2 * 10, 0u);
    // Without a hole the middle cell shrinks to the point (5, 4) of the 10 x 8 skin, which leaves
    // corners of 5 x 4 and four cells without width or height. With the hole open to the right,
    // the right column begins at x 10, the skin's edge, and is 0 wide.
    const std::vector<Case> cases = {
        {"fully opaque: the corners are the quarters",
         SolidSkin(10, 8, RECT{}),
         RECT{5, 4, 5, 4},
         {{5, 0, 5, 4}, {0, 4, 5, 4}, {5, 4, 10, 4}, {5, 4, 5, 8}},
         RECT{0, 0, 5, 4}},
        {"transparent rows above the top border belong to it", rowsAbove, RECT{3, 5, 7, 9}, {}, RECT{0, 0, 3, 5}},
        {"an open side", SolidSkin(10, 8, RECT{3, 2, 10, 6}), RECT{3, 2, 10, 6}, {{10, 0, 10, 2}}, RECT{0, 0, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.AddPicture(c.what, c.skin);
        NineGridFrame* frame = Frame(c.what, kKey, 0, 0);
        EXPECT_EQ(frame->GetSourceCell(5), c.hole);
        EXPECT_EQ(frame->GetSourceCell(1), c.topLeft);
        for (const RECT& empty : c.empty) {
            bool found = false;
            // Cell 0 is the whole skin and is passed over; which of the other cells is the empty
            // one is left open.
            for (int i = 1; i <= 9; ++i) {
                found = found || frame->GetSourceCell(i) == empty;
            }
            EXPECT_TRUE(found) << "no cell " << Text(empty);
        }
    }
}

TEST_F(NineGridTest, ANewSkinKeepsTheOuterSizeAndTheClientTakesWhatTheBordersLeave)
{
    scene.AddPicture("thin", SolidSkin(100, 80, RECT{20, 30, 80, 70}));   // borders 20, 20, 30, 10
    scene.AddPicture("thick", SolidSkin(120, 100, RECT{30, 40, 90, 80})); // borders 30, 30, 40, 20
    NineGridFrame* frame = Frame("thin", 0x8000, 300, 200);
    const ImageView thick = scene.Image("thick");
    frame->LoadSkin(&thick);
    // The outer size stays 340 x 240, so the thicker borders take from the client: it ends at 340
    // - 30 = 310 and 240 - 20 = 220.
    EXPECT_EQ(Client(frame), (RECT{30, 40, 310, 220}));
    EXPECT_EQ(frame->GetFrameCell(0), (RECT{0, 0, 340, 240}));
    EXPECT_EQ(FrameCanvas(frame)->GetCanvasWidth(), 340);

    // Borders wider than the frame leave an empty client, never a negative one.
    NineGridFrame* small = Frame("thin", 0x8000, 10, 10);
    small->LoadSkin(&thick);
    // This frame was 50 x 50, but the new borders alone need 30 + 30 by 40 + 20. It grows to 60 x
    // 60, with the client empty where the borders meet.
    EXPECT_EQ(Client(small), (RECT{30, 40, 30, 40}));
    EXPECT_EQ(small->GetFrameCell(0), (RECT{0, 0, 60, 60}));
}

// A size of -5 puts the client's right edge on its left one, at 20. The other direction is not
// affected: 40 high gives 30 to 70. After Resize the canvas is 20 + 50 + 20 = 90 wide and 30 + 0 +
// 10 = 40 high.
TEST_F(NineGridTest, NegativeClientSizesCountAsZero)
{
    scene.AddPicture("skin", SolidSkin(100, 80, RECT{20, 30, 80, 70}));
    NineGridFrame* frame = Frame("skin", 0x8000, -5, 40);
    EXPECT_EQ(Client(frame), (RECT{20, 30, 20, 70}));
    frame->Resize(50, -1);
    EXPECT_EQ(Client(frame), (RECT{20, 30, 70, 30}));
    EXPECT_EQ(FrameCanvas(frame)->GetCanvasWidth(), 90);
    EXPECT_EQ(FrameCanvas(frame)->GetCanvasHeight(), 40);
}

// The client cell: the colour key leaves it transparent, another colour fills it, an image is
// stretched over it, and an empty one paints nothing over the borders around it.
TEST_F(NineGridTest, TheClientCellIsFilledTransparentOrWithTheClientImage)
{
    scene.AddPicture("skin", SolidSkin(12, 10, RECT{4, 3, 8, 7}));
    scene.AddSkin("picture", 2, 2, {0x0000FFu});
    const ImageView skin = scene.Image("skin");
    const ImageView picture = scene.Image("picture");
    struct Case {
        std::string what;
        std::function<void(NineGridFrame*)> create;
        int alpha;      // at the client's centre
        COLORREF pixel; // there, when opaque
    };
    // The functions hold both views by reference, so the views have to outlive the loop that calls
    // them.
    const std::vector<Case> cases = {
        {"the colour key", [&](NineGridFrame* f) { f->Create(&skin, kKey, 10, 6); }, 0, 0},
        {"a colour", [&](NineGridFrame* f) { f->Create(&skin, RGB(0, 128, 0), 10, 6); }, 255, RGB(0, 128, 0)},
        {"an image", [&](NineGridFrame* f) { f->CreateWithImage(&skin, &picture, 10, 6); }, 255, RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NineGridFrame* frame = scene.Add<NineGridFrame>();
        c.create(frame);
        CanvasObject* canvas = FrameCanvas(frame);
        // The borders are 4 at the sides and 3 above and below, so a client of 10 x 6 covers x 4
        // to 13 and y 3 to 8. Columns 3 and 14 are the border pixels next to it, which catches a
        // fill that is off by one.
        EXPECT_EQ(canvas->GetPixelAlpha(9, 6), c.alpha);
        EXPECT_EQ(canvas->GetPixelAlpha(4, 3), c.alpha) << "the client's first pixel";
        EXPECT_EQ(canvas->GetPixelAlpha(13, 8), c.alpha) << "and its last";
        // A transparent pixel is judged by its alpha alone.
        if (c.alpha != 0) {
            EXPECT_EQ(canvas->GetPixel(9, 6), c.pixel);
        }
        EXPECT_EQ(canvas->GetPixel(3, 6), RGB(0x80, 0x40, 0x20)) << "the left border";
        EXPECT_EQ(canvas->GetPixel(14, 6), RGB(0x80, 0x40, 0x20)) << "the right border";
    }

    // With no client the frame is only its borders, 8 x 6 pixels, so each of them can be checked
    // for the fill colour.
    NineGridFrame* empty = Frame("skin", RGB(0, 128, 0), 0, 0);
    CanvasObject* canvas = FrameCanvas(empty);
    for (int y = 0; y < canvas->GetCanvasHeight(); ++y) {
        for (int x = 0; x < canvas->GetCanvasWidth(); ++x) {
            EXPECT_NE(canvas->GetPixel(x, y), RGB(0, 128, 0)) << "(" << x << ", " << y << ")";
        }
    }
}

TEST_F(NineGridTest, ATitleSetBeforeCreateIsDrawnWhenTheFrameIs)
{
    scene.AddPicture("skin", SolidSkin(100, 80, RECT{20, 30, 80, 70}));
    NineGridFrame* frame = scene.Add<NineGridFrame>();
    frame->SetTitle("Ab"); // nothing to draw on yet
    EXPECT_EQ(frame->GetTitle(), "Ab");
    const ImageView skin = scene.Image("skin");
    frame->Create(&skin, kKey, 60, 20);
    CanvasObject* title = TitleCanvas(frame);
    // Stub boxes of size 14 from (7, 5): "A" and "b" 7 pixels wide each.
    std::string row;
    // The glyphs cover x 7 to 20, so the row from 5 to 22 has two clear pixels at each end. Being
    // 14 high from y 5, they end at y 18.
    for (int x = 5; x < 23; ++x) {
        row += title->GetPixelAlpha(x, 5) != 0 ? '#' : '.';
    }
    EXPECT_EQ(row, "..##############..");
    EXPECT_NE(title->GetPixelAlpha(7, 18), 0);
    EXPECT_EQ(title->GetPixelAlpha(7, 19), 0);
    EXPECT_EQ(title->GetPixelAlpha(7, 4), 0);
    TextStyle style;
    // This call fills style, which the next check reads.
    EXPECT_EQ(title->GetTextStyle(&style)->size, 14);
    // 宋体
    EXPECT_EQ(style.Face(), "\xCB\xCE\xCC\xE5");

    // An empty title has to wipe the glyphs already drawn, not just draw nothing.
    frame->SetTitle("");
    EXPECT_EQ(title->GetPixelAlpha(7, 5), 0);
}

TEST_F(NineGridTest, TheClientCanvasIsMadeOnceAndSitsOnTheClientCell)
{
    scene.AddPicture("skin", SolidSkin(100, 80, RECT{20, 30, 80, 70}));
    NineGridFrame* frame = Frame("skin", kKey, 60, 20);
    frame->SetPos(200, 100);
    frame->Show();
    auto* canvas = dynamic_cast<CanvasObject*>(frame->GetClientCanvas());
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(frame->GetClientCanvas(), canvas);
    EXPECT_EQ(canvas->GetCanvasWidth(), 60);
    EXPECT_EQ(canvas->GetCanvasHeight(), 20);
    // The client lies one left border, 20, and one top border, 30, inside the frame.
    EXPECT_EQ(canvas->GetLeft(), frame->GetLeft() + 20);
    EXPECT_EQ(canvas->GetTop(), frame->GetTop() + 30);
    EXPECT_NE(canvas->IsShown(), 0);
    EXPECT_GT(canvas->GetZ(), FrameCanvas(frame)->GetZ());
    frame->MoveBy(10, 5);
    EXPECT_EQ(canvas->GetLeft(), frame->GetLeft() + 20) << "the content moves with the frame";

    // The outer size changes with the client, and the frame's left edge may move. The offsets are
    // measured from the new edges and stay 20 and 30 because the borders are the same.
    frame->SetClientSize(80, 30); // the content follows the client cell's size and place
    EXPECT_EQ(canvas->GetCanvasWidth(), 80);
    EXPECT_EQ(canvas->GetWidth(), 80);
    EXPECT_EQ(canvas->GetTop(), frame->GetTop() + 30);
    EXPECT_EQ(canvas->GetLeft(), frame->GetLeft() + 20);
}

// The content is held by id: the same object set again stays, a new one replaces (and deletes)
// the one before, a content deleted elsewhere leaves nothing behind, and a content that is not a
// canvas is sized without being resampled.
TEST_F(NineGridTest, ContentIsHeldByIdAndReplacedOnlyByAnotherObject)
{
    scene.AddPicture("skin", SolidSkin(100, 80, RECT{20, 30, 80, 70}));
    NineGridFrame* frame = Frame("skin", kKey, 60, 20);
    frame->Show();
    CanvasObject* first = scene.Objects().CreateCanvas(5, 5, kKey, nullptr);
    const int firstId = first->GetId();
    frame->SetContent(first);
    frame->SetContent(first);
    // A replaced content is deleted in a later update, so a wrong deletion would show only after
    // these.
    scene.NextUpdate();
    scene.NextUpdate();
    ASSERT_EQ(scene.Objects().GetObject(firstId), first) << "setting the content again deletes nothing";
    EXPECT_EQ(frame->GetClientCanvas(), first);
    EXPECT_NE(first->IsShown(), 0);
    frame->Redraw();
    // The canvas of 5 x 5 has taken the client's width.
    EXPECT_EQ(first->GetCanvasWidth(), 60);

    SpriteObject* sprite = scene.Objects().CreateSprite(nullptr, nullptr);
    frame->SetContent(sprite);
    // Hidden at once but not yet deleted, so the pointer can still be used; after the updates only
    // the id is.
    EXPECT_EQ(first->IsShown(), 0);
    scene.NextUpdate();
    scene.NextUpdate();
    EXPECT_EQ(scene.Objects().GetObject(firstId), nullptr) << "the content before is deleted";
    frame->SetClientSize(40, 10);
    // A sprite without an image has no pixels to resample; only its shown size follows the client.
    EXPECT_EQ(sprite->GetWidth(), 40);
    EXPECT_EQ(sprite->GetLeft(), frame->GetLeft() + 20);

    // Deleted without telling the frame. As the frame keeps an id, its lookup finds nothing, and
    // GetClientCanvas then makes a new canvas at the current client size.
    scene.Objects().DeleteObject(sprite->GetId());
    frame->Redraw(); // nothing left to size
    auto* fresh = dynamic_cast<CanvasObject*>(frame->GetClientCanvas());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetCanvasWidth(), 40);

    const int freshId = fresh->GetId();
    // Setting null takes the content out and deletes it, just as a replacement does.
    frame->SetContent(nullptr);
    scene.NextUpdate();
    scene.NextUpdate();
    EXPECT_EQ(scene.Objects().GetObject(freshId), nullptr);
}

// A frame of distinct cells, stretched around a green client with a title of stub boxes, as the
// paint module shows it over a grey background.
TEST_F(NineGridTest, AFrameLooksAsStored)
{
    // Columns 0-5, 6-17, 18-23 and rows 0-19, 20-25, 26-29: each cell a colour of its own, the
    // skin's outermost pixels dark, so that the stretching shows.
    const auto colour = [](int x, int y) -> std::uint32_t {
        // Tested before the cells, so the dark line runs through all the outer cells and shows how
        // far each one was stretched.
        if (x == 0 || y == 0 || x == 23 || y == 29) {
            return kOpaque | 0x202020u;
        }
        const int column = x < 6 ? 0 : x < 18 ? 1 : 2;
        const int row = y < 20 ? 0 : y < 26 ? 1 : 2;
        // The 0 in the middle is never used, because Skin does not ask for a colour inside the
        // hole.
        static const std::uint32_t colours[3][3] = {
            {0xE0C080u, 0xF0E0A0u, 0xC0A060u}, {0xA0C0E0u, 0u, 0x6080C0u}, {0xC080A0u, 0xE0A0C0u, 0xA06080u}};
        return kOpaque | colours[row][column];
    };
    scene.AddPicture("golden", Skin(24, 30, RECT{6, 20, 18, 26}, colour));
    // The capture reaches past the frame, so the ground must have a known colour.
    scene.Root().ClearBackground(RGB(0x40, 0x40, 0x40));
    NineGridFrame* frame = scene.Add<NineGridFrame>();
    frame->SetTitle("Ab");
    const ImageView skin = scene.Image("golden");
    // The borders are 6 left and right, 20 above and 4 below: 6 + 24 + 6 = 36 and 20 + 8 + 4 = 32.
    frame->Create(&skin, RGB(0, 0x80, 0), 24, 8); // a frame of 36 x 32
    frame->SetPos(40, 30);
    frame->Show();
    frame->Invalidate();
    scene.Redraw();
    // Centred on (40, 30), the frame covers x 22 to 58 and y 14 to 46; the capture of 48 x 44 from
    // (16, 8) leaves a margin of 6 on each side.
    EXPECT_TRUE(MatchesGolden("ninegrid", scene.Capture(16, 8, 48, 44)));
}

} // namespace
