// The card main view following the table: throws and passes as the server reports them, the
// clock, auto-play, players going and coming back, shown cards and card viewing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cardgame/CCardMainView.h"
#include "cardgame/CCardNotify.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CCardSprite.h"
#include "cardgame/CardRelayCode.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/core/InputState.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/panel/AdvertBar.h"
#include "framework/shell/ReplayFile.h"
#include "framework/shell/ReplayPanel.h"
#include "platform/ByteOrder.h"
#include "tests/cardgame/CardViewFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

// Card id for a value v counted from 1 and a suit s counted from 0, 13 ids to a suit. The
// constants below are v values, one less than the card's face: Id(k3) is 0 * 13 + 2 - 1 = 1,
// Id(kK) is 11 and Id(kK, 1) is 24. They are not ids themselves and have to go through Id().
constexpr int Id(int v, int s = 0)
{
    return s * 13 + v - 1;
}
constexpr int k3 = 2, k4 = 3, k5 = 4, k6 = 5, k7 = 6, k9 = 8, kK = 12;

// The ids lying on the table for the chair, by position index.
std::vector<int> TableOf(CardViewFixture& f, int chair)
{
    // Sprites are gathered in pool order, which says nothing about the layout, so they are sorted
    // by position index. The result can then be compared with an expected display order as well as
    // an expected set.
    std::vector<CCardSprite*> cards;
    for (int i = 0; i < f.view->GetCardSpriteCount(); ++i) {
        CCardSprite* s = f.view->GetSprite(i);
        if (s->GetChair() == chair && s->GetCardState() == CCardSprite::kStateOnTable) {
            cards.push_back(s);
        }
    }
    std::sort(cards.begin(), cards.end(),
              [](CCardSprite* a, CCardSprite* b) { return a->GetPositionIndex() < b->GetPositionIndex(); });
    std::vector<int> ids;
    for (CCardSprite* s : cards) {
        ids.push_back(s->GetCardId());
    }
    return ids;
}

// Counts what the view has sent with this code since the fixture was made. The record is not
// emptied between steps, so tests expect running totals: a 1 that stays 1 means nothing new was
// sent.
int Relays(CardViewFixture& f, std::int32_t code)
{
    return static_cast<int>(std::count_if(f.connection.relays.begin(), f.connection.relays.end(),
                                          [code](const auto& r) { return r.first == code; }));
}

// Looks for a piece of text in the chat lines written so far. The texts are GBK bytes, which is
// why the expected pieces are given as hex escapes with the characters in a comment beside them.
bool ChatHas(CardViewFixture& f, const std::string& part)
{
    return std::any_of(f.chat.texts.begin(), f.chat.texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

std::vector<std::uint8_t> ChairPayload(int chair)
{
    std::vector<std::uint8_t> payload(4);
    platform::StoreLe32(payload.data(), static_cast<std::int32_t>(chair));
    return payload;
}

// The incoming direction: hands the view a relay as if the server had delivered it, without using
// the connection. Its counterpart Relays() counts the outgoing ones. nLength must agree with the
// 4-byte little-endian chair number in the payload.
void Relay(CardViewFixture& f, std::int32_t code, int chair)
{
    GameDataHeader header;
    header.nCode = code;
    header.nLength = 4;
    const auto payload = ChairPayload(chair);
    f.view->OnGameData(header, payload);
}

TEST(CardViewFlow, AnotherPlayersStraightIsShownHighestFirstUnlessTheHandSortsAscending)
{
    const std::vector<int> straight = {Id(k3), Id(k4), Id(k5), Id(k6), Id(k7)};
    const std::vector<int> highFirst = {Id(k7), Id(k6), Id(k5), Id(k4), Id(k3)};
    const struct {
        bool ascending;
        std::vector<int> shown;
    } cases[] = {{false, highFirst}, {true, straight}};
    for (const auto& c : cases) {
        CardViewFixture f;
        f.DealOwn({Id(kK)});
        // The sort command acts on the own hand, yet it also decides how another chair's straight
        // is laid out, which is what the two cases compare.
        if (c.ascending) {
            f.Send(CCardMainView::kCmdSortBig);
        }
        // Seven cards, of which the five of the straight are thrown; the two in other suits (ids
        // 24 and 37) must stay in the hand.
        f.DealTo(1, {Id(k3), Id(k4), Id(k5), Id(k6), Id(k7), Id(kK, 1), Id(kK, 2)});
        f.ThrowBy(1, straight, 0x40, 2);
        EXPECT_EQ(TableOf(f, 1), c.shown) << (c.ascending ? "ascending" : "descending");
        EXPECT_EQ(f.view->play.nLastThrowChair, 1);
        EXPECT_EQ(f.view->play.lastThrow.nCardCount, 5);
        EXPECT_EQ(f.view->CountSprites(1, CCardSprite::kStateInHand), 2) << "the rest of the hand";
    }
}

TEST(CardViewFlow, ThrownCardsSlideToTheirPlacesAndLandThere)
{
    CardViewFixture f;
    const auto hand = f.DealTo(2, {Id(k9), Id(k9, 1), Id(k9, 2), Id(k5)});
    // Positions are cut to whole pixels here and below, so that fractions of a coordinate don't
    // matter in the comparison.
    const POINT before{static_cast<LONG>(hand[0]->GetX()), static_cast<LONG>(hand[0]->GetY())};
    // The throw changes the cards' state at once but not their position: they are marked as moving
    // and reach GetPlace() as the scene's time runs.
    f.ThrowBy(2, {Id(k9), Id(k9, 1), Id(k9, 2)}, 0x4, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(hand[static_cast<std::size_t>(k)]->IsMoving()) << k;
    }
    EXPECT_EQ((POINT{static_cast<LONG>(hand[0]->GetX()), static_cast<LONG>(hand[0]->GetY())}), before)
        << "a sliding card starts where it lay";
    // Three seconds are more than the slide takes, so the cards must have stopped exactly on their
    // places.
    f.scene.Scene().AdvanceMs(3000);
    for (int k = 0; k < 3; ++k) {
        CCardSprite* card = hand[static_cast<std::size_t>(k)];
        EXPECT_FALSE(card->IsMoving()) << k;
        EXPECT_EQ((POINT{static_cast<LONG>(card->GetX()), static_cast<LONG>(card->GetY())}), card->GetPlace()) << k;
    }
    const auto sounds = f.scene.Scene().SoundsPlayed();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), std::string(kSndThrow)), sounds.end());
}

