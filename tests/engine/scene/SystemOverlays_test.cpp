#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SpriteObject.h"
#include "engine/scene/SystemOverlays.h"
#include "platform/null/NullPresenter.h"
#include "tests/support/PaintHarness.h"
#include "tests/support/StubGlyphSource.h"
#include "tests/support/TestImageFiles.h"

namespace {

// Resources, objects (text in stub boxes whose coverage is the character's code) and the GDI
// paint module over a 400 x 300 screen; one registered object to call the services on.
class SystemOverlaysTest : public ::testing::Test {
protected:
    SystemOverlaysTest()
    {
        glyphs->SetCoverageFromCode(true);
        objects = harness.Engine().Load(std::make_unique<ObjectModule>(glyphs), true, true);
        harness.Paint().Resize(400, 300);
        objects->SetViewCentre(200, 150);
        objects->SetViewSize(400, 300);
        auto owned = std::make_unique<SceneObject>();
        scene = owned.get();
        objects->AddObject(std::move(owned), nullptr);
    }

    void NextUpdate()
    {
        const std::uint32_t before = objects->GetLastTickTime();
        for (int tick = 0; tick < 1000 && objects->GetLastTickTime() == before; ++tick) {
            harness.Engine().AdvanceMs(HeadlessEngine::kTickMs);
        }
    }
    void AdvanceMs(std::uint32_t ms) { harness.Engine().AdvanceMs(ms); }

    CanvasObject* Note() { return dynamic_cast<CanvasObject*>(objects->FindObjectByName(system_overlays::kNoteName)); }
    CanvasObject* Board() { return dynamic_cast<CanvasObject*>(scene->FindSystemBoard()); }

