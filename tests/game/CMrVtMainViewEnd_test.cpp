// The round's end on the real table view, reached through the game's dispatcher: every hand face
// up, the settlement box as the view's result box (toggled, dragged and closed as one), and the
// wait for the next round that ends in one ready request unless a new round starts first; in a
// match, the match events held behind the shown result until the round's time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cardgame/CCardMainView.h"
#include "cardgame/CardResourceNames.h"
#include "cardgame/ThrowRecord.h"
#include "cardgame/UniteRecord.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/EventSequencerObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/core/InputState.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtPlayerBoard.h"
#include "tests/game/MrVtViewFixture.h"

namespace {

constexpr std::int32_t kRequestResultShown = 19840340;

class CMrVtMainViewEndTest : public MrVtViewTest {
protected:
    // A round played up to its play: the emperor 3, the guard 1, 暗保.
    void PlayToTheEnd()
    {
        StartRound(MakeStart(3, 1));
        Dispatch(GM_ENTHRONE, {});
        DispatchInts(GM_MODE, {2});
        AdvanceMs(1000);
    }
    // Each chair's hand at the end: chair c holds 20 ids from 20c + 1 on.
    ResultRecord Result(int endFlag, int leastBout)
    {
        ResultRecord result = ZeroResultRecord();
        for (int chair = 0; chair < 5; ++chair) {
            std::fill(std::begin(result.nEndHands[chair]), std::end(result.nEndHands[chair]), -1);
            for (int i = 0; i < 20; ++i) {
                result.nEndHands[chair][i] = 20 * chair + 1 + i;
            }
            result.result.scoreChange[chair] = chair - 2;
            result.nPlaces[chair] = chair + 1;
        }
        result.nPlayers = 5;
        result.nBaseScore = 12;
        result.nEndFlag = endFlag;
        result.nLeastBoutReached = leastBout;
        return result;
    }
    void SendResult(const ResultRecord& result)
    {
        Bytes body(ResultRecord::kBytes);
        result.Write(body.data());
        Dispatch(CMrVtNotify::kGameResult, body);
    }
    // The chair passed; the next chair has 20 seconds.
    void SendPass(int chair, int next)
    {
        PassRecord pass;
        pass.nChairNO = chair;
        pass.nNextChair = next;
        pass.nSeconds = 20;
        Bytes body(PassRecord::kBytes);
        pass.Write(body.data());
        Dispatch(223100, body);
    }
    std::vector<int> FaceUpIds(int chair)
    {
        std::vector<int> ids;
        for (int i = 0; i < 100; ++i) {
            CMrVtCard* card = view->GetCard(i);
            if (card->GetChair() == chair && card->GetCardState() == CCardSprite::kStateInHand && card->IsFaceUp()) {
                ids.push_back(card->GetCardId());
            }
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    bool Shown(BaseObject* object) { return object != nullptr && object->IsShown() != 0; }
};

TEST_F(CMrVtMainViewEndTest, TheSettlementBoxFollowsTheResultAndIsTheViewsResultBox)
{
    SetOwn(2);
    PlayToTheEnd();
    TakeChat();
    SendResult(Result(1, 1));
    for (int chair = 0; chair < 5; ++chair) {
        std::vector<int> expected;
        for (int i = 0; i < 20; ++i) {
            expected.push_back(20 * chair + 1 + i);
        }
        EXPECT_EQ(FaceUpIds(chair), expected) << "chair " << chair << "'s hand lies face up";
    }
    EXPECT_EQ(RoleShown(3), 1);
    EXPECT_EQ(RoleShown(1), 2);
    EXPECT_EQ(RoleShown(0), 3);
    EXPECT_NE(TakeChat().find(" <c=255>[P2]"), std::string::npos) << "the own row in the chat";

    CanvasObject* box = view->GetSettlementBox().GetBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(view->GetResultBox(), box);
    EXPECT_TRUE(Shown(box));
    RECT rect{};
    view->GetRect(&rect);
    EXPECT_DOUBLE_EQ(box->GetX(), (rect.left + rect.right) / 2.0);
    EXPECT_DOUBLE_EQ(box->GetY(), (rect.top + rect.bottom) / 2.0);
    EXPECT_FALSE(Shown(view->GetStartButton())) << "the start button waits for the box";

    // The result button hides and shows it; a drag moves it.
    Post(CCardMainView::kCmdCheckResult);
    EXPECT_FALSE(Shown(box));
    Post(CCardMainView::kCmdCheckResult);
    EXPECT_TRUE(Shown(box));
    const double x = box->GetX();
    const double y = box->GetY();
    InputState drag{};
    drag.dx = 15;
    drag.dy = -7;
    Post(CCardMainView::kEventResultBoxDrag, 0, reinterpret_cast<std::intptr_t>(&drag));
    EXPECT_DOUBLE_EQ(box->GetX(), x + 15);
    EXPECT_DOUBLE_EQ(box->GetY(), y - 7);

    // Closing it brings the start button and the slogan.
    Post(CCardMainView::kCmdSettlementClosed);
    EXPECT_FALSE(Shown(box));
    EXPECT_TRUE(Shown(view->GetStartButton()));
    EXPECT_TRUE(Shown(view->GetSlogan()));
}

// After the round another chair readies itself for the next one (201160): its last cards leave the
// table, where its ready mark would stand over them; another chair's stay until it is ready too.
TEST_F(CMrVtMainViewEndTest, AChairReadyForTheNextRoundTakesItsLastCardsOffTheTable)
{
    SetOwn(2);
    PlayToTheEnd();
    const auto cards = [&](int chair, int state) {
        std::vector<CMrVtCard*> found;
        for (int i = 0; i < 100; ++i) {
            CMrVtCard* card = view->GetCard(i);
            if (card->GetChair() == chair && card->GetCardState() == state) {
                found.push_back(card);
            }
        }
        return found;
    };
    // Chair 4 throws a single (the others' cards lie face down, without ids: the one thrown is any
    // of the chair's); the round ends with it on the table.
    ThrowRecord single;
    single.nChairNO = 4;
    single.nNextChair = 0;
    single.nSeconds = 20;
    single.unite.nType = UT_SINGLE;
    single.unite.nCardCount = 1;
    single.unite.nCardIDs[0] = 14;
    view->OnThrow(single);
    SendResult(Result(1, 1));
    ASSERT_EQ(cards(4, CCardSprite::kStateOnTable).size(), 1u) << "the last card stays on the table after the round";

    DispatchInts(201160, {2004, 31, 3, 3});
    EXPECT_EQ(cards(4, CCardSprite::kStateOnTable).size(), 1u) << "another chair's readiness took it";
    DispatchInts(201160, {2005, 31, 3, 4});
    EXPECT_TRUE(cards(4, CCardSprite::kStateOnTable).empty()) << "the ready chair's card is under its mark";
    for (int chair : {3, 4}) {
        CCardPlayerBoard* board = view->GetBoard(view->ChairToSeat(chair));
        ASSERT_NE(board, nullptr);
        EXPECT_TRUE(Shown(board->GetSign())) << "chair " << chair << "'s ready mark";
    }
    EXPECT_EQ(FaceUpIds(3).size(), 20u) << "the hands the result laid face up stay";
}

// A window that waited on a request while the server played its round out (auto-play) gets the
// round's notifications in one burst: the play's start, which the choice result sets off half a
// second later, then comes after the result. It shows nothing of a play: no 出牌 beside 开始, no
// clock, and the hands stay as the result laid them; no more does a late turn notice.
TEST_F(CMrVtMainViewEndTest, APlayStartThatComesAfterTheResultShowsNoPlayButtonsAndNoClock)
{
    SetOwn(3); // the emperor: the play starts with the own lead
    StartRound(MakeStart(3, 1));
    Dispatch(GM_ENTHRONE, {});
    DispatchInts(GM_MODE, {2});
    SendResult(Result(1, 1));
    Post(CCardMainView::kCmdSettlementClosed);
    ASSERT_TRUE(Shown(view->GetStartButton()));
    AdvanceMs(2000);
    for (ButtonObject* button : {view->GetThrowButton(), view->GetPassButton(), view->GetHintButton()}) {
        EXPECT_FALSE(Shown(button)) << "a play button stands beside the start button after the round";
    }
    EXPECT_FALSE(Shown(view->GetClock())) << "a clock runs after the round";
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) {
        expected.push_back(20 * 3 + 1 + i);
    }
    EXPECT_EQ(FaceUpIds(3), expected) << "the own hand as the result showed it";

    // Nor does a turn notice that comes after the result and names the own chair.
    SendPass(4, 3);
    for (ButtonObject* button : {view->GetThrowButton(), view->GetPassButton(), view->GetHintButton()}) {
        EXPECT_FALSE(Shown(button)) << "a late turn notice shows a play button after the round";
    }
}

TEST_F(CMrVtMainViewEndTest, ARoundTheServerEndsWaitsThirtySecondsAndTellsTheServerOnceUnlessANewRoundStarts)
{
    struct Case {
        const char* what;
        int newRoundAtMs; // -1: none
        std::size_t requests;
    };
    const Case cases[] = {
        {"the wait runs out", -1, 1},
        {"a new round starts during the wait", 10000, 0},
    };
    for (const Case& c : cases) {
        SetOwn(2);
        PlayToTheEnd();
        connection.requests.clear();
        SendResult(Result(3, 0));
        EXPECT_FALSE(Shown(view->GetSettlementBox().GetBox())) << c.what << ": no box";
        AdvanceMs(100);
        EXPECT_EQ(connection.CountRequests(201160), 1u) << c.what << ": the next round readies the seat";
        AdvanceMs(1800);
        EXPECT_FALSE(Shown(view->GetReadyCountdown().GetBox())) << c.what;
        AdvanceMs(200);
        ASSERT_TRUE(Shown(view->GetReadyCountdown().GetBox())) << c.what << ": two seconds after the end";
        EXPECT_EQ(view->GetReadyCountdown().GetSeconds(), 29) << c.what << ": 30 shown";
        int elapsed = 2100;
        if (c.newRoundAtMs >= 0) {
            AdvanceMs(c.newRoundAtMs - elapsed);
            elapsed = c.newRoundAtMs;
            Bytes body(StartRecord::kBytes);
            MakeStart(3, 1).Write(body.data());
            Dispatch(CMrVtNotify::kGameStart, body);
            AdvanceMs(1100);
            elapsed += 1100;
            EXPECT_FALSE(Shown(view->GetReadyCountdown().GetBox())) << c.what << ": hidden at the next tick";
        }
        AdvanceMs(31000 - elapsed);
        EXPECT_EQ(connection.CountRequests(kRequestResultShown), 0u) << c.what << ": not before 32 s";
        AdvanceMs(10000);
        EXPECT_EQ(connection.CountRequests(kRequestResultShown), c.requests) << c.what;
        EXPECT_FALSE(Shown(view->GetReadyCountdown().GetBox())) << c.what;
    }
}

// A round leaves nothing of its own on the next one: when the next round deals, no card shows the
// guard mark but the new guard card, and no board shows a role word, a place, a sign, a royal plate
// or a bomb count of the last round.
TEST_F(CMrVtMainViewEndTest, NothingOfARoundIsLeftWhenTheNextOneDeals)
{
    // The own chair guards with card 15 and the round is played out: chair 1 passed, chairs 0-4
    // have places, chair 3 shows two bonus sets.
    StartRecord first = MakeStart(3, 0, 15);
    first.nBonus[3] = 2;
    StartRound(first);
    Dispatch(GM_ENTHRONE, {});
    AdvanceMs(100);
    DispatchInts(GM_MODE, {1});
    AdvanceMs(1000);
    SendPass(1, 0);
    SendResult(Result(0, 1));
    Post(80000132);
    // The next round: chair 1 guards with card 90, and the own hand holds card 15 again. Dealt,
    // the table knows the emperor alone.
    StartRound(MakeStart(3, 1, 90));
    for (int chair = 0; chair < 5; ++chair) {
        CMrVtPlayerBoard* board = view->GetGameBoard(view->ChairToSeat2(chair, 0));
        EXPECT_FALSE(Shown(board->GetPlaceSprite())) << "chair " << chair << "'s place";
        EXPECT_FALSE(Shown(board->GetSign())) << "chair " << chair << "'s sign";
        EXPECT_FALSE(Shown(board->GetBombCanvas())) << "chair " << chair << "'s bomb count";
        EXPECT_EQ(board->IsRoyalPlate() != 0, chair == 3) << "chair " << chair << "'s plate";
        EXPECT_EQ(RoleShown(chair), chair == 3 ? 1 : 0) << "chair " << chair << "'s role word";
    }
    Dispatch(GM_ENTHRONE, {});
    AdvanceMs(100);
    for (int i = 0; i < 100; ++i) {
        CMrVtCard* card = view->GetCard(i);
        const bool marked = card->HasGuardMark() || Shown(card->GetMarkSprite());
        EXPECT_EQ(marked, card->GetCardId() == 90) << "card " << card->GetCardId() << " of chair " << card->GetChair();
    }
}

TEST_F(CMrVtMainViewEndTest, TheSettlementBoxsScorePenWritesTheSignOfALoss)
{
    auto* pen = dynamic_cast<ImageNumberObject*>(view->FindObject("DigitPen2"));
    ASSERT_NE(pen, nullptr);
    for (const auto& [text, frame] : {std::pair{"-", 11}, std::pair{"+", 10}}) {
        CanvasObject* canvas = view->CreateCanvas(40, 40, 0xFF00FF);
        ASSERT_NE(canvas, nullptr);
        canvas->Clear();
        pen->DrawGlyphs(canvas, 0, 0, text, 0x1);
        const std::uint32_t wanted = scene.SkinColour(kDigitPen, frame);
        bool drawn = false;
        for (int y = 0; y < 40 && !drawn; ++y) {
            for (int x = 0; x < 40 && !drawn; ++x) {
                const std::uint32_t c = canvas->GetPixel(x, y);
                drawn = (((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)) == wanted;
            }
        }
        EXPECT_TRUE(drawn) << text;
    }
}

// In a match the shown result holds the root object's match events (a match end that comes now
// waits behind it) until the round's time-out, a second per player; the time-out lets the event
// out, clears the table, tells the server and, unless the ranking list keeps the table together,
// empties every board but the own, wherever the own chair sits.
TEST_F(CMrVtMainViewEndTest, InAMatchTheResultHoldsTheMatchEventsUntilTheRoundsTimeOut)
{
    constexpr std::int32_t kMatchEnd = 80000027;
    struct Case {
        const char* what;
        int own;
        std::uint8_t favour;
    };
    const Case cases[] = {
        {"own chair 0", 0, 0},
        {"own chair 3", 3, 0},
        {"the ranking list keeps the boards", 3, 1},
    };
    scene.App().SetMatchMode(true);
    auto* sequencer = scene.Add<EventSequencerObject>();
    auto* screens = scene.Add<RecordingTableView>();
    scene.App().frame.sequencer = sequencer;
    scene.App().TableRecord().seatedCount = 5;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> ranks(24, 0);
        ranks[20] = c.favour;
        std::string error;
        ASSERT_TRUE(scene.App().RankList().Read(ranks.data(), ranks.size(), &error)) << error;
        SetOwn(c.own);
        Post(80000011);
        PlayToTheEnd();
        for (int chair = 0; chair < 5; ++chair) {
            ASSERT_EQ(view->GetBoard(view->ChairToSeat(chair))->GetChair(), chair) << c.what << ": bound";
        }
        const std::size_t ends = screens->Of(kMatchEnd).size();
        const std::size_t told = connection.CountRequests(201221);
        SendResult(Result(1, 1));
        EXPECT_TRUE(sequencer->IsBusy()) << c.what << ": held by the shown result";
        sequencer->Push(screens->GetId(), kMatchEnd, nullptr, 0);
        AdvanceMs(4900);
        EXPECT_EQ(screens->Of(kMatchEnd).size(), ends) << c.what << ": the match's end waits";
        EXPECT_EQ(connection.CountRequests(201221), told) << c.what;
        AdvanceMs(200);
        EXPECT_EQ(screens->Of(kMatchEnd).size(), ends + 1) << c.what << ": out at the time-out";
        EXPECT_EQ(connection.CountRequests(201221), told + 1) << c.what;
        for (int chair = 0; chair < 5; ++chair) {
            const int expected = c.favour != 0 || chair == c.own ? chair : -1;
            EXPECT_EQ(view->GetBoard(view->ChairToSeat(chair))->GetChair(), expected) << c.what << ": chair " << chair;
        }
        // The match's end is done with: the sequencer is free for the next round.
        sequencer->Next();
    }
}

} // namespace