TEST(CardViewFlow, APassThatEndsTheTrickClearsTheTableAndTheNextLeadHasNoPassButton)
{
    // Both runs are the same up to nTrickOver: chair 1 leads a card, chair 2 passes and the turn
    // comes to the own chair 0. With the flag off the player answers chair 1's card and may pass;
    // with it on the player leads and has nothing to pass on.
    for (bool trickOver : {false, true}) {
        CardViewFixture f;
        f.DealOwn({Id(k3), Id(kK)});
        f.DealTo(1, {Id(k9), Id(k5)});
        f.ThrowBy(1, {Id(k9)}, 0x1, 2);
        PassRecord pass;
        pass.nChairNO = 2;
        pass.nNextChair = 0;
        pass.nTrickOver = trickOver ? 1 : 0;
        pass.nSeconds = 15;
        f.view->OnPass(pass);
        EXPECT_EQ(TableOf(f, 1).size(), trickOver ? 0u : 1u);
        // -1 stands for no throw to beat, the state in which a new lead is made.
        EXPECT_EQ(f.view->play.nLastThrowChair, trickOver ? -1 : 1);
        EXPECT_EQ(f.data.current, 0);
        EXPECT_EQ(f.view->GetClock()->GetValue(), 15);
        EXPECT_NE(f.view->GetThrowButton()->IsShown(), 0) << "the own turn";
        EXPECT_EQ(f.view->GetPassButton()->IsShown() != 0, !trickOver);
        // The passing chair says so, until the trick's end clears the table and its signs.
        EXPECT_EQ(f.view->GetBoard(2)->GetSign()->IsShown() != 0, !trickOver);
    }
}

TEST(CardViewFlow, TheClockComingBackClearsTheThrowsOfTheChairsItPasses)
{
    CardViewFixture f(5, 0);
    for (int chair = 0; chair < 5; ++chair) {
        f.DealTo(chair, {chair});
        // One card for each of the five chairs, so that every chair has a throw that can be
        // cleared or kept.
        f.ThrowBy(chair, {chair}, 0x1, 0);
    }
    f.data.status = 0x100;
    f.data.current = 3;
    // The turn runs towards lower chair numbers: from 3 to 0 the clock goes over 2, 1 and 0. Those
    // lose their throws, the chair it arrives at included, while 3 and 4 keep theirs.
    f.view->MoveClock(0, 12);
    EXPECT_EQ(TableOf(f, 3).size(), 1u) << "the chair the clock leaves keeps its throw";
    EXPECT_EQ(TableOf(f, 4).size(), 1u);
    for (int chair : {2, 1, 0}) {
        EXPECT_TRUE(TableOf(f, chair).empty()) << chair;
    }
    EXPECT_EQ(f.data.current, 0);
    EXPECT_EQ(f.view->clocks[0][0], 12);
    EXPECT_EQ(f.view->GetBoard(0)->GetHighlight(), 1);
    // Boards are kept by seat on the screen, not by chair number, so a chair has to go through
    // ChairToSeat first. Chair 0 is the own one and sits at seat 0.
    EXPECT_EQ(f.view->GetBoard(f.view->ChairToSeat(3))->GetHighlight(), 0);
    // The refusal must come before anything is changed, so the current chair is still 0
    // afterwards.
    f.view->MoveClock(9, 5);
    EXPECT_EQ(f.data.current, 0) << "a chair past the table is refused";
}

