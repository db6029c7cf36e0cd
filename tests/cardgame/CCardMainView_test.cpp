/*
 * Puts a card view into a scripted scene and checks it from two sides. The layout tests read seat
 * numbers, positions, integer settings and shown flags from the scene objects. The screen tests
 * redraw and compare pixels, so a part that is hidden in the scene but still painted fails there.
 * A test first sets up the player, image or mode it needs, then calls the view or sends it an
 * event, then looks at the parts. Expected positions are offsets from the table's edges.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cardgame/CCardMainView.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CardResourceNames.h"
#include "cardgame/CardViewRecords.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "tests/cardgame/CardViewFixture.h"

namespace {

// Positions read back from the objects include the table's own offset, so an expected point starts
// from these edges.
constexpr int kL = CardScene::kLeft;
constexpr int kT = CardScene::kTop;
constexpr int kW = CardViewFixture::kW;
constexpr int kH = CardViewFixture::kH;
// A colour the table and its parts do not have.
constexpr std::uint32_t kBlock = 0x12AB34;

// Casts to whole pixels, which drops a fraction towards zero: 87.5 would be compared as 87.
POINT At(BaseObject* object)
{
    return {static_cast<LONG>(object->GetX()), static_cast<LONG>(object->GetY())};
}

TEST(CCardMainViewLayout, ThePartsAreMadeOnceWithTheBoardsBySeat)
{
    CardViewFixture f(3, 1);
    TestMainView* view = f.view;
    // Valid indexes run from 0 to 215; the first one past the end, 216, must give null.
    EXPECT_EQ(view->GetCardSpriteCount(), 216);
    for (int i = 0; i < 216; ++i) {
        ASSERT_NE(view->GetSprite(i), nullptr) << i;
    }
    EXPECT_EQ(view->GetSprite(216), nullptr);
    EXPECT_EQ(view->GetBoardCount(), 3);
    // Own chair 1: chair 1 is seat 0, chair 2 seat 1, chair 0 seat 2.
    for (int seat = 0; seat < 3; ++seat) {
        ASSERT_NE(view->GetBoard(seat), nullptr) << seat;
        EXPECT_EQ(view->GetBoard(seat)->GetSeat(), seat);
    }
    EXPECT_EQ(view->GetBoard(3), nullptr);
    EXPECT_NE(f.scene.Scene().Root().FindObject("DigitPen"), nullptr);
    EXPECT_NE(f.scene.Scene().Root().FindObject("DigitPen2"), nullptr);
    EXPECT_NE(view->GetClickLayerId(), 0);
    EXPECT_EQ(view->GetSortMode(), 1);
    for (ButtonObject* button :
         {view->GetStartButton(), view->GetThrowButton(), view->GetPassButton(), view->GetHintButton(),
          view->GetAutoPlayButton(), view->GetCheckResultButton(), view->GetAskCardViewButton()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsShown(), 0) << "shown by the game's flow";
    }
    EXPECT_EQ(view->GetTablePattern()->GetZ(), -999990);
    // A board has its seat from creation, but its chair is bound separately. The own chair is 1
    // here, so board 0 must hold 1 and not its seat number.
    view->Start();
    EXPECT_EQ(view->GetBoard(0)->GetChair(), 1) << "the own board takes the own chair at the start";
}

TEST(CCardMainViewLayout, ChairsAndSeatsTurnAroundTheOwnChair)
{
    CardViewFixture f(5, 2);
    TestMainView* view = f.view;
    // A seat is the chair counted on from the own one, wrapping at the player count: with own
    // chair 2 of 5, chair 0 is (0 - 2 + 5) % 5 = seat 3. Chairs 5 and -1 lie outside the table and
    // give -1, so the way back is checked just for rows that have a seat.
    const struct {
        int chair;
        int seat;
    } cases[] = {{2, 0}, {3, 1}, {4, 2}, {0, 3}, {1, 4}, {5, -1}, {-1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(view->ChairToSeat(c.chair), c.seat) << c.chair;
        if (c.seat >= 0) {
            EXPECT_EQ(view->SeatToChair(c.seat), c.chair) << c.seat;
        }
    }
    EXPECT_EQ(view->SeatToChair(5), -1);
    EXPECT_EQ(view->NextChair(4), 0);
    EXPECT_EQ(view->PrevChair(0), 4);
    EXPECT_EQ(view->NextSeat(4), 0);
    EXPECT_EQ(view->PrevSeat(0), 4);
    // The partner sits two turns after the own chair: PrevChair twice.
    EXPECT_EQ(view->IsPartner(0), 1);
    // Chair 1 is one step back, and chair 4 is two steps the other way (2, 3, 4); neither is the
    // partner.
    EXPECT_EQ(view->IsPartner(1), 0);
    EXPECT_EQ(view->IsPartner(4), 0);
}

TEST(CCardMainViewLayout, ButtonsLieAboveTheOwnCardsAndAlongTheBottomEdge)
{
    CardViewFixture f;
    TestMainView* view = f.view;
    // 1280 wide: size class 2, cards 110 high; the board image is 40 high, the buttons 30.
    const int faceHeight = 110;
    // Counted up from the table's bottom edge: 110 + 40 + 30 + 15 puts the row 195 above it.
    // Taller cards move the whole row up.
    const int rowY = kT + kH - faceHeight - 40 - 30 - 15;
    const int cx = kL + kW / 2;
    EXPECT_EQ(At(view->GetPassButton()), (POINT{cx - 80, rowY}));
    EXPECT_EQ(At(view->GetThrowButton()), (POINT{cx, rowY}));
    EXPECT_EQ(At(view->GetHintButton()), (POINT{cx + 80, rowY}));
    const int right = kL + kW;
    const int bottom = kT + kH;
    // The sort buttons run leftwards from the right edge in steps of 30, from 17 for kCmdBombs to
    // 167 for kCmdSortBig, at one common height.
    const struct {
        std::int32_t command;
        int x;
    } sorts[] = {{CCardMainView::kCmdBombs, right - 17},     {CCardMainView::kCmdTriples, right - 47},
                 {CCardMainView::kCmdPairs, right - 77},     {CCardMainView::kCmdSingles, right - 107},
                 {CCardMainView::kCmdSortType, right - 137}, {CCardMainView::kCmdSortBig, right - 167}};
    for (const auto& s : sorts) {
        EXPECT_EQ(At(view->GetSortButton(s.command)), (POINT{s.x, bottom - 17})) << s.command;
    }
    EXPECT_EQ(At(view->GetAutoPlayButton()), (POINT{kL + 37, bottom - 18}));
    EXPECT_EQ(At(view->GetCheckResultButton()), (POINT{kL + 107, bottom - 18}));
    // Almost the same spot as the auto-play button, 35 against 37 from the left edge.
    EXPECT_EQ(At(view->GetAskCardViewButton()), (POINT{kL + 35, bottom - 20}));
    EXPECT_EQ(At(view->GetPassPrompt()), (POINT{cx, rowY + 28}));
    EXPECT_EQ(At(view->GetTablePattern()), (POINT{cx, kT + kH / 2}));
    // The view publishes its sizes as integer settings on the root. The player boards work from
    // them: the own seat's throw anchor follows 50019 and 50016, so a change here moves the anchor
    // too.
    EXPECT_EQ(f.scene.Scene().Root().GetIntSetting(50019), faceHeight);
    EXPECT_EQ(f.scene.Scene().Root().GetIntSetting(50016), 40);
    EXPECT_EQ(f.scene.Scene().Root().GetIntSetting(50018), 71);
    EXPECT_EQ(f.scene.Scene().Root().GetIntSetting(50021), 68);
}

TEST(CCardMainViewLayout, AResizeChoosesTheCardSizeBeforeAnythingIsPlaced)
{
    CardViewFixture f;
    TestMainView* view = f.view;
    f.DealOwn({0, 1, 2});
    // 900 wide gives class 1 with cards 96 high, so the row must be 96 + 40 + 30 + 15 = 181 above
    // the bottom. Placing the buttons before choosing the size would leave them at 195, the place
    // for cards 110 high.
    view->SetRect(RECT{kL, kT, kL + 900, kT + kH});
    EXPECT_EQ(view->GetSprite(0)->GetSizeClass(), 1);
    EXPECT_EQ(f.scene.Scene().Root().GetIntSetting(50019), 96);
    EXPECT_EQ(view->GetThrowButton()->GetY(), kT + kH - 96 - 40 - 30 - 15) << "placed for the new cards";
    view->SetRect(RECT{kL, kT, kL + 1500, kT + kH});
    EXPECT_EQ(view->GetSprite(0)->GetSizeClass(), 3);
    // The sprite's height is read as well, to show that the picture changed along with the class
    // number.
    EXPECT_EQ(view->GetSprite(0)->GetMainSprite()->GetHeight(), 132);
}

TEST(CCardMainViewLayout, TheStartButtonStandsBesideTheOwnAvatarOrLowInTheMiddle)
{
    CardViewFixture f;
    TestMainView* view = f.view;
    const int cx = kL + kW / 2;
    // No avatar is shown yet, so the button falls back to three quarters of the way down the
    // table.
    view->PlaceStartButton();
    EXPECT_EQ(At(view->GetStartButton()), (POINT{cx, kT + 3 * kH / 4})) << "no avatar shown";
    // The image has to be known before the board is bound, or there would be no avatar to stand
    // beside. In the expected point 40 is the board's height and 135 half of the avatar's 270,
    // which puts the button level with the avatar's middle.
    f.scene.App().frame.characterImages[{7, 3}] = kBitBkgPattern;
    view->BindOwnBoard();
    ASSERT_EQ(view->HasBoard(0), 1);
    view->PlaceStartButton();
    EXPECT_EQ(At(view->GetStartButton()), (POINT{cx + 125, kT + kH - 40 - 135}));
}

TEST(CCardMainViewLayout, EventsReachTheirOperations)
{
    CardViewFixture f;
    TestMainView* view = f.view;
    // One view lives through the whole chain, so the order counts: the own board is bound, then
    // the others, then chair 2 is emptied and filled again.
    f.Send(80000030);
    EXPECT_EQ(view->GetBoard(0)->GetChair(), 0);
    f.Send(80000011);
    EXPECT_EQ(view->GetBoard(1)->GetChair(), 1);
    EXPECT_EQ(view->GetBoard(2)->GetChair(), 2);
    EXPECT_NE(view->GetStartButton()->IsShown(), 0) << "the start button shows for a seated player";
    // A copy of the seat's record, kept in this scope because the events carry just its address.
    GamePlayerRecord gone = f.scene.App().SeatRecord(2);
    f.Send(80000016, reinterpret_cast<EventParam>(&gone));
    EXPECT_EQ(view->GetBoard(2)->GetChair(), -1);
    f.Send(80000014, reinterpret_cast<EventParam>(&gone));
    EXPECT_EQ(view->GetBoard(2)->GetChair(), 2);
    f.Send(CCardMainView::kCmdSortType);
    EXPECT_EQ(view->GetSortMode(), 5);
    f.Send(80000147);
    f.Send(80000145);
    EXPECT_EQ(f.connection.choices, (std::vector<std::pair<int, int>>{{1, 0}, {0, 2}}));
}

} // namespace

namespace {

TEST(CCardMainViewLayout, InReplayModeTheReplayPanelStandsInTheMiddleOfTheTable)
{
    for (bool replay : {false, true}) {
        CardScene scene(CardViewFixture::kW + 40, CardViewFixture::kH + 60);
        if (replay) {
            // Has to come before the view is added: whether there is a panel is settled by the
            // time AddView returns, before Start.
            scene.App().SetReplayMode(1);
        }
        auto* view = scene.AddView<TestMainView>(CardViewFixture::kW, CardViewFixture::kH);
        if (!replay) {
            EXPECT_EQ(view->GetTableChildId(), 0) << "no panel while nothing is recorded or replayed";
            continue;
        }
        BaseObject* panel = scene.Scene().Root().GetObject(view->GetTableChildId());
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(panel->IsShown(), 0);
        view->Start();
        EXPECT_EQ(At(panel), (POINT{kL + kW / 2, kT + kH / 2}));
    }
}

// Gives a shown part a plain block that the table does not have, fully opaque: a button's or a
// sprite's image, or a canvas's first pixels. The window point that shows the block.
POINT PaintBlock(CardViewFixture& f, BaseObject* object)
{
    f.scene.Scene().AddSkin("testBlock", 40, 24, {kBlock});
    const ImageView block = f.scene.Scene().Image("testBlock");
    POINT at = At(object);
    if (auto* button = dynamic_cast<ButtonObject*>(object)) {
        button->SetImage(&block, true);
    } else if (auto* sprite = dynamic_cast<SpriteObject*>(object)) {
        sprite->SetImage(&block, true);
    } else if (auto* canvas = dynamic_cast<CanvasObject*>(object)) {
        canvas->DrawImage(&block, 0, 0, 0, 0, 0, 0, 1.0);
        // The block covers 40 by 24 pixels from the canvas's top-left corner, and 5 pixels in lies
        // inside it. The position of a canvas as large as the avatar's can lie outside the block.
        at = {static_cast<LONG>(canvas->GetLeft()) + 5, static_cast<LONG>(canvas->GetTop()) + 5};
    }
    // The tests compare exact colours, and a translucent part would blend with the table behind
    // it.
    object->SetAlpha(1.0);
    object->Invalidate();
    return at;
}

// The table's pattern is on the screen from the view's first frame, not only once something moves
// it again.
TEST(CCardMainViewScreen, TheTablePatternIsDrawnFromTheFirstFrame)
{
    CardViewFixture f;
    SpriteObject* pattern = f.view->GetTablePattern();
    ASSERT_NE(pattern, nullptr);
    ASSERT_NE(pattern->IsShown(), 0);
    // The test does not invalidate the pattern, so the colour must come from what the view itself
    // had drawn.
    f.scene.Scene().Redraw();
    const POINT at = At(pattern);
    EXPECT_EQ(f.scene.Scene().PixelAt(at.x, at.y), f.scene.SkinColour(kBitBkgPattern, 0));
}

// What the view hides leaves the screen, not only the scene: the area it covered is drawn again.
TEST(CCardMainViewScreen, HiddenPartsLeaveTheScreen)
{
    using Show = std::function<BaseObject*(CardViewFixture&)>;
    using Hide = std::function<void(CardViewFixture&)>;
    const Show resultBox = [](CardViewFixture& f) {
        // The view is handed a box made here, for both arguments of SetResultBox, so the ways of
        // hiding it can be tested without playing a round.
        auto* box = f.scene.Add<SpriteObject>();
        box->SetPos(kL + kW / 2, kT + kH / 2);
        box->Show();
        f.view->SetResultBox(box, box);
        return box;
    };
    const Show extraControl = [](CardViewFixture& f) -> BaseObject* {
        f.view->ShowExtraControls(1);
        // Away from the other buttons, which are drawn too.
        ButtonObject* button = f.view->GetSortButton(CCardMainView::kCmdSingles);
        button->SetPos(kL + 300, kT + 200);
        return button;
    };
    const Hide send80000002 = [](CardViewFixture& f) { f.Send(80000002); };
    struct Case {
        const char* what;
        Show show;
        Hide hide;
    };
    // A row pairs one way to show a part with one way to hide it. The result box comes back in
    // several rows because several events must hide it, each by its own path.
    const Case cases[] = {
        {"the result box, toggled off", resultBox, [](CardViewFixture& f) { f.Send(CCardMainView::kCmdCheckResult); }},
        {"the result box, at a clear", resultBox, send80000002},
        {"the result box, at the settlement's close", resultBox, [](CardViewFixture& f) { f.Send(80000132); }},
        {"the result box, at the next round", resultBox, [](CardViewFixture& f) { f.Send(80000133); }},
        {"the information box, at a clear",
         [](CardViewFixture& f) -> BaseObject* {
             f.view->ShowGameInfoBox();
             return f.view->GetInfoBox();
         },
         send80000002},
        {"the start button, pressed",
         [](CardViewFixture& f) -> BaseObject* {
             f.view->ShowStartButton();
             return f.view->GetStartButton();
         },
         [](CardViewFixture& f) { f.Send(CCardMainView::kCmdStart); }},
        {"the solo wait",
         [](CardViewFixture& f) -> BaseObject* {
             f.view->ShowWaitSolo();
             return f.view->GetWaitSolo();
         },
         [](CardViewFixture& f) { f.view->HideWaitSolo(); }},
        {"the avatar canvas",
         [](CardViewFixture& f) -> BaseObject* {
             f.view->ShowCharacter(1);
             CanvasObject* canvas = f.view->GetCharacterCanvas();
             canvas->SetPos(kL + 200, kT + 300);
             return canvas;
         },
         [](CardViewFixture& f) { f.view->HideCharacter(); }},
        {"a select button, with the extra controls", extraControl,
         [](CardViewFixture& f) { f.view->ShowExtraControls(0); }},
        {"the result button, with the extra controls",
         [](CardViewFixture& f) -> BaseObject* {
             f.view->ShowExtraControls(1);
             return f.view->GetCheckResultButton();
         },
         [](CardViewFixture& f) { f.view->ShowExtraControls(0); }},
        {"the pass button, at a free lead",
         [](CardViewFixture& f) -> BaseObject* {
             // A throw has to lie on the table before passing is offered.
             f.SetLastThrow(1, {8}, 0x1);
             f.view->ShowPlayButtons();
             return f.view->GetPassButton();
         },
         [](CardViewFixture& f) {
             // Chair -1 with no cards leaves nothing to beat, so the play buttons come back
             // without the pass button.
             f.SetLastThrow(-1, {}, 0);
             f.view->ShowPlayButtons();
         }},
        {"a looker-on's ask button, once the watched cards show",
         [](CardViewFixture& f) -> BaseObject* {
             // The last argument makes the player a looker-on. It must be set before the controls
             // are shown, because they are chosen by it.
             f.scene.App().SetIdentity(1000, 3, 0, 1);
             f.view->ShowExtraControls(1);
             return f.view->GetAskCardViewButton();
         },
         [](CardViewFixture& f) {
             CardsShown cards;
             cards.nChairNO = 0;
             f.view->OnCardsShown(cards);
         }},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each row, so a part left shown by one row cannot cover the pixel of
        // the next.
        CardViewFixture f;
        BaseObject* part = c.show(f);
        ASSERT_NE(part, nullptr) << c.what;
        ASSERT_NE(part->IsShown(), 0) << c.what;
        const POINT at = PaintBlock(f, part);
        f.scene.Scene().Redraw();
        // Without this the last check would prove nothing: a block that was not drawn at all is
        // also absent afterwards.
        ASSERT_EQ(f.scene.Scene().PixelAt(at.x, at.y), kBlock) << c.what << ": shown";
        c.hide(f);
        ASSERT_EQ(part->IsShown(), 0) << c.what;
        // The test invalidates nothing after the hiding; the view has to mark the area as changed
        // itself.
        f.scene.Scene().Redraw();
        EXPECT_NE(f.scene.Scene().PixelAt(at.x, at.y), kBlock) << c.what << ": stayed on the screen";
    }
}

} // namespace