    // The characters of a line of stub boxes of size 15 whose tops are at y: each box's alpha is
    // its code, a space has none; '#' for a double-byte character.
    static std::string Line(CanvasObject* canvas, int y)
    {
        std::string text;
        for (int x = 0; x < canvas->GetCanvasWidth();) {
            const int code = canvas->GetPixelAlpha(x, y);
            const bool wide = code >= 0xA1; // the trail bytes of the double-byte characters here
            text += wide ? "#" : code == 0 ? " " : std::string(1, static_cast<char>(code));
            x += wide ? 15 : 8;
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    platform::NullPresenter presenter;
    PaintHarness harness{&presenter, 400, 300};
    std::shared_ptr<testsupport::StubGlyphSource> glyphs = std::make_shared<testsupport::StubGlyphSource>();
    ObjectModule* objects = nullptr;
    SceneObject* scene = nullptr;
};

TEST_F(SystemOverlaysTest, TheNoteShowsTheCountsAndRefreshesOnceASecond)
{
    scene->ToggleSystemNote(TRUE);
    scene->ToggleSystemNote(TRUE); // the second call ends the first one's refresh
    CanvasObject* note = Note();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetCanvasWidth(), 100);
    EXPECT_EQ(note->GetX(), 50);
    EXPECT_EQ(note->GetY(), 50);
    EXPECT_EQ(note->GetLayer(), kTopmostLayer);
    EXPECT_NE(note->IsShown(), 0);
    NextUpdate();
    EXPECT_EQ(objects->GetTaskCount(), 1u);
    // The first refresh comes at once: two objects (the service object and the note), one task.
    EXPECT_EQ(Line(note, 0), "##:2");
    EXPECT_EQ(Line(note, 20), "##:1");
    const std::string fps = Line(note, 40);
    EXPECT_EQ(fps.substr(0, 5), "FPS :");
    EXPECT_EQ(fps.find('.'), fps.size() - 2) << fps << ": one decimal";
    EXPECT_EQ(note->GetPixel(0, 0), RGB(255, 0, 0));

    objects->CreateCanvas(1, 1, CanvasObject::kColourKey, nullptr);
    AdvanceMs(900);
    EXPECT_EQ(Line(note, 0), "##:2") << "not refreshed before its second is up";
    AdvanceMs(150);
    EXPECT_EQ(Line(note, 0), "##:3");

    scene->ToggleSystemNote(FALSE);
    NextUpdate();
    EXPECT_EQ(note->IsShown(), 0);
    EXPECT_EQ(objects->GetTaskCount(), 0u) << "switched off, the refresh has ended";
    EXPECT_EQ(Note(), note);
}

TEST_F(SystemOverlaysTest, SwitchingTheNoteOffFirstMakesItHidden)
{
    scene->ToggleSystemNote(FALSE);
    ASSERT_NE(Note(), nullptr);
    EXPECT_EQ(Note()->IsShown(), 0);
    NextUpdate();
    EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(SystemOverlaysTest, TheBoardIsSizedFromItsTextAndFadesInAtTheScreensCentre)
{
    EXPECT_EQ(scene->FindSystemBoard(), nullptr);
    scene->ShowSystemBoard("ab", 0); // two characters of 8 pixels at size 15, on one line of 15
    CanvasObject* board = Board();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetCanvasWidth(), 36);
    EXPECT_EQ(board->GetCanvasHeight(), 35);
    EXPECT_EQ(board->GetX(), 200);
    EXPECT_EQ(board->GetY(), 150);
    EXPECT_EQ(board->GetAlpha(), 0.0);
    EXPECT_EQ(board->GetPixel(0, 0), RGB(255, 255, 255)) << "a white outer border";
    EXPECT_EQ(board->GetPixel(1, 1), RGB(0, 0, 0)) << "inside a black one";
    EXPECT_EQ(board->GetPixel(3, 3), RGB(0, 128, 0));
    // Black text blended over the green by each box's coverage: "a" and "b" on one line from the
    // margin, 10 down.
    const COLORREF green = RGB(0, 128, 0);
    EXPECT_EQ(board->GetPixel(9, 10), green);
    EXPECT_NE(board->GetPixel(10, 10), green);
    EXPECT_NE(board->GetPixel(18, 10), green);
    EXPECT_NE(board->GetPixel(18, 10), board->GetPixel(10, 10));
    EXPECT_EQ(board->GetPixel(18, 24), board->GetPixel(18, 10));
    EXPECT_EQ(board->GetPixel(26, 10), green);
    EXPECT_EQ(board->GetPixel(10, 25), green);
    AdvanceMs(400);
    EXPECT_DOUBLE_EQ(board->GetAlpha(), 1.0);
    AdvanceMs(60000);
    EXPECT_NE(board->IsShown(), 0) << "no seconds: shown until hidden";

    scene->ShowSystemBoard(std::string(100, 'a').c_str(), 0);
    EXPECT_EQ(board->GetCanvasWidth(), 220) << "at most half the screen, and its margins";
    EXPECT_GT(board->GetCanvasHeight(), 35) << "the text wraps";
    EXPECT_EQ(Board(), board);
    scene->ShowSystemBoard("ab", 0); // measured as the first time, though the margins are set now
    EXPECT_EQ(board->GetCanvasWidth(), 36);
    EXPECT_EQ(board->GetCanvasHeight(), 35);
    scene->ShowSystemBoard(std::string(100, 'a').c_str(), 0);

    const std::uint32_t before = board->GetPixel(12, 12);
    scene->HideSystemBoard();
    EXPECT_EQ(board->IsShown(), 0);
    scene->ShowSystemBoard(nullptr, 0);
    EXPECT_NE(board->IsShown(), 0);
    EXPECT_EQ(board->GetCanvasWidth(), 220) << "shown again with its last content";
    EXPECT_EQ(board->GetPixel(12, 12), before);
}

TEST_F(SystemOverlaysTest, TheBoardHidesItselfAfterItsSeconds)
{
    scene->ShowSystemBoard("note", 2);
    CanvasObject* board = Board();
    AdvanceMs(1900);
    EXPECT_NE(board->IsShown(), 0);
    AdvanceMs(200);
    EXPECT_EQ(board->IsShown(), 0);
}

// A newer show or hide ends the hide delay of an older show, which would otherwise hide the board
// in the middle of the newer one.
TEST_F(SystemOverlaysTest, ANewerShowOrHideEndsAnOlderPendingHide)
{
    scene->ShowSystemBoard("first", 3);
    CanvasObject* board = Board();
    AdvanceMs(1000);
    scene->ShowSystemBoard("second", 10);
    AdvanceMs(2500); // past the first call's three seconds
    EXPECT_NE(board->IsShown(), 0);
    AdvanceMs(7600); // ten seconds after the second call
    EXPECT_EQ(board->IsShown(), 0);

    scene->ShowSystemBoard("third", 3);
    AdvanceMs(1000);
    scene->HideSystemBoard();
    scene->ShowSystemBoard("fourth", 0);
    AdvanceMs(5000);
    EXPECT_NE(board->IsShown(), 0);
    NextUpdate();
    EXPECT_EQ(objects->GetTaskCount(), 0u);
}

TEST_F(SystemOverlaysTest, HidingTheBoardEndsItsFadeIn)
{
    scene->ShowSystemBoard("ab", 0);
    CanvasObject* board = Board();
    AdvanceMs(100);
    scene->HideSystemBoard();
    const double alpha = board->GetAlpha();
    EXPECT_GT(alpha, 0.0);
    EXPECT_LT(alpha, 1.0);
    AdvanceMs(500);
    EXPECT_EQ(board->GetAlpha(), alpha);
    EXPECT_EQ(board->IsShown(), 0);
}

// A 4 x 4 opaque sprite: the shadow's alpha is the square blurred over 3 x 3 neighbourhoods, one
// pixel in from the canvas's corner, so that each copied pixel lies two pixels right of and below
// the sprite pixel it copies.
TEST_F(SystemOverlaysTest, AShadowIsABlurredCopyOfTheSpritesAlphaJustBehindIt)
{
    harness.AddFile("square.png", testimages::EncodePngRgba({4, 4, std::vector<std::uint32_t>(16, 0xFF112233u)}));
    ImageView view;
    scene->GetImage(&view, "square", 0);
    SpriteObject* sprite = scene->CreateSprite(&view);
    sprite->SetPos(100, 100); // x 98 to 102
    sprite->Show();
    CanvasObject* shadow = scene->CreateShadow(sprite);
    ASSERT_NE(shadow, nullptr);
    ASSERT_EQ(shadow->GetCanvasWidth(), 6);
    ASSERT_EQ(shadow->GetCanvasHeight(), 6);
    const std::vector<std::vector<int>> expected = {{63, 85, 127, 127, 85, 63},     {85, 113, 170, 170, 113, 85},
                                                    {127, 170, 255, 255, 170, 127}, {127, 170, 255, 255, 170, 127},
                                                    {85, 113, 170, 170, 113, 85},   {63, 85, 127, 127, 85, 63}};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(shadow->GetPixelAlpha(x, y), expected[y][x]) << "(" << x << ", " << y << ")";
            EXPECT_EQ(shadow->GetPixel(x, y), 0u) << "black";
        }
    }
    EXPECT_EQ(shadow->GetLeft(), 99);
    EXPECT_EQ(shadow->GetTop(), 99);
    EXPECT_LT(shadow->GetZ(), sprite->GetZ());
    EXPECT_GT(shadow->GetZ(), sprite->GetZ() - 0.001);
    EXPECT_NE(shadow->IsShown(), 0);