TEST(CardViewFlow, TheClockRunsOutOnceAndReportsEveryTenTicks)
{
    CardViewFixture f;
    f.data.current = 1; // another chair's turn: the automatic move does nothing
    f.view->StartClockTimer();
    f.view->GetClock()->SetValue(1);
    // The task's ticks fall a little after each whole second.
    f.scene.Scene().AdvanceMs(1050);
    EXPECT_EQ(f.view->GetClock()->GetValue(), 0);
    EXPECT_EQ(Relays(f, CR_CLOCK_OUT), 0);
    f.scene.Scene().AdvanceMs(2000);
    EXPECT_EQ(Relays(f, CR_CLOCK_OUT), 0);
    f.scene.Scene().AdvanceMs(1000);
    EXPECT_EQ(Relays(f, CR_CLOCK_OUT), 1) << "the third tick at 0";
    f.scene.Scene().AdvanceMs(8800);
    EXPECT_EQ(Relays(f, CR_CLOCK_OUT), 1);
    f.scene.Scene().AdvanceMs(1500);
    EXPECT_EQ(Relays(f, CR_CLOCK_OUT), 2) << "the thirteenth";
    // Stopping ends the ticks as well as hiding the clock; otherwise 20 more seconds would bring
    // two further reports.
    f.view->StopClockTimer();
    f.scene.Scene().AdvanceMs(20000);
    EXPECT_EQ(Relays(f, CR_CLOCK_OUT), 2);
    EXPECT_EQ(f.view->GetClock()->IsShown(), 0);
}

TEST(CardViewFlow, AtTheOwnTurnTheClockPlaysForThePlayerWhenItRunsOut)
{
    CardViewFixture f;
    f.DealOwn({Id(k3), Id(kK)});
    f.view->OnPlayStart();
    // Set after OnPlayStart, which puts its own starting seconds on the clock and would overwrite
    // the 1.
    f.view->GetClock()->SetValue(1);
    // Two ticks: the first brings the clock to 0, the next makes the move. The view throws the
    // lower of the two cards and asks for auto-play, where the test above, with another chair's
    // turn, only waits.
    f.scene.Scene().AdvanceMs(2050);
    ASSERT_EQ(f.connection.throws.size(), 1u);
    EXPECT_EQ(f.connection.throws[0].unite.nCardIDs[0], Id(k3));
    EXPECT_EQ(Relays(f, CR_AUTO_ON), 1);
}

// In a replay the start of play gives each chair the hand the replay holds: a chair that throws
// out its whole hand in the replay (or has it shown) shows it face up from the start; one whose
// cards the replay shows only in part keeps them face down.
TEST(CardViewFlow, AReplaysStartOfPlayShowsTheHandsTheReplayHolds)
{
    testsupport::TempFolder folder{"mrvt-replay-hands-"};
    CardViewFixture f;
    CCardNotify notify{f.scene.App()};
    // The app holds a plain pointer to a local object. It is taken back at the end, since notify
    // is destroyed before the fixture that owns the app.
    f.scene.App().notify = &notify;
    f.scene.App().SetReplayMode(1);
    ASSERT_EQ(f.view->CreateTableChild(), 1);
    auto* panel = FindPart<ReplayPanel>(*f.view, f.view->GetTableChildId());
    ASSERT_NE(panel, nullptr);

    // Chair 1 throws a pair and a single, chair 2 one of its two cards; chair 0 (the own) has its
    // hand shown.
    ReplayFile replay(ReplayLayout::Table);
    ReplayHeader1 header;
    // Name and version are copied from the app, so the replay belongs to the very program that
    // opens it.
    header.SetAppName(f.scene.App().GetAppName());
    header.versionMajor = f.scene.App().GetVersionMajor();
    header.versionMinor = f.scene.App().GetVersionMinor();
    header.userId = 1000;
    header.seat = 0;
    replay.Begin(header);
    ReplayTableBlock1 table;
    table.tableId = 3;
    table.playerCount = 3;
    replay.AppendTable(table);
    for (int chair = 0; chair < 3; ++chair) {
        replay.AppendPlayer(ReplayPlayerBlock1::FromPlayer(f.scene.App().SeatRecord(chair)));
    }
    // Builds a throw as the body the server would send. The next chair is one lower, going round:
    // 1 gives (1 + 2) % 3 = 0, and 0 gives 2.
    const auto thrown = [](int chair, const std::vector<int>& ids) {
        ThrowRecord record;
        record.nChairNO = chair;
        record.nNextChair = (chair + 2) % 3;
        record.unite.nCardCount = static_cast<std::int32_t>(ids.size());
        std::copy(ids.begin(), ids.end(), record.unite.nCardIDs);
        return record.ToBody();
    };
    ASSERT_TRUE(replay.AppendStep(0, CCardNotify::kTurnStart, {}));
    // Chair 1's hand is spread over two throws, two cards here and one at 3000, so the view has to
    // add up the whole replay to find all three.
    ASSERT_TRUE(replay.AppendStep(1000, CCardNotify::kThrow, thrown(1, {Id(k5), Id(k5, 1)})));
    ASSERT_TRUE(replay.AppendStep(2000, CCardNotify::kThrow, thrown(2, {Id(k9)})));
    ASSERT_TRUE(replay.AppendStep(3000, CCardNotify::kThrow, thrown(1, {Id(kK)})));
    // A 12-byte head and room for 64 ids. The 0xFF fill makes each unset int -1, so the ids past
    // the count read as no card. The chair goes to offset 4, the count to 8 and the ids start at
    // 12.
    std::vector<std::uint8_t> shown(12 + 4 * 64, 0xFF);
    platform::StoreLe32(shown.data() + 4, 0);
    platform::StoreLe32(shown.data() + 8, 2);
    platform::StoreLe32(shown.data() + 12, static_cast<std::uint32_t>(Id(k7)));
    platform::StoreLe32(shown.data() + 16, static_cast<std::uint32_t>(Id(k3)));
    ASSERT_TRUE(replay.AppendStep(4000, CCardNotify::kCardsShown, shown));
    const auto bytes = replay.MakeFileBytes(20261224, 120000);
    ASSERT_TRUE(bytes.has_value());
    const std::string path = (folder.Path() / "hands.lqrep").string();
    ASSERT_TRUE(testsupport::WriteTestFile(path, *bytes));
    ASSERT_EQ(panel->OpenFile(path), 1);

    // The table at the start of play, the others' cards face down.
    f.DealOwn({Id(k7), Id(k3)});
    // An id of -1 is a card whose face isn't known. The numbers of cards matter: the replay holds
    // three for chair 1, the same as dealt here, but just one of chair 2's two.
    const std::vector<CCardSprite*> one = f.DealTo(1, {-1, -1, -1});
    const std::vector<CCardSprite*> two = f.DealTo(2, {-1, -1});
    f.view->OnPlayStart();
    std::vector<int> ids;
    for (CCardSprite* sprite : one) {
        EXPECT_TRUE(sprite->IsFaceUp());
        ids.push_back(sprite->GetCardId());
    }
    // Which sprite gets which id is left open, so the ids are sorted. The expected list is in
    // order as well: 3, 11 and 16.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{Id(k5), Id(kK), Id(k5, 1)})) << "chair 1's whole hand, face up";
    for (CCardSprite* sprite : two) {
        EXPECT_EQ(sprite->GetCardId(), -1) << "half of chair 2's hand is not its hand";
    }
    f.scene.App().notify = nullptr;
}

TEST(CardViewFlow, AutoPlaySwitchesByTheServersRelayAndWaitsFiveSecondsAfterItsEnd)
{
    CardViewFixture f;
    // For another chair the relay sets the mark on that chair's board and nothing else: neither
    // the own state nor the chat changes.
    Relay(f, CR_AUTO_ON, 1);
    EXPECT_EQ(f.view->IsAutoPlay(), 0) << "another chair";
    EXPECT_NE(f.view->GetBoard(1)->GetStatusMark()->IsShown(), 0);
    EXPECT_TRUE(f.chat.texts.empty());
    Relay(f, CR_AUTO_ON, 0);
    EXPECT_EQ(f.view->IsAutoPlay(), 1);
    EXPECT_EQ(f.chat.texts.size(), 1u);
    EXPECT_EQ(f.scene.ImageName(f.view->GetAutoPlayButton()->GetBody()), kBtnCancelAutoPlay);
    // While auto-play is on, the same command asks to end it. The view sends the request and keeps
    // its state until the relay comes back, so client and server can't disagree in between.
    f.Send(CCardMainView::kCmdAutoPlay);
    EXPECT_EQ(Relays(f, CR_AUTO_OFF), 1) << "a request; the state waits for the answer";
    EXPECT_EQ(f.view->IsAutoPlay(), 1);
    Relay(f, CR_AUTO_OFF, 0);
    EXPECT_EQ(f.view->IsAutoPlay(), 0);
    // Of the 5 seconds after the end 3.8 are left, which the chat line gives as 4. The command is
    // refused and no request goes out.
    f.scene.Scene().AdvanceMs(1200);
    f.Send(CCardMainView::kCmdAutoPlay);
    EXPECT_EQ(Relays(f, CR_AUTO_ON), 0);
    EXPECT_TRUE(ChatHas(f, "4\xC3\xEB")) << "4 more seconds"; // 4秒
    // 1.2 and 4 seconds make 5.2, just past the wait, so the same command now sends its request.
    f.scene.Scene().AdvanceMs(4000);
    f.Send(CCardMainView::kCmdAutoPlay);
    EXPECT_EQ(Relays(f, CR_AUTO_ON), 1);
}

// The three presses differ in one thing at a time: the first lies left of the table view, the
// second inside it but on a button, the third at the same point with no object under it.
TEST(CardViewFlow, OnlyAPressOnTheTableEndsAutoPlay)
{
    CardViewFixture f;
    Relay(f, CR_AUTO_ON, 0);
    InputState input;
    input.x = CardScene::kLeft / 2;
    input.y = 300;
    f.Send(CCardMainView::kEventAnyPress, 0, reinterpret_cast<EventParam>(&input));
    EXPECT_EQ(Relays(f, CR_AUTO_OFF), 0) << "outside the table view";
    input.pointed = f.view->GetThrowButton()->GetId();
    input.x = 300;
    f.Send(CCardMainView::kEventAnyPress, 0, reinterpret_cast<EventParam>(&input));
    EXPECT_EQ(Relays(f, CR_AUTO_OFF), 0) << "on an object";
    // 0 means that the pointer is on no object.
    input.pointed = 0;
    f.Send(CCardMainView::kEventAnyPress, 0, reinterpret_cast<EventParam>(&input));
    EXPECT_EQ(Relays(f, CR_AUTO_OFF), 1);
}