    sprite->MoveBy(10, 0);
    EXPECT_EQ(shadow->GetLeft(), 109);
    sprite->Hide();
    EXPECT_EQ(shadow->IsShown(), 0);
    const int id = shadow->GetId();
    objects->DeleteObject(sprite->GetId());
    EXPECT_EQ(objects->GetObject(id), nullptr) << "the shadow goes with its sprite";
    EXPECT_EQ(scene->CreateShadow(nullptr), nullptr);
}

TEST_F(SystemOverlaysTest, AShadowFollowsTheShapeOfThePicture)
{
    // A 3 x 1 picture whose middle pixel is transparent.
    harness.AddFile("gap.png", testimages::EncodePngRgba({3, 1, {0xFF000000u, 0u, 0x80000000u}}));
    ImageView view;
    scene->GetImage(&view, "gap", 0);
    SpriteObject* sprite = scene->CreateSprite(&view);
    CanvasObject* shadow = scene->CreateShadow(sprite);
    ASSERT_NE(shadow, nullptr);
    std::vector<int> middle;
    for (int x = 0; x < 5; ++x) {
        middle.push_back(shadow->GetPixelAlpha(x, 1));
    }
    // Row 1 sums rows 0 to 2: the picture's row once, over 9 (6 at the ends) pixels.
    EXPECT_EQ(middle, (std::vector<int>{255 / 6, 255 / 9, (255 + 128) / 9, 128 / 9, 128 / 6}));
    EXPECT_EQ(shadow->IsShown(), 0) << "the sprite is not shown";
}

} // namespace