TEST(CardViewFlow, APlayerGoingOfflineIsMarkedAndTheOwnChairAnswersThatItIsHere)
{
    CardViewFixture f;
    // Players are named by user id here, 1000 plus the chair. The own id means that the server
    // takes this client for gone, so the view answers with CR_PRESENT and writes no chat line.
    f.view->OnPlayerOffline(1000);
    EXPECT_EQ(Relays(f, CR_PRESENT), 1);
    EXPECT_TRUE(f.chat.texts.empty());
    f.view->OnPlayerOffline(1002);
    EXPECT_EQ(f.view->GetBoard(2)->IsOffline(), 1);
    EXPECT_TRUE(ChatHas(f, "P2\xB5\xF4\xCF\xDF")); // P2掉线
    f.view->OnPlayerOffline(4444);
    EXPECT_EQ(f.chat.texts.size(), 1u) << "not a seated player";

    // Back in the game: only a chair marked offline says so.
    f.chat.texts.clear();
    // Chair 1 was not marked offline, so its return is passed over in silence.
    Relay(f, CR_CHAIR_BACK, 1);
    EXPECT_TRUE(f.chat.texts.empty());
    // The chair's remaining seconds are kept in the view while it is away. As the turn is at chair
    // 2, its return must put these 9 seconds back on the visible clock.
    f.view->clocks[2][0] = 9;
    f.data.current = 2;
    f.view->GetClock()->Show();
    Relay(f, CR_CHAIR_BACK, 2);
    EXPECT_EQ(f.view->GetBoard(2)->IsOffline(), 0);
    EXPECT_EQ(f.chat.texts.size(), 1u);
    EXPECT_EQ(f.view->GetClock()->GetValue(), 9);
}

TEST(CardViewFlow, ShownCardsFaceUpOnlyWhenTheyMatchTheHand)
{
    CardViewFixture f;
    const auto hand = f.DealTo(1, {-1, -1, -1});
    CardsShown shown;
    shown.nChairNO = 1;
    // A list that doesn't fit the hand is dropped as a whole: with four ids for three sprites no
    // card is turned, not even the first three.
    shown.nCount = 4;
    for (int i = 0; i < 4; ++i) {
        shown.nCardIDs[i] = Id(k3 + i);
    }
    f.view->OnCardsShown(shown);
    EXPECT_FALSE(hand[0]->IsFaceUp()) << "four ids for three cards";
    shown.nCount = 3;
    shown.nCardIDs[3] = -1;
    f.view->OnCardsShown(shown);
    for (CCardSprite* card : hand) {
        EXPECT_TRUE(card->IsFaceUp());
    }
    std::vector<int> ids;
    for (CCardSprite* card : hand) {
        ids.push_back(card->GetCardId());
    }
    // Sorted because the ids may be dealt out to the sprites in another order than they came.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{Id(k3), Id(k4), Id(k5)}));
}

TEST(CardViewFlow, ALookerOnWhoIsRefusedSeesTheCardsTurnFaceDown)
{
    CardViewFixture f(3, 1);
    // The identity makes this client user 2000 at chair 1's place, so the reply below is for it:
    // nAskerID is the looker-on, nUserID the player who was asked.
    f.scene.App().SetIdentity(2000, 3, 1, 1); // watching chair 1
    const auto hand = f.DealTo(1, {Id(k3), Id(k5)});
    for (CCardSprite* card : hand) {
        card->SetFaceUp(true);
        card->Refresh();
    }
    // Checked first, so that the cards turned down later are known to have been visible.
    ASSERT_EQ(f.view->IsWatchedHandShown(), 1);
    CardViewReply reply;
    reply.nUserID = 1001;
    reply.nChairNO = 1;
    reply.nAskerID = 2000;
    reply.nAllow = 0;
    f.view->OnCardViewReply(reply);
    for (CCardSprite* card : hand) {
        EXPECT_FALSE(card->IsFaceUp());
        // The ids go back to -1 along with the picture, so the sprites keep no knowledge of a hand
        // the player has closed.
        EXPECT_EQ(card->GetCardId(), -1);
    }
    EXPECT_TRUE(ChatHas(f, "\xBD\xFB\xD6\xB9")); // 禁止
}

TEST(CardViewFlow, ALookerOnsRequestDisablesTheButtonForFifteenSeconds)
{
    CardViewFixture f(3, 1);
    f.scene.App().SetIdentity(2000, 3, 1, 1);
    f.data.running = 1;
    ButtonObject* ask = f.view->GetAskCardViewButton();
    // Which controls appear depends on the identity set above: a player gets the auto-play button
    // here, a looker-on the ask button instead.
    f.view->ShowExtraControls(1);
    EXPECT_NE(ask->IsShown(), 0) << "a looker-on sees only the ask button";
    EXPECT_EQ(f.view->GetAutoPlayButton()->IsShown(), 0);
    f.Send(CCardMainView::kCmdAskCardView);
    EXPECT_FALSE(ask->IsEnabled());
    // 14 seconds fall short of the fifteen, 15.1 lie just past them.
    f.scene.Scene().AdvanceMs(14000);
    EXPECT_FALSE(ask->IsEnabled());
    f.scene.Scene().AdvanceMs(1100);
    EXPECT_TRUE(ask->IsEnabled());
}

TEST(CardViewFlow, AnotherPlayerStartingIsAnnouncedAndMarkedReady)
{
    CardViewFixture f;
    f.view->OnPlayerStarted(1);
    EXPECT_TRUE(ChatHas(f, "P1 \xD2\xD1\xBE\xAD\xBF\xAA\xCA\xBC")); // 已经开始
    EXPECT_NE(f.view->GetBoard(1)->GetSign()->IsShown(), 0);
    // The own start puts up the ready sign as for others but adds no chat line, so the count stays
    // at the one from chair 1.
    f.view->OnPlayerStarted(0);
    EXPECT_EQ(f.chat.texts.size(), 1u) << "the own start is not announced";
    EXPECT_NE(f.view->GetBoard(0)->GetSign()->IsShown(), 0);
}

TEST(CardViewFlow, TheCountersStandBesideTheSideSeatsCards)
{
    CardViewFixture f;
    const auto left = f.DealTo(1, {-1, -1, -1});
    const auto right = f.DealTo(2, {-1, -1});
    f.view->ArrangeChairCards(1);
    f.view->ArrangeChairCards(2);
    CCardPlayerBoard* leftBoard = f.view->GetBoard(1);
    CCardPlayerBoard* rightBoard = f.view->GetBoard(2);
    EXPECT_EQ(leftBoard->GetCardsLeftCounter()->GetValue(), 3);
    EXPECT_EQ(rightBoard->GetCardsLeftCounter()->GetValue(), 2);
    CCardSprite* first = f.view->FindSpriteByChairIndex(1, 0);
    // Positions are centres, so the distance is half the card, half the counter and a gap of 5.
    // The card's width counts downwards because the side seats' cards lie turned. A width of 60
    // and a counter height of 20 would give 30 + 10 + 5 = 45.
    const double below = first->GetSmallWidth() / 2.0 + leftBoard->GetCounterHeight() / 2.0 + 5;
    EXPECT_EQ(leftBoard->GetCardsLeftCounter()->GetX(), first->GetX());
    EXPECT_EQ(leftBoard->GetCardsLeftCounter()->GetY(), first->GetY() + below);
    // On the right side the counter goes by the last card, index 1 of two, and not by the first.
    CCardSprite* last = f.view->FindSpriteByChairIndex(2, 1);
    EXPECT_EQ(rightBoard->GetCardsLeftCounter()->GetX(), last->GetX());
    (void)left, (void)right;
}

} // namespace

namespace {

TEST(CardViewTable, ARightClickOnTheTableLowersTheCardsAndOneOnARaisedCardThrowsThem)
{
    CardViewFixture f;
    const auto hand = f.DealOwn({Id(k6), Id(k6, 1), Id(k9)});
    // The view is placed at its offset in the window, so that the clicks below, given in window
    // coordinates, fall on the table.
    f.view->SetRect(RECT{CardScene::kLeft, CardScene::kTop, CardScene::kLeft + CardViewFixture::kW,
                         CardScene::kTop + CardViewFixture::kH});
    f.view->ShowPlayButtons();
    // The vector is a temporary that lives to the end of this statement, so the pointer is good
    // for the call and must not be kept. The throw button is brought up to date afterwards because
    // it depends on the selection.
    f.view->SelectIds(std::vector<int>{Id(k6), Id(k6, 1)}.data(), 2);
    f.view->UpdateThrowButton();
    f.scene.Scene().NextUpdate();
    ScriptedInput& user = f.scene.Scene().User();
    user.Move(400, 200);
    // Press and release at the same point make the click; the view's reaction is checked after the
    // next update.
    user.RightDown(400, 200);
    user.RightUp(400, 200);
    f.scene.Scene().NextUpdate();
    EXPECT_TRUE(f.Raised().empty()) << "a click on the bare table";
    EXPECT_TRUE(f.connection.throws.empty());

    // The first click lowered the cards, so the pair has to be raised again.
    f.view->SelectIds(std::vector<int>{Id(k6), Id(k6, 1)}.data(), 2);
    f.view->UpdateThrowButton();
    f.scene.Scene().AdvanceMs(1000);
    // Read after the second has passed, so the click goes to where the card is by then, a little
    // inside its left edge.
    const int x = static_cast<int>(hand[0]->GetLeft()) + 5;
    const int y = static_cast<int>(hand[0]->GetY());
    user.Move(x, y);
    user.RightDown(x, y);
    user.RightUp(x, y);
    f.scene.Scene().NextUpdate();
    ASSERT_EQ(f.connection.throws.size(), 1u);
    // One card is clicked, but the whole raised pair is thrown.
    EXPECT_EQ(f.connection.throws[0].unite.nCardCount, 2);
}

TEST(CardViewTable, ResetsAndClearsLeaveEveryCardAsTheNextGameNeedsIt)
{
    CardViewFixture f;
    f.DealOwn({Id(k3), Id(k5)});
    f.DealTo(1, {Id(k9)});
    f.ThrowBy(1, {Id(k9)}, 0x1, 2);
    // A leftover value that ResetTable has to set back to 0 further down.
    f.view->clocks[1][3] = 7;
    f.view->ClearTable();
    // Every fiftieth sprite is looked at as a sample. After ClearTable a sprite may be in either
    // of the two states.
    for (int i = 0; i < f.view->GetCardSpriteCount(); i += 50) {
        EXPECT_EQ(f.view->GetSprite(i)->GetCardState() == CCardSprite::kStateCleared ||
                      f.view->GetSprite(i)->GetCardState() == CCardSprite::kStateHidden,
                  true);
    }
    EXPECT_EQ(f.view->GetSprite(0)->IsShown(), 0);
    EXPECT_EQ(f.view->GetThrowButton()->IsShown(), 0);
    // The reset goes further than the clearing: a single state for the sprites, each one's
    // position index back to its own number, no ids, no clock seconds and no drag under way.
    f.view->ResetTable();
    for (int i : {0, 1, 100, 215}) {
        CCardSprite* sprite = f.view->GetSprite(i);
        EXPECT_EQ(sprite->GetCardState(), CCardSprite::kStateHidden);
        EXPECT_EQ(sprite->GetPositionIndex(), i);
        EXPECT_EQ(sprite->GetCardId(), -1);
    }
    EXPECT_EQ(f.view->clocks[1][3], 0);
    EXPECT_EQ(f.view->GetDragStart(), -1);
}

TEST(CardViewTable, TheGameStartsWithItsChatLinesAndItsBox)
{
    CardViewFixture f;
    // The own board needs a character picture to show an avatar. That it is shown is checked
    // before the start, so that its absence afterwards is the start's doing.
    f.scene.App().frame.characterImages[{7, 3}] = kBitBkgPattern;
    f.view->BindOwnBoard();
    ASSERT_EQ(f.view->GetBoard(0)->IsAvatarShown(), 1);
    f.view->OnGameStart();
    EXPECT_EQ(f.view->GetBoard(0)->IsAvatarShown(), 0);
    ASSERT_EQ(f.chat.texts.size(), 2u);
    // 第4桌
    EXPECT_NE(f.chat.texts[0].find("\xb5\xda"
                                   "4\xd7\xc0"),
              std::string::npos)
        << "table 4 (the fourth)";
    // 基础分
    EXPECT_NE(f.chat.texts[1].find("\xbb\xf9\xb4\xa1\xb7\xd6"), std::string::npos) << "the base score";
    ASSERT_NE(f.view->GetInfoBox(), nullptr);
    EXPECT_NE(f.view->GetInfoBox()->IsShown(), 0);
    // The box is shown at once but fades in, so full alpha is checked after a second.
    f.scene.Scene().AdvanceMs(1000);
    EXPECT_EQ(f.view->GetInfoBox()->GetAlpha(), 1.0) << "faded in";
    f.view->OnPlayStart();
    EXPECT_NE(f.view->GetClock()->IsShown(), 0);
    EXPECT_EQ(f.view->GetClock()->GetValue(), 20);
    EXPECT_NE(f.view->GetAutoPlayButton()->IsShown(), 0) << "the extra controls";
    EXPECT_NE(f.view->GetThrowButton()->IsShown(), 0) << "the own chair leads";
}

// What the game's start writes into the chat: the table and the bout with the base score or silver,
// a knockout round's banner in its place, nothing in a replay.
TEST(CardViewTable, TheGameStartsChatNamesTheTableOrTheKnockoutRound)
{
    // One row for each outcome. A match still at round 0 gets the lines of a table game; the
    // replay row has a match and a round as well, to show that replay mode comes first and
    // silences both.
    struct Case {
        const char* what;
        bool match;
        int round;
        std::int32_t flags12;
        bool replay;
        std::vector<std::string> parts; // what each line holds, in order
    };
    const std::string table = "\xb5\xda"
                              "4\xd7\xc0";                                                            // 第4桌
    const std::string score = "\xbb\xf9\xb4\xa1\xb7\xd6";                                             // 基础分
    const std::string silver = "\xbb\xf9\xb4\xa1\xd2\xf8";                                            // 基础银
    const std::string knockout = " <c=255><size=16>\xcc\xd4\xcc\xad\xc8\xfc\xb5\xda\xc8\xfd\xc2\xd6"; // 淘汰赛第三轮
    const Case cases[] = {
        {"a table game", false, 0, 0, false, {table, score}},
        {"a silver room", false, 0, 0x4, false, {table, silver}},
        {"a match before its knockout", true, 0, 0, false, {table, score}},
        {"the third knockout round", true, 3, 0, false, {knockout}},
        {"a replay", true, 3, 0, true, {}},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so the chat starts empty and no setting carries over. The
        // settings must be made before OnGameStart, which reads them.
        CardViewFixture f;
        f.scene.App().SetMatchMode(c.match);
        f.scene.App().MatchInfo().washoutRound = c.round;
        f.scene.App().SetFlags12(c.flags12);
        f.scene.App().SetReplayMode(c.replay ? 1 : 0);
        f.view->OnGameStart();
        // ASSERT, because the loop below indexes the chat lines by the expected parts and would
        // run past the end if lines were missing.
        ASSERT_EQ(f.chat.texts.size(), c.parts.size()) << c.what;
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_NE(f.chat.texts[i].find(c.parts[i]), std::string::npos) << c.what << ": " << f.chat.texts[i];
        }
    }
}

TEST(CardViewTable, TheStartButtonAsksTheServerAndAWaitingRoomShowsItAgainOnFailure)
{
    CardViewFixture f;
    f.view->ShowStartButton();
    f.Send(CCardMainView::kCmdStart);
    // The button goes away on the press, which keeps a second start from being asked for while the
    // first is under way.
    EXPECT_EQ(f.view->GetStartButton()->IsShown(), 0);
    EXPECT_EQ(f.connection.starts, (std::vector<std::int32_t>{201160}));
    // With these flags the start goes out as 201165 and not 201160. The answer 0 lets it fail, and
    // then the button must come back or the player couldn't try again.
    f.scene.App().SetFlags13(0xC0);
    f.connection.startAnswer = 0;
    f.Send(CCardMainView::kCmdStart);
    EXPECT_EQ(f.connection.starts, (std::vector<std::int32_t>{201160, 201165}));
    EXPECT_NE(f.view->GetStartButton()->IsShown(), 0) << "shown again after a failed wait request";
}

TEST(CardViewTable, APlayersRequestToSeeTheCardsPopsUpABoxWhoseAnswerIsSent)
{
    CardViewFixture f;
    // The asker is looked up among the known people by user id; without a record there is no box.
    // Adding the looker-on record makes the same request succeed.
    f.view->OnCardViewAsked(CardViewAsk{4444, 0, 3, 0});
    EXPECT_TRUE(f.scene.App().frame.poppedUp.empty()) << "an unknown asker";
    f.scene.App().LookOnRecords()[0].userId = 4444;
    std::strncpy(f.scene.App().LookOnRecords()[0].name, "Watcher", 31);
    f.view->OnCardViewAsked(CardViewAsk{4444, 0, 3, 0});
    ASSERT_EQ(f.scene.App().frame.poppedUp.size(), 1u);
    // Stands for the player's press in the box: the answer comes back as a command with the
    // asker's id and 1 for yes.
    f.Send(80000007, 4444, 1);
    // 允许
    EXPECT_TRUE(ChatHas(f, "\xD4\xCA\xD0\xED")) << "允许";
}

TEST(CardViewTable, ANetworkErrorStopsTheClockAndTellsThePlayerToLogInAgain)
{
    CardViewFixture f;
    // Started first, so that a hidden clock afterwards shows the error was handled.
    f.view->StartClockTimer();
    // Standalone means there is no lobby to go back to, so the clock goes on and no relaunch is
    // set.
    f.scene.App().SetStandalone(1);
    f.scene.App().OnNetworkError();
    EXPECT_NE(f.view->GetClock()->IsShown(), 0) << "without a lobby nothing happens";
    EXPECT_FALSE(f.scene.App().IsRelaunchSet());
    f.scene.App().SetStandalone(0);
    f.scene.App().OnNetworkError();
    EXPECT_EQ(f.view->GetClock()->IsShown(), 0);
    EXPECT_TRUE(f.scene.App().IsRelaunchSet()) << "the program starts again when the client ends";
    ASSERT_EQ(f.scene.App().frame.notices.size(), 1u);
    // "您的网络出现了异常，请重新登录大厅。" for 10 seconds
    EXPECT_EQ(f.scene.App().frame.notices[0], "\xc4\xfa\xb5\xc4\xcd\xf8\xc2\xe7\xb3\xf6\xcf\xd6\xc1\xcb\xd2\xec"
                                              "\xb3\xa3\xa3\xac\xc7\xeb\xd6\xd8\xd0\xc2\xb5\xc7\xc2\xbc\xb4\xf3"
                                              "\xcc\xfc\xa1\xa3|10");
}

// An advert bar that keeps the page elements it was asked to click.
class ClickRecordingAdvert : public AdvertBar {
public:
    // Keeps the id as a string of its own, because the caller's pointer needn't stay valid after
    // the call, and doesn't click anything.
    void ClickPageElement(const char* id) override { clicked.emplace_back(id); }
    std::vector<std::string> clicked;
};

TEST(CardViewTable, WithARoomNoticeTheGameStartRefreshesTheAdvertsRanking)
{
    CardViewFixture f;
    ClickRecordingAdvert advert;
    // The frame gets a plain pointer to a local object, so the side panel is emptied at the end,
    // before the advert is destroyed ahead of the fixture.
    f.scene.App().frame.sidePanel["AdvertBar"] = &advert;
    f.view->OnGameStart();
    EXPECT_TRUE(advert.clicked.empty()) << "no notice";
    f.scene.App().SetNoticeText("notice");
    f.view->OnGameStart();
    // Exactly one click from two starts: the first had no notice and left the advert alone.
    EXPECT_EQ(advert.clicked, (std::vector<std::string>{"\xcb\xa2\xd0\xc2\xc5\xc5\xc3\xfb"})); // 刷新排名
    f.scene.App().frame.sidePanel.clear();
}

} // namespace
